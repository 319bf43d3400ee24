/*
 * Measures, hit-tests and draws what surrounds a window's client area: edges, scroll bars and the
 * corner between the bars. CalcSize stores the insets and bar flags in the window's `nc`, and the
 * bar rectangles used for hit-testing, hover and drawing are derived from that record, so they
 * agree with each other until the next CalcSize. Hovering changes which scroll-bar part is hot and
 * marks the frame for repainting; the drawing itself is left to Paint. Screen points are first
 * converted to coordinates relative to the window's top-left corner.
 */
#include "wm/NonClient.h"

#include "platform/UxTheme.h"
#include "platform/WinUser.h"
#include "gdi/DeviceContext.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

namespace platform::NonClient {

namespace {

constexpr COLORREF kThemedEdge = RGB(130, 135, 144);

// The bars' thickness is what CalcSize reserved for them.
int VBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
int HBarHeight() { return GetSystemMetrics(SM_CYHSCROLL); }

// The window less its edges, with the scroll bars still inside, since the insets do not count
// them. A 100 by 50 window with insets of 2 gives 2, 2, 98, 48.
RECT Inner(const Window& w) {
  return RECT{w.nc.insets.left, w.nc.insets.top, Width(w.rect) - w.nc.insets.right,
              Height(w.rect) - w.nc.insets.bottom};
}

void HLine(DeviceContext& dc, int x0, int x1, int y, COLORREF c) {
  // `x1` is exclusive, and a run without length draws nothing, which covers frames too small for
  // their edges.
  if (x1 > x0) dc.Fill(RECT{x0, y, x1, y + 1}, c);
}

void VLine(DeviceContext& dc, int x, int y0, int y1, COLORREF c) {
  if (y1 > y0) dc.Fill(RECT{x, y0, x + 1, y1}, c);
}

// Two-colour frame: `topLeft` on the top and left edges, `bottomRight` on the others.
void Bevel(DeviceContext& dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // The first two lines stop one pixel short, so the top-right and bottom-left corners take the
  // `bottomRight` colour.
  HLine(dc, r.left, r.right - 1, r.top, topLeft);
  VLine(dc, r.left, r.top, r.bottom - 1, topLeft);
  HLine(dc, r.left, r.right, r.bottom - 1, bottomRight);
  VLine(dc, r.right - 1, r.top, r.bottom, bottomRight);
}

RECT Shrink(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

}  // namespace

LRESULT CalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Window* w = Wm().Find(hwnd);
  if (!w || !lParam) return 0;
  // In both forms the rectangle comes in as the window's and is overwritten with the client area
  // in the same coordinates; with `wParam` set it is the first of the structure's array.
  RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
  NonClientLayout nc;
  if (!w->IsChild()) {
    // A top-level window takes its insets from `frame`; the border and edge styles count for child
    // windows only.
    nc.insets = RECT{w->frame.left, w->frame.top, w->frame.right, w->frame.bottom};
  } else {
    int edge = 0;
    if (w->style & WS_BORDER) edge += GetSystemMetrics(SM_CXBORDER);
    if (w->exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
    if (w->exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
    // The widths add up: with metrics of 1 and 2, WS_BORDER and WS_EX_CLIENTEDGE together give 3
    // on each side. Paint steps inward by fixed widths of 1, 2 and 1 for the three styles, so a
    // change to either must be matched in the other.
    nc.insets = RECT{edge, edge, edge, edge};
  }
  RECT c{r->left + nc.insets.left, r->top + nc.insets.top, r->right - nc.insets.right, r->bottom - nc.insets.bottom};
  if (w->style & WS_VSCROLL) {
    nc.vscroll = true;
    c.right -= VBarWidth();
  }
  if (w->style & WS_HSCROLL) {
    nc.hscroll = true;
    c.bottom -= HBarHeight();
  }
  // A window too small for its edges and bars gets an empty client area, not an inverted one.
  // Without edges, a width of 10 less a bar of 17 would put the right side at -7; it becomes 0.
  // The bar flags stay set.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  // The old layout is kept for comparison and the new one stored before the events go out, so a
  // listener that asks for the bars sees the new state. Only a bar that appeared or vanished is
  // reported.
  const NonClientLayout old = w->nc;
  w->nc = nc;
  *r = c;
  if (old.vscroll != nc.vscroll)
    Wm().NotifyEvent(nc.vscroll ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, hwnd, OBJID_VSCROLL);
  if (old.hscroll != nc.hscroll)
    Wm().NotifyEvent(nc.hscroll ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, hwnd, OBJID_HSCROLL);
  return 0;
}

RECT BarRect(const Window& w, int bar) {
  const RECT in = Inner(w);
  RECT r{};
  if (bar == SB_VERT && w.nc.vscroll) {
    // Each bar stops short of the other when both are present. With an inner area of 100 by 80 and
    // bars of 17, the vertical one is 83, 0, 100, 63, the horizontal one 0, 63, 83, 80, and the
    // corner between them 83, 63, 100, 80.
    r = RECT{in.right - VBarWidth(), in.top, in.right, in.bottom - (w.nc.hscroll ? HBarHeight() : 0)};
  } else if (bar == SB_HORZ && w.nc.hscroll) {
    r = RECT{in.left, in.bottom - HBarHeight(), in.right - (w.nc.vscroll ? VBarWidth() : 0), in.bottom};
  } else {
    return RECT{};
  }
  // In an inner area narrower or lower than the bar, the bar is cut off at the edge instead of
  // reaching over it.
  r.left = std::max(r.left, in.left);
  r.top = std::max(r.top, in.top);
  return IsEmpty(r) ? RECT{} : r;
}

RECT CornerRect(const Window& w) {
  if (!w.nc.vscroll || !w.nc.hscroll) return RECT{};
  const RECT in = Inner(w);
  RECT r{in.right - VBarWidth(), in.bottom - HBarHeight(), in.right, in.bottom};
  r.left = std::max(r.left, in.left);
  r.top = std::max(r.top, in.top);
  return IsEmpty(r) ? RECT{} : r;
}

LRESULT HitTest(HWND hwnd, POINT screen) {
  WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return HTNOWHERE;
  const POINT o = wm.WindowOrigin(hwnd);
  const POINT p{screen.x - o.x, screen.y - o.y};
  if (!Contains(RECT{0, 0, Width(w->rect), Height(w->rect)}, p)) return HTNOWHERE;
  // `client` and `rect` share one coordinate system, so subtracting the window's corner makes the
  // client area relative to the window.
  const RECT client = Offset(w->client, -w->rect.left, -w->rect.top);
  if (Contains(client, p)) return HTCLIENT;
  if (Contains(BarRect(*w, SB_VERT), p)) return HTVSCROLL;
  if (Contains(BarRect(*w, SB_HORZ), p)) return HTHSCROLL;
  // What remains is the edges and the corner between the bars.
  return HTBORDER;
}

namespace {

// What the part under the pointer lights up: only the arrows and the thumb, of a bar
// that can scroll.
ScrollPart HotPart(const ScrollBar& bar, const RECT& rect, bool vertical, POINT p) {
  if (IsEmpty(rect) || !Contains(rect, p) || !bar.Enabled()) return ScrollPart::None;
  const int along = vertical ? p.y - rect.top : p.x - rect.left;
  const ScrollPart part = bar.HitPart(along, vertical ? Height(rect) : Width(rect));
  // The track on either side of the thumb reacts to clicks but is never shown as hot.
  return part == ScrollPart::PageUp || part == ScrollPart::PageDown ? ScrollPart::None : part;
}

void SetHot(HWND hwnd, ScrollPart vertical, ScrollPart horizontal) {
  Window* w = Wm().Find(hwnd);
  // Pointer moves come in quick succession; the frame is repainted only when a hot part changes.
  if (!w || (w->vbar.hot == vertical && w->hbar.hot == horizontal)) return;
  w->vbar.hot = vertical;
  w->hbar.hot = horizontal;
  Wm().Paint().InvalidateFrame(hwnd);
}

}  // namespace

LRESULT MouseMove(HWND hwnd, POINT screen) {
  WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return 0;
  const POINT o = wm.WindowOrigin(hwnd);
  const POINT p{screen.x - o.x, screen.y - o.y};
  SetHot(hwnd, HotPart(w->vbar, BarRect(*w, SB_VERT), true, p), HotPart(w->hbar, BarRect(*w, SB_HORZ), false, p));
  TRACKMOUSEEVENT track;
  // Asked for on each move, so that MouseLeave can clear the hot part once the pointer has left.
  track.dwFlags = TME_LEAVE | TME_NONCLIENT;
  track.hwndTrack = hwnd;
  TrackMouseEvent(&track);
  return 0;
}

LRESULT MouseLeave(HWND hwnd) {
  SetHot(hwnd, ScrollPart::None, ScrollPart::None);
  return 0;
}

void Paint(HWND hwnd) {
  WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return;
  HDC hdc = wm.Paint().GetDC(hwnd, true);
  DeviceContext* dc = DeviceContext::FromHandle(hdc);
  if (!dc) return;
  // The window is looked up afresh once the DC is held, and the DC is given back if the window is
  // gone.
  if (!(w = wm.Find(hwnd))) {
    wm.Paint().ReleaseDC(hwnd, hdc);
    return;
  }
  const RECT client = Offset(w->client, -w->rect.left, -w->rect.top);
  // With the client area clipped out, nothing drawn below can touch its pixels.
  if (!IsEmpty(client)) dc->ExcludeClip(client);
  const bool themed = IsAppThemed() != FALSE;
  RECT r{0, 0, Width(w->rect), Height(w->rect)};
  if (w->IsChild()) {
    if (w->style & WS_BORDER) {
      dc->Frame(r, GetSysColor(COLOR_WINDOWFRAME));
      // Each edge moves `r` inward for the next. With all three styles the border takes pixel 0,
      // the client edge 1 and 2, and the static edge 3.
      r = Shrink(r, 1);
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
      if (themed) {
        dc->Frame(r, kThemedEdge);
        dc->Frame(Shrink(r, 1), GetSysColor(COLOR_WINDOW));
      } else {
        Bevel(*dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        Bevel(*dc, Shrink(r, 1), GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
      }
      r = Shrink(r, 2);
    }
    if (w->exStyle & WS_EX_STATICEDGE) {
      Bevel(*dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
      r = Shrink(r, 1);
    }
  }
  const RECT v = BarRect(*w, SB_VERT);
  if (!IsEmpty(v)) w->vbar.Draw(*dc, v, true, themed, wm.Scroll().Pressed(hwnd, SB_VERT));
  const RECT h = BarRect(*w, SB_HORZ);
  if (!IsEmpty(h)) w->hbar.Draw(*dc, h, false, themed, wm.Scroll().Pressed(hwnd, SB_HORZ));
  const RECT corner = CornerRect(*w);
  if (!IsEmpty(corner)) ScrollBar::DrawCorner(*dc, corner);
  // Releasing the DC is what marks the frame's pixels for presenting.
  wm.Paint().ReleaseDC(hwnd, hdc);
}

}  // namespace platform::NonClient
