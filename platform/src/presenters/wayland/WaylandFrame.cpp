/*
 * Lays out, hit-tests and paints a window frame. The constructor fixes the border, the caption
 * height and the extents from the window's styles; the rest is worked out from the outer size
 * passed to each call. HitTest and Paint get the boxes from the same BoxRect, so a box is clicked
 * where it is drawn. The parts HitTest returns can be given back to Paint as hot or pressed, or
 * turned into a cursor name and a resize edge.
 */
#include "presenters/wayland/WaylandFrame.h"

#include "base/RectMath.h"
#include "gdi/DeviceContext.h"
#include "gdi/Theme.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "xdg-shell-client-protocol.h"

namespace platform {

namespace {

// Themed: a one-pixel edge, the caption's white around the rest; boxes 46 wide.
constexpr int kThemedCaption = 30;
constexpr int kThemedBoxWidth = 46;
constexpr COLORREF kThemedEdgeActive = RGB(24, 131, 215);
constexpr COLORREF kThemedEdgeInactive = RGB(170, 170, 170);
constexpr COLORREF kThemedCaptionFill = RGB(255, 255, 255);
constexpr COLORREF kThemedTitleInactive = RGB(153, 153, 153);
constexpr COLORREF kThemedBoxHot = RGB(229, 229, 229);
constexpr COLORREF kThemedBoxPressed = RGB(204, 204, 204);
constexpr COLORREF kThemedCloseHot = RGB(232, 17, 35);
constexpr COLORREF kThemedClosePressed = RGB(241, 112, 122);
// Classic: a raised frame and a caption bar with small push-button boxes.
constexpr int kClassicCaption = 18;
constexpr int kClassicBoxWidth = 16;
constexpr int kClassicBoxHeight = 14;
// What a person can grab to resize, a little inside the caption too.
constexpr int kResizableBorder = 4;
// How far a corner reaches along an edge; the strip itself is only as deep as the border.
constexpr int kCornerReach = 12;

// Two diagonals through the middle of the box: a half of 5 gives a cross 11 pixels wide and high.
void Cross(DeviceContext& dc, const RECT& box, int half, COLORREF color) {
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  for (int i = -half; i <= half; ++i) {
    dc.SetPixelColor(cx + i, cy + i, color);
    dc.SetPixelColor(cx + i, cy - i, color);
  }
}

}  // namespace

WaylandFrame::WaylandFrame(const SurfaceInfo& info, bool themed)
    : themed_(themed), resizable_(info.resizable), maximizeBox_(info.maximizeBox), minimizeBox_(info.minimizeBox) {
  // A resizable window has the same 4-pixel border in both looks, so that it can be grabbed. Its
  // top extent is 4 + 30 = 34 when themed; a fixed classic window has 3 + 18 = 21.
  border_ = info.resizable ? kResizableBorder : themed ? 1 : 3;
  caption_ = themed ? kThemedCaption : kClassicCaption;
  extents_ = FrameExtents{border_, border_ + caption_, border_, border_};
}

// Places are counted from the right: close is 0, maximise 1, and minimise moves up to 1 when there
// is no maximise box, leaving no gap. It does not check that the box exists; callers do that.
RECT WaylandFrame::BoxRect(Part box, SIZE outer) const {
  int index = 0;
  if (box == Part::Maximize) index = 1;
  if (box == Part::Minimize) index = maximizeBox_ ? 2 : 1;
  if (themed_) {
    const int right = outer.cx - border_ - index * kThemedBoxWidth;
    // With an outer width of 400 and a border of 4, close spans 350 to 396 and maximise 304 to
    // 350, each as high as the caption.
    return RECT{right - kThemedBoxWidth, border_, right, border_ + caption_};
  }
  // Classic: the close box stands apart from the other two.
  const int right = outer.cx - border_ - 2 - index * kClassicBoxWidth - (index > 0 ? 2 : 0);
  // With a width of 400 and a border of 3, close spans 379 to 395 and maximise 361 to 377, two
  // pixels apart. The top is 3 + (18 - 14) / 2 = 5.
  const int top = border_ + (caption_ - kClassicBoxHeight) / 2;
  return RECT{right - kClassicBoxWidth, top, right, top + kClassicBoxHeight};
}

WaylandFrame::Part WaylandFrame::HitTest(POINT p, SIZE outer) const {
  // Client also stands for "not on the frame", so a point outside the window gets it too.
  if (p.x < 0 || p.y < 0 || p.x >= outer.cx || p.y >= outer.cy) return Part::Client;
  const RECT client{extents_.left, extents_.top, outer.cx - extents_.right, outer.cy - extents_.bottom};
  if (Contains(client, p)) return Part::Client;
  if (resizable_) {
    const bool left = p.x < border_, right = p.x >= outer.cx - border_;
    const bool top = p.y < border_, bottom = p.y >= outer.cy - border_;
    const bool nearLeft = p.x < kCornerReach, nearRight = p.x >= outer.cx - kCornerReach;
    const bool nearTop = p.y < kCornerReach, nearBottom = p.y >= outer.cy - kCornerReach;
    // Corners are tested before sides because a corner point lies in a side strip as well. With a
    // border of 4, (10, 2) is the top left corner, while (10, 10) is in no strip and goes on to
    // the boxes and the caption.
    if ((top && nearLeft) || (left && nearTop)) return Part::TopLeft;
    if ((top && nearRight) || (right && nearTop)) return Part::TopRight;
    if ((bottom && nearLeft) || (left && nearBottom)) return Part::BottomLeft;
    if ((bottom && nearRight) || (right && nearBottom)) return Part::BottomRight;
    if (top) return Part::Top;
    if (bottom) return Part::Bottom;
    if (left) return Part::Left;
    if (right) return Part::Right;
  }
  for (Part box : {Part::Close, Part::Maximize, Part::Minimize}) {
    // BoxRect would give a rectangle even for a box the window lacks, so such a box must be
    // skipped first.
    if ((box == Part::Maximize && !maximizeBox_) || (box == Part::Minimize && !minimizeBox_)) continue;
    if (Contains(BoxRect(box, outer), p)) return box;
  }
  // What remains above the client area is caption, including a fixed window's thin top border. The
  // side and bottom borders of a fixed window count as Client, so they offer no resizing.
  return p.y < extents_.top ? Part::Caption : Part::Client;
}

void WaylandFrame::Paint(cairo_surface_t* target, SIZE outer, const std::string& title, bool active, Part hot,
                         Part pressed) const {
  DeviceContext dc(target, POINT{0, 0}, RECT{0, 0, outer.cx, outer.cy});
  // Only the frame: the client area is the window's own picture.
  dc.ExcludeClip(RECT{extents_.left, extents_.top, outer.cx - extents_.right, outer.cy - extents_.bottom});
  dc.Select(GetStockObject(DEFAULT_GUI_FONT));
  dc.bkMode = TRANSPARENT;
  const RECT all{0, 0, outer.cx, outer.cy};
  const RECT bar{border_, border_, outer.cx - border_, border_ + caption_};
  RECT text{bar.left + (themed_ ? 10 : 4), bar.top, bar.right, bar.bottom};
  // The title stops 4 pixels short of the leftmost box present, so a long one does not run under
  // the boxes.
  for (Part box : {Part::Close, Part::Maximize, Part::Minimize})
    if (box == Part::Close || (box == Part::Maximize && maximizeBox_) || (box == Part::Minimize && minimizeBox_))
      text.right = std::min(text.right, BoxRect(box, outer).left - 4);

  if (themed_) {
    // The fill covers everything up to the edge, so the edge has to be drawn after it.
    dc.Fill(all, kThemedCaptionFill);
    dc.Frame(all, active ? kThemedEdgeActive : kThemedEdgeInactive);
  } else {
    // From the outside in: the face, the raised edge over it, then the caption bar inside the
    // border.
    dc.Fill(all, GetSysColor(COLOR_BTNFACE));
    RECT edge = all;
    dc.Edge(&edge, EDGE_RAISED, BF_RECT);
    dc.Fill(bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  }
  dc.textColor = themed_ ? (active ? RGB(0, 0, 0) : kThemedTitleInactive)
                         : GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  dc.DrawTextUtf8(title, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

  for (Part box : {Part::Close, Part::Maximize, Part::Minimize}) {
    if ((box == Part::Maximize && !maximizeBox_) || (box == Part::Minimize && !minimizeBox_)) continue;
    const RECT r = BoxRect(box, outer);
    // A box looks pressed only while the pointer is still over it; when `hot` moves elsewhere it
    // goes back to its plain look.
    const bool isHot = hot == box, isPressed = pressed == box && hot == box;
    COLORREF glyph = RGB(0, 0, 0);
    if (themed_) {
      if (isPressed) dc.Fill(r, box == Part::Close ? kThemedClosePressed : kThemedBoxPressed);
      else if (isHot) dc.Fill(r, box == Part::Close ? kThemedCloseHot : kThemedBoxHot);
      if (box == Part::Close && (isHot || isPressed)) glyph = RGB(255, 255, 255);
      // Comes after the close box's white, but leaves a hot box alone: in an inactive window a hot
      // close box keeps its white cross.
      if (!active && !isHot) glyph = kThemedTitleInactive;
    } else {
      Theme::PushButtonState state;
      state.pressed = isPressed;
      Theme::DrawPushButtonFace(dc.Handle(), r, state, false);
    }
    // A classic glyph moves one pixel down and right with its pressed face; a themed box shows the
    // press by colour alone.
    const int shift = !themed_ && isPressed ? 1 : 0;
    const RECT g = Offset(r, shift, shift);
    const int half = themed_ ? 5 : 3;
    const int cx = (g.left + g.right) / 2, cy = (g.top + g.bottom) / 2;
    if (box == Part::Close) {
      Cross(dc, g, half, glyph);
    } else if (box == Part::Maximize) {
      // A RECT's right and bottom are exclusive, hence the + 1: a half of 5 gives 11 pixels, as
      // wide as the cross.
      dc.Frame(RECT{cx - half, cy - half, cx + half + 1, cy + half + 1}, glyph);
      // A second row under the top line makes it thicker, like the caption of a small window.
      if (!themed_) dc.Fill(RECT{cx - half, cy - half + 1, cx + half + 1, cy - half + 2}, glyph);
    } else {
      // Themed, this is a one-pixel line at cy; classic, a bar two pixels high from cy + 2 to cy +
      // 4, low in the box.
      dc.Fill(RECT{cx - half, cy + half - (themed_ ? half : 1), cx + half + 1,
                   cy + half - (themed_ ? half : 1) + (themed_ ? 1 : 2)},
              glyph);
    }
  }
}

const char* WaylandFrame::CursorName(Part part) {
  switch (part) {
    case Part::Left: return "left_side";
    case Part::Right: return "right_side";
    case Part::Top: return "top_side";
    case Part::Bottom: return "bottom_side";
    case Part::TopLeft: return "top_left_corner";
    case Part::TopRight: return "top_right_corner";
    case Part::BottomLeft: return "bottom_left_corner";
    case Part::BottomRight: return "bottom_right_corner";
    default: return "left_ptr";
  }
}

std::uint32_t WaylandFrame::ResizeEdge(Part part) {
  switch (part) {
    case Part::Left: return XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
    case Part::Right: return XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
    case Part::Top: return XDG_TOPLEVEL_RESIZE_EDGE_TOP;
    case Part::Bottom: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
    case Part::TopLeft: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT;
    case Part::TopRight: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT;
    case Part::BottomLeft: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT;
    case Part::BottomRight: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT;
    // HitTest names border parts only for a resizable window, so its answers for a fixed one end
    // here.
    default: return XDG_TOPLEVEL_RESIZE_EDGE_NONE;
  }
}

}  // namespace platform
