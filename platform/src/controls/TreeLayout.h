#pragma once
// The tree control's view of its model: the rows on screen, where they are, and the
// walks between visible items.  Nothing here costs more than the rows on screen plus
// the siblings along one path from the root, however many items the model holds.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TreeModel.h"
#include "platform/WinTypes.h"
#include "controls/TreeExtents.h"

namespace platform {

struct TreeRow {
  HTREEITEM item = nullptr;
  int index = 0;  // row number counted from the tree's first row
  int depth = 0;  // 0 for a top-level item
  bool hasChildren = false;
  bool expanded = false;
  bool hasPrevious = false;         // a line comes down into this row from a sibling or the parent
  bool hasNext = false;             // a later sibling follows: the line goes on below
  std::vector<bool> ancestorLines;  // [k]: the ancestor at depth k has a later sibling
  std::string text;
  int textWidth = 0;
};

struct TreeHit {
  UINT flags = 0;
  HTREEITEM item = nullptr;
};

class TreeLayout {
 public:
  static constexpr int kLabelPadding = 2;
  // The widest step between levels: as much as an X coordinate holds.
  static constexpr int kMaxIndent = 32767;
  // Horizontal and vertical positions are held within this: the depth of a deep tree
  // times a wide indent, or a row far below times a tall item height, would pass what an
  // int holds, and nothing that far is on any screen.  The margin leaves room for the few
  // pixels added to a position after.
  static constexpr int kFar = 1 << 30;

  using Measure = std::function<int(std::string_view)>;

  void SetModel(const ITreeViewModel* model);
  const ITreeViewModel* Model() const { return model_; }
  void SetMeasure(Measure measure) { measure_ = std::move(measure); }

  // Metrics; each change marks the layout dirty.  The indent is held to 1..kMaxIndent.
  void SetIndent(int indent);
  int Indent() const { return indent_; }
  void SetItemHeight(int height);
  int ItemHeight() const { return itemHeight_; }
  void SetLinesAtRoot(bool linesAtRoot);
  void SetClientSize(int width, int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

  // Walks over the model.  "Visible" means every ancestor is expanded, not "on screen".
  HTREEITEM FirstItem() const;
  HTREEITEM NextVisible(HTREEITEM item) const;
  HTREEITEM PrevVisible(HTREEITEM item) const;
  HTREEITEM LastVisible() const;
  bool IsVisible(HTREEITEM item) const;
  bool IsSelfOrDescendant(HTREEITEM item, HTREEITEM ancestor) const;
  int TotalRows() const;
  int RowOf(HTREEITEM item) const;  // -1 when not visible
  HTREEITEM ItemAt(int row) const;  // null when out of range

  // Vertical view.
  int TopRow() const { return topRow_; }
  HTREEITEM TopItem();
  int FullRows() const;       // rows that fit whole; at least 1 for paging
  int FullRowsExact() const;  // the same, 0 when not even one fits
  int MaxTopRow() const;
  void ScrollToRow(int row);
  // False, changing nothing, when an ancestor of the item is collapsed.
  bool SetTopItem(HTREEITEM item);
  // The item and its subtree are about to leave the model.
  void Forget(HTREEITEM item);
  // The item collapsed: its descendants no longer count for the horizontal range.
  void Collapsed(HTREEITEM item);
  // The item's text changed: its old width no longer counts.
  void TextChanged(HTREEITEM item);

  // Horizontal view, in pixels.
  int HScroll() const { return hscroll_; }
  void SetHScroll(int pos);
  // The widest row shown or laid out before and still visible.
  int ContentWidth() const { return extents_.Widest(); }
  int MaxHScroll() const;
  void ResetWidest() {
    extents_.Clear();
    dirty_ = true;
  }

  void Invalidate() {
    dirty_ = true;
    topKnown_ = false;
    topSeed_.reset();
    rows_.clear();
  }
  bool Dirty() const { return dirty_; }
  // Recomputes the top item and the rows on screen if anything changed.
  void Update();
  const std::vector<TreeRow>& Rows();
  const TreeRow* RowOnScreen(HTREEITEM item);
  TreeRow MakeRow(HTREEITEM item, int index) const;

  // Geometry in client coordinates; `row` need not be on screen.
  int RowTop(const TreeRow& row) const { return Held(static_cast<long long>(row.index - topRow_) * itemHeight_); }
  int Level(const TreeRow& row) const { return row.depth + (linesAtRoot_ ? 1 : 0); }
  int LabelLeft(const TreeRow& row) const { return Held(static_cast<long long>(Level(row)) * indent_ - hscroll_); }
  RECT LabelRect(const TreeRow& row) const;
  RECT RowRect(const TreeRow& row) const;
  // Centre of the column where the row's button and connecting line sit (level > 0).
  POINT ButtonCentre(const TreeRow& row) const;
  int ColumnCentre(int level) const {
    return Held(static_cast<long long>(level - 1) * indent_ + indent_ / 2 - hscroll_);
  }

  TreeHit HitTest(POINT point, bool hasButtons);

 private:
  static int Held(long long position) { return static_cast<int>(std::clamp<long long>(position, -kFar, kFar)); }
  TreeRow MakeRowAfter(const TreeRow& previous, HTREEITEM item, int index) const;
  // Turns `lines`, the ancestors' lines of `below`, into those of `item`, the row shown
  // above it: the walk up is as long as the levels the two rows differ by.  False when
  // `item` is not the row above after all.
  bool LinesAbove(std::vector<bool>& lines, HTREEITEM below, HTREEITEM item) const;
  // Marks the rows dirty with the top row and item still right: a scroll, not a change
  // of the model.  `top`, when given, is the new top row, already worked out.
  void InvalidateKeepingTop(std::optional<TreeRow> top = std::nullopt);
  // The row's own fields, once its ancestors' lines are set.
  void FinishRow(TreeRow& row, HTREEITEM parent) const;
  void Clamp();
  void Rebuild(std::optional<TreeRow> top);

  const ITreeViewModel* model_ = nullptr;
  Measure measure_;
  int indent_ = 19;
  int itemHeight_ = 18;
  bool linesAtRoot_ = true;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int topRow_ = 0;
  HTREEITEM topItem_ = nullptr;
  int hscroll_ = 0;
  TreeExtents extents_;
  bool dirty_ = true;
  // Set by a scroll: the next Update need not work the top row out from the top item
  // (a walk up from it to the root), and may start from topSeed_.
  bool topKnown_ = false;
  std::optional<TreeRow> topSeed_;
  std::vector<TreeRow> rows_;
};

}  // namespace platform
