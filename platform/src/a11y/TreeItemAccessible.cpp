/*
 * Answers ATK's questions about one tree item by asking the tree control afresh each time; the
 * object itself holds just the item's handle and its tree. Queries run at once, by TVM_ messages
 * or through the TreeAccessible, which knows rows, parents and siblings. Requests that change the
 * tree are queued on the bridge instead, and return true before the change has happened. Queued
 * work finds its item again through the ATK object, so an item that has gone meanwhile is passed
 * over.
 */
#include "a11y/TreeItemAccessible.h"

#include <glib-object.h>

#include <cstring>
#include <string>

#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "a11y/AccessibilityBridge.h"
#include "a11y/AtkBinding.h"
#include "a11y/TreeAccessible.h"
#include "base/RectMath.h"

namespace platform::a11y {

namespace {

constexpr int kLabelChars = 4096;

// Runs `work` on the item later, if its object still speaks for a live item then.
template <class Work>
void DeferOnItem(AccessibilityBridge& bridge, AtkObject* object, Work work) {
  // The reference keeps the pointer valid across the delay; the lambda gives it back whether or
  // not the work ran.
  g_object_ref(object);
  bridge.Defer([object, work] {
    if (auto* item = dynamic_cast<TreeItemAccessible*>(NodeOf(object))) work(*item);
    g_object_unref(object);
  });
}

}  // namespace

HWND TreeItemAccessible::Tree() const { return tree_.Handle(); }

TVITEMW TreeItemAccessible::Get(UINT mask) const {
  TVITEMW item;
  item.mask = mask | TVIF_HANDLE;
  item.hItem = item_;
  // A failed query yields a fresh TVITEMW, so callers see an item without state or children and
  // not leftover fields.
  if (!SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) item = TVITEMW();
  return item;
}

int TreeItemAccessible::Level() const {
  int level = 1;
  for (HTREEITEM p = tree_.ParentOf(item_); p; p = tree_.ParentOf(p)) ++level;
  return level;
}

std::string TreeItemAccessible::Name() const {
  std::wstring text(kLabelChars, L'\0');
  TVITEMW item;
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = item_;
  item.pszText = text.data();
  item.cchTextMax = kLabelChars;
  if (!SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return {};
  // Cuts the buffer at the terminator the control wrote: a label "abc" leaves 3 of the 4096
  // characters.
  text.resize(text.find(L'\0'));
  return WideToUtf8(text);
}

AccessibleNode* TreeItemAccessible::Parent() { return &tree_; }

int TreeItemAccessible::IndexInParent() { return tree_.ChildIndexOfRow(tree_.RowOf(item_)); }

StateBits TreeItemAccessible::States() {
  const TVITEMW item = Get(TVIF_STATE | TVIF_CHILDREN);
  StateBits bits = Bit(ATK_STATE_SELECTABLE) | Bit(ATK_STATE_FOCUSABLE);
  const HWND tree = Tree();
  if (IsWindowEnabled(tree)) bits |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
  if (item.state & TVIS_SELECTED) {
    bits |= Bit(ATK_STATE_SELECTED);
    // Keyboard focus belongs to the tree window, so the selected item counts as focused while the
    // tree has it.
    if (GetFocus() == tree) bits |= Bit(ATK_STATE_FOCUSED);
  }
  if (item.cChildren) {
    bits |= Bit(ATK_STATE_EXPANDABLE);
    bits |= Bit((item.state & TVIS_EXPANDED) ? ATK_STATE_EXPANDED : ATK_STATE_COLLAPSED);
  }
  const int row = tree_.RowOf(item_);
  if (row >= 0) {
    bits |= Bit(ATK_STATE_VISIBLE);
    if (tree_.RowShowing(row)) bits |= Bit(ATK_STATE_SHOWING);
  }
  return bits;
}

// Level counts from 1 at the roots; position in the set from 1 among the siblings.
std::vector<std::pair<std::string, std::string>> TreeItemAccessible::Attributes() {
  std::vector<std::pair<std::string, std::string>> out{{"level", std::to_string(Level())}};
  const auto [position, size] = tree_.PlaceInSet(item_);
  if (size > 0) {
    out.emplace_back("posinset", std::to_string(position));
    out.emplace_back("setsize", std::to_string(size));
  }
  return out;
}

// A root is the child of the tree itself, as a screen reader counts levels by these
// relations; an expanded parent names its children, which gives their number.
void TreeItemAccessible::AddRelations(AtkRelationSet* set) {
  const HTREEITEM parent = tree_.ParentOf(item_);
  AccessibleNode* up = parent ? static_cast<AccessibleNode*>(tree_.ItemFor(parent)) : &tree_;
  if (up) atk_relation_set_add_relation_by_type(set, ATK_RELATION_NODE_CHILD_OF, up->Atk());
  const TVITEMW item = Get(TVIF_STATE | TVIF_CHILDREN);
  if (item.cChildren && (item.state & TVIS_EXPANDED))
    tree_.AddRelation(set, ATK_RELATION_NODE_PARENT_OF, tree_.ChildrenOf(item_));
}

std::optional<RECT> TreeItemAccessible::ScreenExtents() {
  RECT r{};
  static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
  HTREEITEM item = item_;
  // TVM_GETITEMRECT reads the item's handle from the start of the very RECT it then fills, hence
  // the copy into it and the size check above.
  std::memcpy(static_cast<void*>(&r), &item, sizeof item);
  if (!SendMessageW(Tree(), TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r))) return std::nullopt;
  POINT origin{0, 0};
  ClientToScreen(Tree(), &origin);
  // The control answers in client coordinates: an item at top 40 in a tree whose client area
  // starts at screen y 200 ends up at 240.
  return Offset(r, origin.x, origin.y);
}

bool TreeItemAccessible::Select() {
  DeferOnItem(tree_.Bridge(), Atk(), [](TreeItemAccessible& item) {
    SendMessageW(item.Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item.Item()));
  });
  return true;
}

bool TreeItemAccessible::GrabFocus() {
  DeferOnItem(tree_.Bridge(), Atk(), [](TreeItemAccessible& item) {
    const HWND tree = item.Tree();
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item.Item()));
    // Handlers of the selection change may have destroyed the tree by now.
    if (IsWindow(tree)) SetFocus(tree);
  });
  return true;
}

AccessibleNode* TreeItemAccessible::CellTable() { return &tree_; }

// ActionName and DoAction both go by this count, so index 0 is valid just for items with children.
int TreeItemAccessible::ActionCount() { return Get(TVIF_CHILDREN).cChildren ? 1 : 0; }

const char* TreeItemAccessible::ActionName(int index) {
  return index == 0 && ActionCount() ? "expand or collapse" : nullptr;
}

bool TreeItemAccessible::DoAction(int index) {
  if (index != 0 || !ActionCount()) return false;
  DeferOnItem(tree_.Bridge(), Atk(), [](TreeItemAccessible& item) {
    SendMessageW(item.Tree(), TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(item.Item()));
  });
  return true;
}

}  // namespace platform::a11y
