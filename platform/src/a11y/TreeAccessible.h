#pragma once
// The system tree control: a tree whose children are its rows (the items shown when
// scrolled through, top to bottom), then its child windows (the label edit box) and its
// scroll bars.  A tree of more than kManagedRows rows manages its descendants: its
// children are then only the rows on screen, so that a bulk query (a collection query of
// the showing items walks every child of every object) costs a screenful whatever the
// tree holds; the other rows are reached through the focus, the Table view and the
// relations.  Item objects are made when first asked for and kept while their item
// lives, so that a screenful of a huge tree costs a screenful of objects; they belong to
// the control's model, so a re-created window of the same model keeps them.

#include <climits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/TreeModel.h"
#include "a11y/WindowAccessible.h"

namespace platform::a11y {

class TreeItemAccessible;

class TreeAccessible final : public WindowAccessible {
 public:
  TreeAccessible(AccessibilityBridge& bridge, HWND hwnd);
  ~TreeAccessible() override;

  // The model the control shows, as last seen; kept after the control lets go of it.
  const void* Model() const { return model_; }
  bool Detached() const { return detached_; }
  // TVM_SETMODEL happened: a new model drops every item object.
  void ModelAttached(const void* model);
  TreeItemAccessible* ItemFor(HTREEITEM item);
  TreeItemAccessible* CachedItem(HTREEITEM item) const;
  std::size_t CachedItemCount() const { return items_.size(); }
  // The item and its subtree are about to leave the model.
  void ItemDeleting(HTREEITEM item);
  void ItemInserted(HTREEITEM item);
  void ItemExpandedChanged(HTREEITEM item);
  void ItemsReset();
  // Tells assistive technology the rows that came or went since it was last told.
  void ReconcileRows();
  // Drops the item objects beyond kKeptItems that nobody else holds, but for the caret,
  // the focus and the rows showing: a query that walked every row of a huge tree (a
  // collection query of the showing items) leaves a screenful behind, not every row.
  void Trim();
  // Tells the state changes of every item object that assistive technology may hold.
  void AnnounceItemStates();
  // Whether the selection is another than last told, and takes it as told: a re-created
  // window selects its item anew, which is no change to anyone listening.
  bool SelectionMoved();

  int Rows() const;
  HTREEITEM Caret() const;
  HTREEITEM ParentOf(HTREEITEM item) const;
  int RowOf(HTREEITEM item) const;  // -1 when an ancestor is collapsed
  HTREEITEM ItemAtRow(int row) const;
  // Whether the row is in the client area, wholly or in part (by rows, not by measuring
  // its label: a query of the showing items asks every row).
  bool RowShowing(int row) const;
  bool IsAncestor(HTREEITEM ancestor, HTREEITEM item) const;
  bool Managed() const { return Rows() > kManagedRows; }
  // The rows that are children: all of them, or for a managed tree those from the top
  // row that are in the client area (none while the control is hidden).
  int FirstChildRow() const;
  int ChildRows() const;
  // The child index of a row, -1 for a row that is no child.
  int ChildIndexOfRow(int row) const;

  // A tree of more rows than this manages its descendants: assistive technology asks for
  // the rows it needs rather than walking them all, and the AT-SPI bridge then passes on
  // no children-changed of it (a row's own events still go).
  static constexpr int kManagedRows = 500;
  static constexpr std::size_t kKeptItems = 4 * kManagedRows;

  StateBits States() override;
  int ChildCount() override;
  AccessibleNode* ChildAt(int index) override;
  AccessibleNode* ChildAtPoint(POINT screen) override;
  int SelectionCount() override;
  AccessibleNode* SelectedChild(int index) override;
  bool IsChildSelected(int index) override;
  bool SelectChild(int index) override;
  int TableRows() override;
  AccessibleNode* TableCell(int row) override;
  int TableRowOf(AccessibleNode* cell) override;
  // The roots, as the items' parent: the tree is the node they are children of.
  void AddRelations(AtkRelationSet* set) override;
  // The children of `parent` (the roots for null), or none where there are more than
  // kMaxSet: a set that large is not named item by item as relation targets, so that no
  // query makes an object of every item.
  std::vector<HTREEITEM> ChildrenOf(HTREEITEM parent) const;
  // The item's place among its siblings from 1, and their number, however many: a
  // client that is not told counts the tree's children, which are only the rows on
  // screen in a managed tree.  {0, 0} without a model.
  std::pair<int, int> PlaceInSet(HTREEITEM item) const;
  static constexpr int kMaxSet = kManagedRows;
  // Adds a relation of `type` to the objects of `items`, if there are any.
  void AddRelation(AtkRelationSet* set, AtkRelationType type, const std::vector<HTREEITEM>& items);

  AccessibilityBridge& Bridge() { return bridge_; }

 protected:
  void Created() override;
  int ChildOffset() override { return ChildRows(); }

 private:
  void Pending(int row);
  void DropAll();

  std::unordered_map<HTREEITEM, std::unique_ptr<TreeItemAccessible>> items_;
  const void* model_ = nullptr;
  bool detached_ = false;
  int toldRows_ = 0;
  bool rowsDirty_ = false;
  bool reset_ = false;
  int pendingRow_ = INT_MAX;
  HTREEITEM toldSelection_ = nullptr;
  std::vector<AtkObject*> pendingRemoved_;  // one reference each
};

}  // namespace platform::a11y
