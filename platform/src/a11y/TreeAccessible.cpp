/*
 * Serves a tree control's rows as accessible children, reading rows, caret and expansion from the
 * window by message whenever asked. ItemFor alone makes item objects, and Trim discards spare
 * ones. Notifications of inserted, deleted, expanded or reset items emit no children signals
 * themselves: they record the lowest row touched and hold references to objects that went.
 * ReconcileRows later compares the row count with the one last told, emits the signals and clears
 * that record. Created takes the row count and selection from which these comparisons start.
 */
#include "a11y/TreeAccessible.h"

#include <glib-object.h>
#include <malloc.h>

#include <algorithm>
#include <utility>

#include "platform/CommCtrl.h"
#include "platform/WinUser.h"
#include "a11y/AccessibilityBridge.h"
#include "a11y/TreeItemAccessible.h"
#include "base/RectMath.h"

namespace platform::a11y {

namespace {

// Beyond this many rows at once, one "visible-data-changed" stands for the rest.
constexpr int kMaxRowSignals = 64;

HTREEITEM Next(HWND tree, WPARAM which, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(item)));
}

bool Expanded(HWND tree, HTREEITEM item) {
  TVITEMW info;
  info.mask = TVIF_STATE | TVIF_HANDLE;
  info.hItem = item;
  return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info)) && (info.state & TVIS_EXPANDED);
}

}  // namespace

TreeAccessible::TreeAccessible(AccessibilityBridge& bridge, HWND hwnd)
    : WindowAccessible(bridge, hwnd, Kind::Tree),
      model_(reinterpret_cast<const void*>(SendMessageW(hwnd, TVM_GETMODEL, 0, 0))) {}

TreeAccessible::~TreeAccessible() {
  // References still held here belong to removals that ReconcileRows has not yet told.
  for (AtkObject* object : pendingRemoved_) g_object_unref(object);
}

void TreeAccessible::Created() {
  WindowAccessible::Created();
  toldRows_ = Rows();
  toldSelection_ = Caret();
}

bool TreeAccessible::SelectionMoved() {
  const HTREEITEM now = Caret();
  return std::exchange(toldSelection_, now) != now;
}

int TreeAccessible::Rows() const { return static_cast<int>(SendMessageW(hwnd_, TVM_GETROWCOUNT, 0, 0)); }

HTREEITEM TreeAccessible::Caret() const { return Next(hwnd_, TVGN_CARET, nullptr); }

HTREEITEM TreeAccessible::ParentOf(HTREEITEM item) const { return Next(hwnd_, TVGN_PARENT, item); }

int TreeAccessible::RowOf(HTREEITEM item) const {
  return static_cast<int>(SendMessageW(hwnd_, TVM_GETITEMROW, 0, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM TreeAccessible::ItemAtRow(int row) const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETROWITEM, static_cast<WPARAM>(row), 0));
}

bool TreeAccessible::RowShowing(int row) const {
  if (!IsWindowVisible(hwnd_)) return false;
  const HTREEITEM top = Next(hwnd_, TVGN_FIRSTVISIBLE, nullptr);
  const int first = top ? RowOf(top) : -1;
  const int height = static_cast<int>(SendMessageW(hwnd_, TVM_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(hwnd_, &client);
  // Counts in rows from the top one: with height 20, a client area of 90 and top row 10, row 14
  // starts at 80 and shows, while row 15 starts at 100 and does not.
  return first >= 0 && height > 0 && row >= first && (row - first) * height < client.bottom - client.top;
}

int TreeAccessible::FirstChildRow() const {
  if (!Managed()) return 0;
  const HTREEITEM top = Next(hwnd_, TVGN_FIRSTVISIBLE, nullptr);
  return top ? std::max(0, RowOf(top)) : 0;
}

int TreeAccessible::ChildRows() const {
  if (detached_) return 0;
  const int rows = Rows();
  if (rows <= kManagedRows) return rows;
  if (!IsWindowVisible(hwnd_)) return 0;
  const int height = static_cast<int>(SendMessageW(hwnd_, TVM_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(hwnd_, &client);
  const int span = static_cast<int>(client.bottom - client.top);
  if (height <= 0 || span <= 0) return 0;
  // Rounds up so that a partly visible last row counts: 90 high with rows of 20 gives 5. Near the
  // end the remaining rows set the limit: 1000 rows with 997 on top leave 3.
  return std::clamp((span + height - 1) / height, 0, rows - FirstChildRow());
}

int TreeAccessible::ChildIndexOfRow(int row) const {
  const int index = row - FirstChildRow();
  return row >= 0 && index >= 0 && index < ChildRows() ? index : -1;
}

// Walks up from the parent, so an item is not its own ancestor.
bool TreeAccessible::IsAncestor(HTREEITEM ancestor, HTREEITEM item) const {
  for (HTREEITEM p = ParentOf(item); p; p = ParentOf(p))
    if (p == ancestor) return true;
  return false;
}

void TreeAccessible::DropAll() {
  items_.clear();
  ItemsReset();
}

void TreeAccessible::ModelAttached(const void* model) {
  detached_ = model == nullptr;
  // Letting go of the model keeps model_ and the item objects, so that attaching the same model
  // again finds them still valid. Until then ItemFor returns null and there are no child rows.
  if (!model || model == model_) return;
  model_ = model;
  DropAll();
}

TreeItemAccessible* TreeAccessible::CachedItem(HTREEITEM item) const {
  auto it = items_.find(item);
  return it == items_.end() ? nullptr : it->second.get();
}

TreeItemAccessible* TreeAccessible::ItemFor(HTREEITEM item) {
  if (!item || detached_) return nullptr;
  auto& slot = items_[item];
  if (!slot) slot = std::make_unique<TreeItemAccessible>(*this, item);
  return slot.get();
}

void TreeAccessible::Pending(int row) {
  rowsDirty_ = true;
  // Keeps the lowest row touched since the last ReconcileRows. A negative row, an item under a
  // collapsed ancestor, only marks the rows as needing a comparison.
  if (row >= 0) pendingRow_ = std::min(pendingRow_, row);
}

// Must run while the item is still in the model, since both its row and its descendants are looked
// up there.
void TreeAccessible::ItemDeleting(HTREEITEM item) {
  Pending(RowOf(item));
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->first != item && !IsAncestor(item, it->first)) {
      ++it;
      continue;
    }
    if (it->second->HasAtk() && RowOf(it->first) >= 0)
      pendingRemoved_.push_back(static_cast<AtkObject*>(g_object_ref(it->second->Atk())));
    it = items_.erase(it);
  }
}

void TreeAccessible::ItemInserted(HTREEITEM item) { Pending(RowOf(item)); }

void TreeAccessible::ItemExpandedChanged(HTREEITEM item) {
  const int row = RowOf(item);
  // The rows that come or go start just below the item itself.
  Pending(row < 0 ? -1 : row + 1);
  if (Expanded(hwnd_, item)) return;
  // What collapsed out of sight: the cached items that were shown below it.
  for (const auto& [handle, node] : items_) {
    if (!node->HasAtk() || !IsAncestor(item, handle)) continue;
    bool wasShown = true;
    // The item is already collapsed, so row numbers cannot tell what was shown. Instead every
    // ancestor between the two must be expanded: a direct child counts, but a grandchild under a
    // collapsed child does not.
    for (HTREEITEM p = ParentOf(handle); p && p != item; p = ParentOf(p)) wasShown = wasShown && Expanded(hwnd_, p);
    if (wasShown) pendingRemoved_.push_back(static_cast<AtkObject*>(g_object_ref(node->Atk())));
  }
}

void TreeAccessible::ItemsReset() {
  reset_ = true;
  Pending(0);
}

void TreeAccessible::ReconcileRows() {
  if (!rowsDirty_) return;
  const int rows = Rows();
  const int delta = rows - toldRows_;
  // Where the change is told to begin: the lowest touched row, or 0 if none was recorded, held
  // within the smaller of the two counts. With 10 rows told, 7 now and row 4 touched, three
  // removes go out at 4.
  const int at = std::clamp(pendingRow_ == INT_MAX ? 0 : pendingRow_, 0, std::max(0, std::min(rows, toldRows_)));
  bool beyond = false;
  if (HasAtk() && !detached_) {
    AtkObject* self = Atk();
    int signals = 0;
    if (delta < 0) {
      for (int i = 0; i < -delta; ++i) {
        // A change of 100 rows sends 64 signals, and then the single visible-data-changed below.
        if (++signals > kMaxRowSignals) {
          beyond = true;
          break;
        }
        AtkObject* gone =
            i < static_cast<int>(pendingRemoved_.size()) ? pendingRemoved_[static_cast<std::size_t>(i)] : nullptr;
        // The index stays the same, because each remove moves the following rows up by one. The
        // object is null once the recorded ones run out, as for rows that never had one.
        g_signal_emit_by_name(self, "children-changed::remove", at, gone);
      }
    } else {
      for (int i = 0; i < delta; ++i) {
        if (++signals > kMaxRowSignals) {
          beyond = true;
          break;
        }
        TreeItemAccessible* node = ItemFor(ItemAtRow(at + i));
        if (node) g_signal_emit_by_name(self, "children-changed::add", at + i, node->Atk());
      }
    }
    // A reset that leaves the row count unchanged produces no add or remove, so this signal alone
    // tells that the contents differ.
    if (beyond || (reset_ && delta == 0)) g_signal_emit_by_name(self, "visible-data-changed");
  }
  for (AtkObject* object : pendingRemoved_) g_object_unref(object);
  pendingRemoved_.clear();
  // Going from 500 to 501 rows, or back, switches the manages-descendants state. This must be
  // tested before toldRows_ is overwritten.
  if (HasAtk() && (toldRows_ > kManagedRows) != (rows > kManagedRows)) AnnounceStates();
  toldRows_ = rows;
  rowsDirty_ = false;
  reset_ = false;
  pendingRow_ = INT_MAX;
}

void TreeAccessible::Trim() {
  if (items_.size() <= kKeptItems) return;
  const HTREEITEM caret = Caret();
  const AccessibleNode* focus = bridge_.Focused();
  std::size_t dropped = 0;
  for (auto it = items_.begin(); it != items_.end();) {
    TreeItemAccessible* node = it->second.get();
    // RowShowing messages the control, so it is tested last, only for nodes that nothing else
    // keeps.
    if (it->first == caret || node == focus || !node->SoleOwner() || (node->HasAtk() && RowShowing(RowOf(it->first)))) {
      ++it;
      continue;
    }
    node->Forget();
    it = items_.erase(it);
    ++dropped;
  }
  // Freed by the hundred thousand, the small blocks go back to the system only when asked.
  if (dropped > kKeptItems) {
    // Shrinks the bucket array, which erasing leaves at its largest size.
    items_.rehash(0);
    malloc_trim(0);
  }
}

void TreeAccessible::AnnounceItemStates() {
  for (const auto& [handle, node] : items_)
    if (node->HasAtk()) node->AnnounceStates();
}

StateBits TreeAccessible::States() {
  StateBits bits = WindowAccessible::States();
  if (Managed()) bits |= Bit(ATK_STATE_MANAGES_DESCENDANTS);
  return bits;
}

int TreeAccessible::ChildCount() { return ChildRows() + static_cast<int>(WindowChildren().size()); }

AccessibleNode* TreeAccessible::ChildAt(int index) {
  const int rows = ChildRows();
  if (index < 0) return nullptr;
  // Rows take the first indices and window children follow: with 5 rows and 2 others, index 5 is
  // the first other and 7 is null.
  if (index < rows) return ItemFor(ItemAtRow(FirstChildRow() + index));
  const auto others = WindowChildren();
  const auto i = static_cast<std::size_t>(index - rows);
  return i < others.size() ? others[i] : nullptr;
}

AccessibleNode* TreeAccessible::ChildAtPoint(POINT screen) {
  // Child windows lie over the rows, so they are tried before the control's own hit test.
  for (AccessibleNode* other : WindowChildren()) {
    const std::optional<RECT> r = other->ScreenExtents();
    if (r && Contains(*r, screen)) return other;
  }
  TVHITTESTINFO hit;
  hit.pt = screen;
  ScreenToClient(hwnd_, &hit.pt);
  SendMessageW(hwnd_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return hit.hItem && (hit.flags & TVHT_ONITEM) ? ItemFor(hit.hItem) : nullptr;
}

int TreeAccessible::SelectionCount() {
  const HTREEITEM caret = Caret();
  // A caret under a collapsed ancestor has no row and counts as no selection.
  return caret && RowOf(caret) >= 0 ? 1 : 0;
}

AccessibleNode* TreeAccessible::SelectedChild(int index) {
  // In a managed tree the caret may be scrolled out of view: it is still returned here, though
  // IsChildSelected is then false for every index.
  return index == 0 && SelectionCount() ? ItemFor(Caret()) : nullptr;
}

bool TreeAccessible::IsChildSelected(int index) {
  const HTREEITEM caret = Caret();
  // The check for a negative index matters: ChildIndexOfRow gives -1 for a row that is no child,
  // which would otherwise match an index of -1.
  return caret && index >= 0 && ChildIndexOfRow(RowOf(caret)) == index;
}

bool TreeAccessible::SelectChild(int index) {
  if (index < 0 || index >= ChildRows()) return false;
  TreeItemAccessible* item = ItemFor(ItemAtRow(FirstChildRow() + index));
  return item && item->Select();
}

int TreeAccessible::TableRows() { return detached_ ? 0 : Rows(); }

AccessibleNode* TreeAccessible::TableCell(int row) {
  // Takes row numbers of the whole tree, so rows off screen in a managed tree can be reached here.
  return row >= 0 && row < TableRows() ? ItemFor(ItemAtRow(row)) : nullptr;
}

int TreeAccessible::TableRowOf(AccessibleNode* cell) {
  auto* item = dynamic_cast<TreeItemAccessible*>(cell);
  return item ? RowOf(item->Item()) : -1;
}

// From the model itself: a message per sibling made a set of 500 cost more than the rest
// of what a screen reader reads of an item.
std::vector<HTREEITEM> TreeAccessible::ChildrenOf(HTREEITEM parent) const {
  const auto* model = reinterpret_cast<const ITreeViewModel*>(SendMessageW(hwnd_, TVM_GETMODEL, 0, 0));
  std::vector<HTREEITEM> out;
  if (!model) return out;
  for (HTREEITEM child = model->GetFirstChild(parent); child; child = model->GetNextSibling(child)) {
    // Exactly 500 children are returned in full; a 501st makes the result empty rather than cut
    // short.
    if (static_cast<int>(out.size()) == kMaxSet) return {};
    out.push_back(child);
  }
  return out;
}

std::pair<int, int> TreeAccessible::PlaceInSet(HTREEITEM item) const {
  const auto* model = reinterpret_cast<const ITreeViewModel*>(SendMessageW(hwnd_, TVM_GETMODEL, 0, 0));
  if (!model || !item) return {0, 0};
  int before = 0, after = 0;
  for (HTREEITEM p = model->GetPrevSibling(item); p; p = model->GetPrevSibling(p)) ++before;
  for (HTREEITEM n = model->GetNextSibling(item); n; n = model->GetNextSibling(n)) ++after;
  // With 2 siblings before and 3 after, the result is {3, 6}.
  return {before + 1, before + 1 + after};
}

void TreeAccessible::AddRelation(AtkRelationSet* set, AtkRelationType type, const std::vector<HTREEITEM>& items) {
  std::vector<AtkObject*> targets;
  targets.reserve(items.size());
  for (HTREEITEM item : items)
    if (TreeItemAccessible* node = ItemFor(item)) targets.push_back(node->Atk());
  if (targets.empty()) return;
  AtkRelation* relation = atk_relation_new(targets.data(), static_cast<gint>(targets.size()), type);
  atk_relation_set_add(set, relation);
  // The set holds its own reference to the relation, so the one from its creation is released.
  g_object_unref(relation);
}

void TreeAccessible::AddRelations(AtkRelationSet* set) {
  if (!detached_) AddRelation(set, ATK_RELATION_NODE_PARENT_OF, ChildrenOf(nullptr));
}

}  // namespace platform::a11y
