#include "classlib/treeview/TreeNode.h"

#include <vector>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/treeview/CustomTreeView.h"
#include "classlib/rtl/Format.h"
#include "classlib/treeview/TreeNodes.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"

SX_IMPLEMENT_CLASS(TTreeNode) {}

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

TTreeNode::~TTreeNode() = default;

TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

TPersistent* TTreeNode::GetOwner() { return FOwner; }

TTreeNode* TTreeNode::GetNext() const {
  if (FFirstChild) return FFirstChild;
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (n->FNext) return n->FNext;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
  if (!FPrev) return FParent;
  TTreeNode* n = FPrev;
  while (n->FLastChild) n = n->FLastChild;
  return n;
}

TTreeNode* TTreeNode::GetNextVisible() const {
  if (FExpanded && FFirstChild) return FFirstChild;
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (n->FNext) return n->FNext;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  if (!FPrev) return FParent;
  TTreeNode* n = FPrev;
  while (n->FExpanded && n->FLastChild) n = n->FLastChild;
  return n;
}

TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= FChildCount)
    throw EListError(Format("Tree node \"%s\" has no child %d (it has %d)", {FText, Index, FChildCount}));
  TTreeNode* n = FFirstChild;
  for (int i = 0; i < Index; ++i) n = n->FNext;
  return n;
}

int TTreeNode::Index() const {
  int i = 0;
  for (const TTreeNode* n = FPrev; n; n = n->FPrev) ++i;
  return i;
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* n = FParent; n; n = n->FParent) ++level;
  return level;
}

int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++i;
  return i;
}

bool TTreeNode::HasAsParent(const TTreeNode* Ancestor) const {
  if (!Ancestor) return false;
  for (const TTreeNode* n = FParent; n; n = n->FParent)
    if (n == Ancestor) return true;
  return false;
}

bool TTreeNode::IsVisible() const {
  for (const TTreeNode* n = FParent; n; n = n->FParent)
    if (!n->FExpanded) return false;
  return true;
}

void TTreeNode::SetText(const String& Value) {
  if (Value == FText) return;
  FText = Value;
  if (FOwner) FOwner->Changed(TVMC_TEXT, this);
}

void TTreeNode::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (FOwner) FOwner->Changed(TVMC_TEXT, this);
}

void TTreeNode::SetExpanded(bool Value) {
  if (Value) Expand(false);
  else Collapse(false);
}

void TTreeNode::Expand(bool Recurse) {
  if (FOwner) FOwner->ChangeExpansion(this, true, Recurse);
}

void TTreeNode::Collapse(bool Recurse) {
  if (FOwner) FOwner->ChangeExpansion(this, false, Recurse);
}

bool TTreeNode::Selected() const {
  const TCustomTreeView* view = TreeView();
  return view && view->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* view = TreeView();
  if (!view) return;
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
  std::vector<TTreeNode*> ancestors;
  for (TTreeNode* n = FParent; n; n = n->FParent) ancestors.push_back(n);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    if ((*it)->FExpanded) continue;
    (*it)->Expand(false);
    if (!(*it)->FExpanded) return;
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
  if (HWND wnd = view->NodesWindow()) SendMessageW(wnd, TVM_ENDEDITLABELNOW, Cancel ? TRUE : FALSE, 0);
}

void TTreeNode::Delete() {
  if (FOwner) FOwner->Delete(this);
}

void TTreeNode::DeleteChildren() {
  if (!FOwner) return;
  while (FLastChild) FOwner->Delete(FLastChild);
}

void TTreeNode::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TTreeNode*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  SetText(source->FText);
  FData = source->FData;
  FImageIndex = source->FImageIndex;
  FSelectedIndex = source->FSelectedIndex;
  FStateIndex = source->FStateIndex;
  FOverlayIndex = source->FOverlayIndex;
  SetEnabled(source->FEnabled);
}
