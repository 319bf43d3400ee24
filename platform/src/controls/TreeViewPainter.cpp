/*
 * Paints the part of the tree that needs redrawing, from rows and positions supplied by the layout
 * and flags and colours supplied by the style. Paint clears the area, sets up the text state and
 * passes on the rows that touch the clip. For each of them the connecting lines come first, then
 * the button over them, then the label with its highlight. Glyphs and boxes are built from
 * one-pixel-high fills, so their shapes are exact and use no pens.
 */
#include "controls/TreeViewPainter.h"

#include <algorithm>

#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "gdi/DeviceContext.h"
#include "base/RectMath.h"

namespace platform {

namespace {

constexpr COLORREF kLineColor = RGB(160, 160, 160);
constexpr COLORREF kBoxFrame = RGB(145, 145, 145);
constexpr COLORREF kBoxFill = RGB(255, 255, 255);
constexpr COLORREF kBoxSign = RGB(0, 0, 0);
constexpr COLORREF kGlyphCollapsed = RGB(166, 166, 166);
constexpr COLORREF kGlyphExpanded = RGB(38, 38, 38);
constexpr COLORREF kGlyphHot = RGB(28, 196, 247);
// The explorer highlight has fixed colours; the classic one takes the system colours in
// PaintLabel.
constexpr COLORREF kExplorerSelectedFill = RGB(204, 232, 255);
constexpr COLORREF kExplorerSelectedFrame = RGB(153, 209, 255);
constexpr COLORREF kExplorerHotFill = RGB(229, 243, 255);

}  // namespace

// Only references are kept, so the device context, the layout and the style must outlive the
// painter.
TreeViewPainter::TreeViewPainter(DeviceContext& dc, TreeLayout& layout, const TreePaintStyle& style)
    : dc_(dc), layout_(layout), style_(style) {}

void TreeViewPainter::Paint(const RECT& area) {
  dc_.Fill(area, style_.background);
  // Without a font in the style, the one already selected in the device context is used.
  if (style_.font) dc_.Select(style_.font);
  dc_.bkMode = TRANSPARENT;
  for (const TreeRow& row : layout_.Rows()) {
    const RECT rect = layout_.RowRect(row);
    // The clip may be several rows apart (the old and the new hot row): those between
    // them are not drawn.
    if (!IsEmpty(Intersect(rect, area)) && dc_.RectVisible(rect)) PaintRow(row);
  }
}

void TreeViewPainter::PaintRow(const TreeRow& row) {
  if (style_.hasLines && !style_.explorer) PaintLines(row);
  // A row at level 0 has no column to its left that could hold a button.
  if (style_.hasButtons && row.hasChildren && layout_.Level(row) > 0) {
    const POINT centre = layout_.ButtonCentre(row);
    if (style_.explorer) {
      PaintGlyph(centre, row.expanded, style_.hotButton && row.item == style_.hot);
    } else {
      PaintBox(centre, row.expanded);
    }
  }
  PaintLabel(row);
}

void TreeViewPainter::PaintLines(const TreeRow& row) {
  const int top = layout_.RowTop(row);
  const int bottom = top + layout_.ItemHeight();
  // The column of the outermost ancestor. A row of depth 2 at level 3 gives 1, so its ancestors
  // use columns 1 and 2; at level 2 it gives 0, and the ancestor in column 0 gets no line.
  const int rootLevel = layout_.Level(row) - row.depth;
  for (int k = 0; k < row.depth; ++k) {
    const int level = k + rootLevel;
    if (level > 0 && row.ancestorLines[static_cast<size_t>(k)]) {
      DottedVertical(layout_.ColumnCentre(level), top, bottom);
    }
  }
  if (layout_.Level(row) == 0) return;
  const POINT centre = layout_.ButtonCentre(row);
  // Two half lines meet at the centre, so the last of a group of siblings ends in an elbow.
  if (row.hasPrevious) DottedVertical(centre.x, top, centre.y);
  if (row.hasNext) DottedVertical(centre.x, centre.y, bottom);
  DottedHorizontal(centre.y, centre.x, layout_.LabelLeft(row));
}

void TreeViewPainter::PaintBox(POINT c, bool expanded) {
  // Right and bottom edges are exclusive: the box is 9 by 9 pixels with the centre in its middle,
  // and the sign is 5 pixels long.
  const RECT box{c.x - 4, c.y - 4, c.x + 5, c.y + 5};
  dc_.Fill(box, kBoxFill);
  dc_.Frame(box, kBoxFrame);
  Span(c.y, c.x - 2, c.x + 3, kBoxSign);
  if (!expanded) {
    for (int y = c.y - 2; y <= c.y + 2; ++y) Pixel(c.x, y, kBoxSign);
  }
}

void TreeViewPainter::PaintGlyph(POINT c, bool expanded, bool hot) {
  if (expanded) {
    // Filled, pointing down and to the right: the right angle at the bottom right.
    const COLORREF color = hot ? kGlyphHot : kGlyphExpanded;
    // The right edge stays put while the left one moves out: 1 pixel wide at dy -3, 7 pixels at dy
    // 3.
    for (int dy = -3; dy <= 3; ++dy) Span(c.y + dy, c.x - dy, c.x + 4, color);
    return;
  }
  // Hollow, pointing right: upright left edge, apex two pixels right of the centre.
  const COLORREF color = hot ? kGlyphHot : kGlyphCollapsed;
  for (int dy = -4; dy <= 4; ++dy) {
    // 0 at both ends, where the two pixels coincide, and 4 in the middle row, which puts the apex
    // there.
    const int reach = 4 - (dy < 0 ? -dy : dy);
    Pixel(c.x - 2, c.y + dy, color);
    Pixel(c.x - 2 + reach, c.y + dy, color);
  }
}

void TreeViewPainter::PaintLabel(const TreeRow& row) {
  const RECT label = layout_.LabelRect(row);
  const bool selected = row.item == style_.selected && (style_.focused || style_.showSelectionAlways);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  if (style_.explorer) {
    // Selection is tested before hover, so a selected row under the pointer keeps its selected
    // look.
    if (selected) {
      dc_.Fill(label, kExplorerSelectedFill);
      dc_.Frame(label, kExplorerSelectedFrame);
    } else if (row.item == style_.hot) {
      dc_.Fill(label, kExplorerHotFill);
    }
  } else if (selected) {
    // A selection shown without focus gets the button face colour and keeps the normal text
    // colour.
    dc_.Fill(label, style_.focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
    if (style_.focused) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  const ITreeViewModel* model = layout_.Model();
  // Comes after the highlight so that grey wins on a selected row too.
  if (!style_.enabled || (model && !model->IsEnabled(row.item))) text = GetSysColor(COLOR_GRAYTEXT);
  dc_.textColor = text;
  RECT textRect{label.left + TreeLayout::kLabelPadding, label.top, label.right, label.bottom};
  dc_.DrawTextUtf8(row.text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT | DT_NOCLIP);
  if (selected && style_.focused && !style_.explorer) dc_.FocusRect(label);
}

// Dots on the pixels whose x + y is even, so that lines of neighbouring rows join up.
void TreeViewPainter::DottedVertical(int x, int top, int bottom) {
  // With x 5 and top 20 the sum is odd, so dots start at 21; a next row from 36 starts at 37,
  // keeping the spacing across the border.
  const int first = top + ((x + top) & 1);
  if (first < bottom) dc_.DottedLine({x, first}, {x, bottom}, kLineColor);
}

void TreeViewPainter::DottedHorizontal(int y, int left, int right) {
  const int first = left + ((left + y) & 1);
  if (first < right) dc_.DottedLine({first, y}, {right, y}, kLineColor);
}

void TreeViewPainter::Pixel(int x, int y, COLORREF color) { dc_.Fill(RECT{x, y, x + 1, y + 1}, color); }

// Right is exclusive, and an empty span draws nothing.
void TreeViewPainter::Span(int y, int left, int right, COLORREF color) {
  if (left < right) dc_.Fill(RECT{left, y, right, y + 1}, color);
}

}  // namespace platform
