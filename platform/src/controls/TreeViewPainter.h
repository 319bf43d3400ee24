#pragma once
// Draws the tree control's rows: the classic look (dotted lines, plus/minus boxes,
// system highlight) or the "explorer" look (triangle glyphs, light-blue highlight).

#include "platform/TreeModel.h"
#include "platform/WinTypes.h"
#include "controls/TreeLayout.h"

namespace platform {

class DeviceContext;

struct TreePaintStyle {
  bool explorer = false;
  bool hasLines = true;
  bool hasButtons = true;
  bool focused = false;
  bool showSelectionAlways = false;
  bool enabled = true;
  HTREEITEM selected = nullptr;
  HTREEITEM hot = nullptr;
  bool hotButton = false;  // the mouse is over the hot item's glyph
  HGDIOBJ font = nullptr;
  COLORREF background = 0;
};

class TreeViewPainter {
 public:
  TreeViewPainter(DeviceContext& dc, TreeLayout& layout, const TreePaintStyle& style);

  void Paint(const RECT& area);

 private:
  void PaintRow(const TreeRow& row);
  void PaintLines(const TreeRow& row);
  void PaintBox(POINT centre, bool expanded);
  void PaintGlyph(POINT centre, bool expanded, bool hot);
  void PaintLabel(const TreeRow& row);
  void DottedVertical(int x, int top, int bottom);
  void DottedHorizontal(int y, int left, int right);
  void Pixel(int x, int y, COLORREF color);
  void Span(int y, int left, int right, COLORREF color);

  DeviceContext& dc_;
  TreeLayout& layout_;
  const TreePaintStyle& style_;
};

}  // namespace platform
