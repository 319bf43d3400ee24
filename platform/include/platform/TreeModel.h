#pragma once
// The tree control keeps no nodes of its own: it reads them from its owner's model, so
// that destroying and re-creating the control's window costs nothing per node.

#include <string_view>

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

// What the model tells the control through TVM_MODELCHANGED.
inline constexpr unsigned TVMC_RESET = 0;     // anything may have changed; item null
inline constexpr unsigned TVMC_INSERTED = 1;  // item was added
inline constexpr unsigned TVMC_DELETING = 2;  // item and its subtree are about to go
inline constexpr unsigned TVMC_TEXT = 3;      // item's text changed
inline constexpr unsigned TVMC_EXPANDED = 4;  // item's expanded state changed

class ITreeViewModel {
 public:
  // Structure.  A null parent stands for the invisible root above the top-level items.
  virtual HTREEITEM GetFirstChild(HTREEITEM parent) const = 0;
  virtual HTREEITEM GetLastChild(HTREEITEM parent) const = 0;
  virtual HTREEITEM GetNextSibling(HTREEITEM item) const = 0;
  virtual HTREEITEM GetPrevSibling(HTREEITEM item) const = 0;
  virtual HTREEITEM GetParent(HTREEITEM item) const = 0;
  // Rows the item's subtree shows: 1, plus its children's when expanded.  Null: the
  // rows of all top-level items.  O(1): the model keeps these counts up to date.
  virtual int GetVisibleRowCount(HTREEITEM item) const = 0;
  // Number of items in all, expanded or not.
  virtual int GetItemCount() const = 0;
  // The row of an item counted from the first row, -1 when an ancestor is collapsed; the
  // item at a row, null when out of range.  By default walks the siblings along the
  // path; a model with an index of its rows answers in O(depth x log siblings).
  virtual int GetVisibleRow(HTREEITEM item) const;
  virtual HTREEITEM GetItemAtRow(int row) const;

  // Item data.  Text is UTF-8 and stays valid until the item's next change.
  virtual std::string_view GetText(HTREEITEM item) const = 0;
  virtual bool IsExpanded(HTREEITEM item) const = 0;
  virtual bool IsEnabled(HTREEITEM item) const = 0;

  // Expansion as the user or TVM_EXPAND asks for it, after TVN_ITEMEXPANDING allowed it.
  virtual void SetExpanded(HTREEITEM item, bool expanded) = 0;

 protected:
  ~ITreeViewModel() = default;
};
