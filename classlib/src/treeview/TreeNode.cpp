/*
 * Implements a tree node's navigation, attributes and commands. Links to relatives are 32-bit
 * numbers that At turns into pointers through the node's arena, and the owner is found through a
 * registry index. Changes of text, enabled state, expansion and existence are passed to the owning
 * TTreeNodes, while selection, scrolling and label editing go through the tree view. Rarely used
 * attributes live in a table shared by the nodes of all trees, and a flag on the node tells
 * whether it has an entry there.
 */
#include "classlib/treeview/TreeNode.h"

#include <unordered_map>
#include <vector>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/rtl/Format.h"
#include "classlib/treeview/CustomTreeView.h"
#include "classlib/treeview/TreeNodes.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"
#include "treeview/NodeArena.h"

namespace {

// What few nodes carry: image indexes and Data, kept aside so that a node stays small.
struct TNodeExtra {
  int ImageIndex = -1;
  int SelectedIndex = -1;
  int StateIndex = -1;
  int OverlayIndex = -1;
  void* Data = nullptr;
};

// Keyed by node address, which works because nodes never move in their arena.
std::unordered_map<const TTreeNode*, TNodeExtra>& Extras() {
  static std::unordered_map<const TTreeNode*, TNodeExtra> extras;
  return extras;
}

const TNodeExtra kNoExtra;

}  // namespace

SX_IMPLEMENT_CLASS(TTreeNode) {}

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwnerIndex(AOwner ? AOwner->FRegistryIndex : 0) {}

TTreeNode::~TTreeNode() {
  // The arena reuses freed slots, so an entry left behind would stay in the table under an address
  // that a later node can get.
  if (Has(kHasExtra)) Extras().erase(this);
}

TTreeNodes* TTreeNode::Owner() const { return TTreeNodes::Registered(FOwnerIndex); }

TCustomTreeView* TTreeNode::TreeView() const {
  const TTreeNodes* owner = Owner();
  return owner ? owner->Owner() : nullptr;
}

TPersistent* TTreeNode::GetOwner() { return Owner(); }

// Number 0 means no node, so unset links come out as null.
TTreeNode* TTreeNode::At(TId Id) const { return Id ? TNodeArena::ArenaOf(this)->At(Id) : nullptr; }

TTreeNode::TId TTreeNode::Id() const { return TNodeArena::IdOf(this); }

bool TTreeNode::IsFirstSibling() const {
  if (const TTreeNode* parent = Parent()) return parent->FFirstChild == Id();
  const TTreeNodes* owner = Owner();
  return owner && owner->FFirstRoot == Id();
}

TTreeNode* TTreeNode::GetLastChild() const {
  const TTreeNode* first = GetFirstChild();
  // The first child's FPrev holds the last sibling, which finds the last child without a walk.
  // With children A, B and C, A's FPrev is C.
  return first ? At(first->FPrev) : nullptr;
}

// The first sibling's FPrev leads round to the last one, so it must not be followed as a previous
// sibling.
TTreeNode* TTreeNode::GetPrevSibling() const { return FPrev && !IsFirstSibling() ? At(FPrev) : nullptr; }

// Steps in depth-first order: the first child if there is one, otherwise the next sibling of the
// nearest node on the way up, starting with this one, that has one.
TTreeNode* TTreeNode::GetNext() const {
  if (FFirstChild) return At(FFirstChild);
  for (const TTreeNode* n = this; n; n = n->Parent())
    if (n->FNext) return At(n->FNext);
  return nullptr;
}

// Undoes GetNext: the node before is the deepest last descendant of the previous sibling, or the
// parent when there is no such sibling.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* n = GetPrevSibling();
  if (!n) return Parent();
  while (TTreeNode* last = n->GetLastChild()) n = last;
  return n;
}

// Like GetNext, but does not enter a collapsed node. Whether this node's own ancestors are
// expanded is not checked.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (Expanded() && FFirstChild) return At(FFirstChild);
  for (const TTreeNode* n = this; n; n = n->Parent())
    if (n->FNext) return At(n->FNext);
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* n = GetPrevSibling();
  if (!n) return Parent();
  while (n->Expanded())
    if (TTreeNode* last = n->GetLastChild()) n = last;
    else break;
  return n;
}

int TTreeNode::Count() const {
  const TTreeNodes* owner = Owner();
  return owner && FFirstChild ? owner->ChildCount(this) : 0;
}

TTreeNode* TTreeNode::Item(int Index) const {
  const int count = Count();
  if (Index < 0 || Index >= count)
    throw EListError(Format("Tree node \"%s\" has no child %d (it has %d)", {Text(), Index, count}));
  // Follows Index sibling links, so calling Item for each of n children in turn takes about n * n
  // / 2 steps.
  TTreeNode* n = GetFirstChild();
  for (int i = 0; i < Index; ++i) n = At(n->FNext);
  return n;
}

int TTreeNode::Index() const {
  const TTreeNodes* owner = Owner();
  if (!owner || (!FParent && !FNext && !FPrev)) return 0;
  const TTreeNode* parent = Parent();
  // Stored positions can be out of date after siblings change; the owner must bring them up to
  // date before Position is read.
  owner->Refresh(parent);
  return static_cast<int>(Position());
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* n = Parent(); n; n = n->Parent()) ++level;
  return level;
}

// Counts by walking back over every node before this one, so the cost grows with the position in
// the tree.
int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++i;
  return i;
}

bool TTreeNode::HasAsParent(const TTreeNode* Ancestor) const {
  if (!Ancestor) return false;
  for (const TTreeNode* n = Parent(); n; n = n->Parent())
    if (n == Ancestor) return true;
  return false;
}

bool TTreeNode::IsVisible() const {
  for (const TTreeNode* n = Parent(); n; n = n->Parent())
    if (!n->Expanded()) return false;
  return true;
}

void TTreeNode::SetText(const String& Value) {
  // Unchanged text returns early, so the owner gets no needless change notice.
  if (Value == FText.View()) return;
  FText.Assign(Value);
  if (TTreeNodes* owner = Owner()) owner->Changed(TVMC_TEXT, this);
}

void TTreeNode::SetEnabled(bool Value) {
  if (Value == Enabled()) return;
  Set(kEnabled, Value);
  if (TTreeNodes* owner = Owner()) owner->Changed(TVMC_TEXT, this);
}

namespace {

// Present is the node's kHasExtra flag; it spares plain nodes the table look-up and gives them the
// defaults, -1 and null.
const TNodeExtra& ExtraOf(const TTreeNode* Node, bool Present) {
  if (!Present) return kNoExtra;
  auto it = Extras().find(Node);
  return it == Extras().end() ? kNoExtra : it->second;
}

}  // namespace

int TTreeNode::ImageIndex() const { return ExtraOf(this, Has(kHasExtra)).ImageIndex; }
int TTreeNode::SelectedIndex() const { return ExtraOf(this, Has(kHasExtra)).SelectedIndex; }
int TTreeNode::StateIndex() const { return ExtraOf(this, Has(kHasExtra)).StateIndex; }
int TTreeNode::OverlayIndex() const { return ExtraOf(this, Has(kHasExtra)).OverlayIndex; }
void* TTreeNode::Data() const { return ExtraOf(this, Has(kHasExtra)).Data; }

// Setting a default value on a node without extras keeps it without.
#define SX_SET_EXTRA(Field, Default)                 \
  if (!Has(kHasExtra) && Value == (Default)) return; \
  Set(kHasExtra, true);                              \
  Extras()[this].Field = Value;

void TTreeNode::SetImageIndex(int Value) { SX_SET_EXTRA(ImageIndex, -1) }
void TTreeNode::SetSelectedIndex(int Value) { SX_SET_EXTRA(SelectedIndex, -1) }
void TTreeNode::SetStateIndex(int Value) { SX_SET_EXTRA(StateIndex, -1) }
void TTreeNode::SetOverlayIndex(int Value) { SX_SET_EXTRA(OverlayIndex, -1) }
void TTreeNode::SetData(void* Value) { SX_SET_EXTRA(Data, nullptr) }

#undef SX_SET_EXTRA

void TTreeNode::SetExpanded(bool Value) {
  if (Value) Expand(false);
  else Collapse(false);
}

void TTreeNode::Expand(bool Recurse) {
  if (TTreeNodes* owner = Owner()) owner->ChangeExpansion(this, true, Recurse);
}

void TTreeNode::Collapse(bool Recurse) {
  if (TTreeNodes* owner = Owner()) owner->ChangeExpansion(this, false, Recurse);
}

bool TTreeNode::Selected() const {
  const TCustomTreeView* view = TreeView();
  return view && view->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* view = TreeView();
  if (!view) return;
  // Clearing acts only if this node is the selected one, so another node's selection is kept.
  if (Value) view->SetSelected(this);
  else if (view->Selected() == this) view->SetSelected(nullptr);
}

void TTreeNode::MakeVisible() {
  TCustomTreeView* view = TreeView();
  if (!view) return;
  if (HWND wnd = view->NodesWindow()) {
    SendMessageW(wnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(TTreeNodes::ToItem(this)));
    return;
  }
  // With no window to ask, the ancestors are expanded here, from the root down.
  std::vector<TTreeNode*> ancestors;
  for (TTreeNode* n = Parent(); n; n = n->Parent()) ancestors.push_back(n);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    if ((*it)->Expanded()) continue;
    (*it)->Expand(false);
    // An ancestor that stayed collapsed keeps the node hidden anyway, so those below it are left
    // alone.
    if (!(*it)->Expanded()) return;
  }
}

bool TTreeNode::EditText() {
  TCustomTreeView* view = TreeView();
  if (!view) return false;
  HWND wnd = view->Handle();
  return SendMessageW(wnd, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(TTreeNodes::ToItem(this))) != 0;
}

void TTreeNode::EndEdit(bool Cancel) {
  TCustomTreeView* view = TreeView();
  if (!view) return;
  // Without a window there is no edit to end, and the call does nothing.
  if (HWND wnd = view->NodesWindow()) SendMessageW(wnd, TVM_ENDEDITLABELNOW, Cancel ? TRUE : FALSE, 0);
}

void TTreeNode::Delete() {
  if (TTreeNodes* owner = Owner()) owner->Delete(this);
}

// Fetches the last child afresh each round, because the deleted node cannot be used to reach the
// next. The loop ends only once the owner has unlinked them all.
void TTreeNode::DeleteChildren() {
  TTreeNodes* owner = Owner();
  if (!owner) return;
  while (TTreeNode* last = GetLastChild()) owner->Delete(last);
}

void TTreeNode::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TTreeNode*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Copies the node's own attributes through the setters; children, expansion and selection are
  // not taken over. Data is copied as a bare pointer, so both nodes then refer to the same object.
  if (source == this) return;
  SetText(source->Text());
  SetData(source->Data());
  SetImageIndex(source->ImageIndex());
  SetSelectedIndex(source->SelectedIndex());
  SetStateIndex(source->StateIndex());
  SetOverlayIndex(source->OverlayIndex());
  SetEnabled(source->Enabled());
}
