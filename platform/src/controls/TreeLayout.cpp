/*
 * Turns a tree model and a scroll position into the rows on screen, and answers where things are
 * and what lies under a point. Changes only mark the layout stale; Update() does the work when
 * rows are next asked for: it settles the top item and its row number, clamps them, rebuilds the
 * rows downwards and then clamps the horizontal scroll. The top is held both as item and as row
 * number, and the two must agree once Update() has run. Scrolling can hand over a finished top
 * row, which spares the walk up to the root.
 */
#include "controls/TreeLayout.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/CommCtrl.h"

namespace platform {

// The top item and the kept extents hold item handles of the old model, so they are dropped along
// with the scroll position.
void TreeLayout::SetModel(const ITreeViewModel* model) {
  model_ = model;
  topRow_ = 0;
  topItem_ = nullptr;
  hscroll_ = 0;
  extents_.Clear();
  Invalidate();
}

void TreeLayout::SetIndent(int indent) {
  indent_ = std::clamp(indent, 1, kMaxIndent);
  Invalidate();
}

void TreeLayout::SetItemHeight(int height) {
  // At least 1, because the row counts and HitTest() divide by it.
  itemHeight_ = std::max(1, height);
  Invalidate();
}

void TreeLayout::SetLinesAtRoot(bool linesAtRoot) {
  if (linesAtRoot_ == linesAtRoot) return;
  linesAtRoot_ = linesAtRoot;
  // Kept extents were worked out under the other setting; they are gathered anew as rows are
  // built.
  extents_.Clear();
  Invalidate();
}

void TreeLayout::SetClientSize(int width, int height) {
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = std::max(0, width);
  clientHeight_ = std::max(0, height);
  Invalidate();
}

HTREEITEM TreeLayout::FirstItem() const { return model_ ? model_->GetFirstChild(nullptr) : nullptr; }

// Preorder step: the first child if the item is expanded, else the next sibling of the nearest
// ancestor-or-self that has one. An item marked expanded but without children falls through to the
// sibling search. Null after the last row.
HTREEITEM TreeLayout::NextVisible(HTREEITEM item) const {
  if (!model_ || !item) return nullptr;
  if (model_->IsExpanded(item)) {
    if (HTREEITEM child = model_->GetFirstChild(item)) return child;
  }
  for (HTREEITEM it = item; it; it = model_->GetParent(it)) {
    if (HTREEITEM next = model_->GetNextSibling(it)) return next;
  }
  return nullptr;
}

// The inverse of NextVisible(): without a previous sibling the parent is the row above; otherwise
// it is the last item at the bottom of that sibling's expanded subtree. Null for the first root
// item.
HTREEITEM TreeLayout::PrevVisible(HTREEITEM item) const {
  if (!model_ || !item) return nullptr;
  HTREEITEM prev = model_->GetPrevSibling(item);
  if (!prev) return model_->GetParent(item);
  while (model_->IsExpanded(prev)) {
    HTREEITEM last = model_->GetLastChild(prev);
    if (!last) break;
    prev = last;
  }
  return prev;
}

HTREEITEM TreeLayout::LastVisible() const {
  if (!model_) return nullptr;
  HTREEITEM it = model_->GetLastChild(nullptr);
  while (it && model_->IsExpanded(it)) {
    HTREEITEM last = model_->GetLastChild(it);
    if (!last) break;
    it = last;
  }
  return it;
}

bool TreeLayout::IsVisible(HTREEITEM item) const {
  if (!model_ || !item) return false;
  for (HTREEITEM p = model_->GetParent(item); p; p = model_->GetParent(p)) {
    if (!model_->IsExpanded(p)) return false;
  }
  return true;
}

bool TreeLayout::IsSelfOrDescendant(HTREEITEM item, HTREEITEM ancestor) const {
  if (!model_ || !item || !ancestor) return false;
  for (HTREEITEM it = item; it; it = model_->GetParent(it)) {
    if (it == ancestor) return true;
  }
  return false;
}

int TreeLayout::TotalRows() const { return model_ ? std::max(0, model_->GetVisibleRowCount(nullptr)) : 0; }

int TreeLayout::RowOf(HTREEITEM item) const { return model_ && item ? model_->GetVisibleRow(item) : -1; }

HTREEITEM TreeLayout::ItemAt(int row) const { return model_ ? model_->GetItemAtRow(row) : nullptr; }

HTREEITEM TreeLayout::TopItem() {
  Update();
  return topItem_;
}

int TreeLayout::FullRowsExact() const { return clientHeight_ / itemHeight_; }

// Never 0, so that in a window lower than one row MaxTopRow() still stops at the last row instead
// of beyond it.
int TreeLayout::FullRows() const { return std::max(1, FullRowsExact()); }

// With 100 rows, a client height of 205 and rows of 20, 10 rows fit fully and the top row is at
// most 90.
int TreeLayout::MaxTopRow() const { return std::max(0, TotalRows() - FullRows()); }

void TreeLayout::ScrollToRow(int row) {
  // Brings topRow_, topItem_ and rows_ into agreement first; the distance and the index into rows_
  // below rest on that.
  Update();
  row = std::clamp(row, 0, MaxTopRow());
  if (row == topRow_) return;
  const int delta = row - topRow_;
  // With 11 rows built this is 12: a scroll by 3 copies rows_[3], by 11 or 12 steps down item by
  // item, by up to -12 steps upwards, and anything further asks the model for the row.
  const int nearby = static_cast<int>(rows_.size()) + 1;
  HTREEITEM item = topItem_;
  std::optional<TreeRow> top;
  if (item && std::abs(delta) <= nearby) {
    // A scroll of a few rows: the new top row is one of those shown or is built upwards
    // from the old one, rather than from the tree's root.
    if (delta > 0 && static_cast<std::size_t>(delta) < rows_.size()) {
      top = rows_[static_cast<std::size_t>(delta)];
      item = top->item;
    } else {
      for (int i = 0; i < delta && item; ++i) item = NextVisible(item);
      // Upwards only the ancestors' lines are carried along; the row itself is finished
      // once, for the item it ends on.
      bool known = delta < 0 && !rows_.empty();
      std::vector<bool> lines = known ? rows_.front().ancestorLines : std::vector<bool>();
      for (int i = 0; i > delta && item; --i) {
        HTREEITEM above = PrevVisible(item);
        // Once the lines cannot be carried on, known stays false and only the item is followed;
        // Rebuild() then makes the top row from scratch.
        known = known && above && LinesAbove(lines, item, above);
        item = above;
      }
      if (known && item) {
        top.emplace();
        top->item = item;
        top->index = row;
        top->ancestorLines = std::move(lines);
        FinishRow(*top, model_->GetParent(item));
      }
    }
  } else {
    item = ItemAt(row);
  }
  // If the walk ran off the tree, the item is null here and Clamp() looks it up by row number.
  topRow_ = row;
  topItem_ = item;
  InvalidateKeepingTop(std::move(top));
}

bool TreeLayout::SetTopItem(HTREEITEM item) {
  // Settles pending changes first, so that an earlier stale state is not mixed with the top set
  // below.
  Update();
  // The row answers whether every ancestor is expanded too.
  const int row = RowOf(item);
  if (row < 0) return false;
  topItem_ = item;
  topRow_ = row;
  InvalidateKeepingTop();
  // Clamp() may move the top up again: with 100 rows and 10 that fit, asking for row 95 ends with
  // top row 90, and the answer is still true.
  Update();
  return true;
}

// Marks the rows stale but tells Update() that topItem_ and topRow_ already match, which saves the
// walk over the ancestors and the row look-up. The optional row is a ready-made first row for that
// pair.
void TreeLayout::InvalidateKeepingTop(std::optional<TreeRow> top) {
  Invalidate();
  topKnown_ = true;
  topSeed_ = std::move(top);
}

// Drops each reference to the item and its descendants. It has to run while the model can still
// name their parents, as the test walks up through GetParent(). With the top item gone, Clamp()
// takes whatever item then stands at the same row number.
void TreeLayout::Forget(HTREEITEM item) {
  if (IsSelfOrDescendant(topItem_, item)) topItem_ = nullptr;
  extents_.ForgetIf([&](HTREEITEM kept) { return IsSelfOrDescendant(kept, item); });
  Invalidate();
}

void TreeLayout::Collapsed(HTREEITEM item) {
  // The collapsed item's own row remains shown, so its extent is kept; only its descendants' go.
  extents_.ForgetIf([&](HTREEITEM kept) { return kept != item && IsSelfOrDescendant(kept, item); });
  Invalidate();
}

void TreeLayout::TextChanged(HTREEITEM item) {
  extents_.ForgetIf([item](HTREEITEM kept) { return kept == item; });
  Invalidate();
}

void TreeLayout::SetHScroll(int pos) { hscroll_ = std::clamp(pos, 0, MaxHScroll()); }

int TreeLayout::MaxHScroll() const { return std::max(0, ContentWidth() - clientWidth_); }

void TreeLayout::Clamp() {
  const int clamped = std::clamp(topRow_, 0, MaxTopRow());
  // An unchanged row with a known item needs no look-up by row number.
  if (clamped != topRow_ || !topItem_) {
    topRow_ = clamped;
    topItem_ = ItemAt(topRow_);
  }
}

void TreeLayout::Update() {
  if (!dirty_) return;
  dirty_ = false;
  rows_.clear();
  std::optional<TreeRow> seed = std::exchange(topSeed_, std::nullopt);
  if (!model_) {
    topRow_ = 0;
    topItem_ = nullptr;
    topKnown_ = false;
    return;
  }
  // Holds on to the top item rather than its row number, so rows added or removed above do not
  // shift the view. If ancestors were collapsed, the outermost collapsed one takes its place: the
  // loop goes on to the root and the last match wins.
  if (topItem_ && !std::exchange(topKnown_, false)) {
    HTREEITEM shown = topItem_;
    for (HTREEITEM p = model_->GetParent(topItem_); p; p = model_->GetParent(p)) {
      if (!model_->IsExpanded(p)) shown = p;
    }
    topItem_ = shown;
    topRow_ = RowOf(shown);
  }
  Clamp();
  // Clamping may have moved the top since the row was made; a seed for another item or index would
  // show the wrong row.
  if (seed && (seed->item != topItem_ || seed->index != topRow_)) seed.reset();
  Rebuild(std::move(seed));
  // Follows Rebuild(), which notes the extents of the new rows that the horizontal range depends
  // on.
  hscroll_ = std::clamp(hscroll_, 0, MaxHScroll());
}

void TreeLayout::Rebuild(std::optional<TreeRow> top) {
  // Rounded up to include a row cut off at the bottom: height 205 with rows of 20 gives 224 / 20 =
  // 11, where FullRows() gives 10.
  const int count = (clientHeight_ + itemHeight_ - 1) / itemHeight_;
  rows_.reserve(static_cast<size_t>(count));
  HTREEITEM item = topItem_;
  for (int i = 0; i < count && item; ++i) {
    if (i == 0) rows_.push_back(top ? std::move(*top) : MakeRow(item, topRow_));
    else rows_.push_back(MakeRowAfter(rows_.back(), item, topRow_ + i));
    const TreeRow& row = rows_.back();
    // Multiplied as long long, since a deep level times the indent could overflow an int.
    extents_.Note(row.item, Held(static_cast<long long>(Level(row)) * indent_ + row.textWidth + 2 * kLabelPadding));
    item = NextVisible(item);
  }
}

const std::vector<TreeRow>& TreeLayout::Rows() {
  Update();
  return rows_;
}

// Null for an item outside the built rows. The pointer goes into rows_ and holds only until the
// next rebuild.
const TreeRow* TreeLayout::RowOnScreen(HTREEITEM item) {
  Update();
  for (const TreeRow& row : rows_) {
    if (row.item == item) return &row;
  }
  return nullptr;
}

TreeRow TreeLayout::MakeRow(HTREEITEM item, int index) const {
  TreeRow row;
  row.item = item;
  row.index = index;
  if (!model_ || !item) return row;
  const HTREEITEM parent = model_->GetParent(item);
  for (HTREEITEM p = parent; p; p = model_->GetParent(p)) {
    row.ancestorLines.push_back(model_->GetNextSibling(p) != nullptr);
  }
  // The walk up collects the innermost ancestor first; ancestorLines runs from the root down, and
  // MakeRowAfter() relies on that to cut or extend it at the end.
  std::reverse(row.ancestorLines.begin(), row.ancestorLines.end());
  FinishRow(row, parent);
  return row;
}

// The row shown below `previous`: its ancestors are a prefix of the previous row's (plus
// the previous item itself when it is the parent), so the walk up is as long as the levels
// the two rows differ by, not the depth of the tree.
TreeRow TreeLayout::MakeRowAfter(const TreeRow& previous, HTREEITEM item, int index) const {
  const HTREEITEM parent = model_->GetParent(item);
  TreeRow row;
  row.item = item;
  row.index = index;
  row.ancestorLines = previous.ancestorLines;
  if (parent == previous.item) {
    row.ancestorLines.push_back(previous.hasNext);
  } else {
    // Drops one entry for each level climbed: from an item under A, B, C to a next sibling of B,
    // the walk passes C and B, depth goes from 3 to 1, and only A's entry remains.
    std::size_t depth = row.ancestorLines.size();
    for (HTREEITEM p = model_->GetParent(previous.item); p != parent; p = model_->GetParent(p)) {
      if (!p || depth == 0) return MakeRow(item, index);  // not the row below after all
      --depth;
    }
    row.ancestorLines.resize(depth);
  }
  FinishRow(row, parent);
  return row;
}

// Changes the lines of the row `below` in place into those of `item`, the row right above it. For
// a parent the last entry goes; for a previous sibling that shows no children nothing changes.
// False means the lines cannot be derived, and the caller must not use them.
bool TreeLayout::LinesAbove(std::vector<bool>& lines, HTREEITEM below, HTREEITEM item) const {
  const HTREEITEM belowParent = model_->GetParent(below);
  if (item == belowParent) {
    if (lines.empty()) return false;
    lines.pop_back();
    return true;
  }
  // The last row shown inside the previous sibling's subtree: its ancestors are the row
  // below's, then that sibling and its descendants down to the item's parent.
  std::vector<bool> deeper;
  for (HTREEITEM p = model_->GetParent(item); p != belowParent; p = model_->GetParent(p)) {
    if (!p) return false;  // not the row above after all
    deeper.push_back(model_->GetNextSibling(p) != nullptr);
  }
  // Collected from the innermost outwards, hence appended in reverse.
  lines.insert(lines.end(), deeper.rbegin(), deeper.rend());
  return true;
}

// Fills in what does not depend on the path to the root. The item and ancestorLines must be set
// before, as the depth is the number of lines. Text is copied and measured here, so it is called
// once per finished row.
void TreeLayout::FinishRow(TreeRow& row, HTREEITEM parent) const {
  const HTREEITEM item = row.item;
  row.depth = static_cast<int>(row.ancestorLines.size());
  row.hasChildren = model_->GetFirstChild(item) != nullptr;
  row.expanded = row.hasChildren && model_->IsExpanded(item);
  row.hasNext = model_->GetNextSibling(item) != nullptr;
  // A first child still has its parent above it; only the first root item has nothing before it.
  row.hasPrevious = parent != nullptr || model_->GetPrevSibling(item) != nullptr;
  row.text = std::string(model_->GetText(item));
  row.textWidth = measure_ ? measure_(row.text) : 0;
}

RECT TreeLayout::LabelRect(const TreeRow& row) const {
  const int left = LabelLeft(row);
  const int top = RowTop(row);
  return RECT{left, top, Held(static_cast<long long>(left) + row.textWidth + 2 * kLabelPadding), top + itemHeight_};
}

RECT TreeLayout::RowRect(const TreeRow& row) const {
  const int top = RowTop(row);
  return RECT{0, top, clientWidth_, top + itemHeight_};
}

POINT TreeLayout::ButtonCentre(const TreeRow& row) const {
  return POINT{ColumnCentre(Level(row)), RowTop(row) + itemHeight_ / 2};
}

TreeHit TreeLayout::HitTest(POINT point, bool hasButtons) {
  TreeHit hit;
  if (point.x < 0) hit.flags |= TVHT_TOLEFT;
  else if (point.x >= clientWidth_) hit.flags |= TVHT_TORIGHT;
  if (point.y < 0) hit.flags |= TVHT_ABOVE;
  else if (point.y >= clientHeight_) hit.flags |= TVHT_BELOW;
  // A point outside the client area gets its direction flags, possibly two at a corner, and no
  // item.
  if (hit.flags) return hit;
  Update();
  // rows_ starts at the top row, so y alone gives the index: 45 with rows of 20 is rows_[2].
  const size_t index = static_cast<size_t>(point.y / itemHeight_);
  if (index >= rows_.size()) {
    hit.flags = TVHT_NOWHERE;
    return hit;
  }
  const TreeRow& row = rows_[index];
  hit.item = row.item;
  const int left = LabelLeft(row);
  if (point.x < left) {
    // The button takes the last indent column before the label: with the label at 40 and an indent
    // of 16, x from 24 to 39. At level 0 there is no such column.
    const bool onButton = hasButtons && row.hasChildren && Level(row) > 0 && point.x >= left - indent_;
    hit.flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (point.x < LabelRect(row).right) {
    hit.flags = TVHT_ONITEMLABEL;
  } else {
    hit.flags = TVHT_ONITEMRIGHT;
  }
  return hit;
}

}  // namespace platform
