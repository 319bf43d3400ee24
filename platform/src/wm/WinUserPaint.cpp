// The painting functions of WinUser.h.

#include "platform/WinUser.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

using platform::Window;
using platform::Wm;

namespace {

// `rect` is in the client coordinates of `hwnd`, and null stands for all of it. A child that the
// rectangle touches is invalidated whole, and so is everything below it, because the recursion
// passes null.
void InvalidateChildren(HWND hwnd, const RECT* rect, bool erase, bool frame) {
  platform::WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return;
  const POINT o = wm.ClientOrigin(hwnd);
  for (HWND c : w->children) {
    if (rect) {
      // With a client origin of (100, 50), the rectangle {0, 0, 10, 10} becomes {100, 50, 110, 60}
      // on the screen.
      const RECT screen = platform::Offset(*rect, o.x, o.y);
      const RECT child = wm.ScreenRect(c);
      if (platform::IsEmpty(platform::Intersect(screen, child))) continue;
    }
    wm.Paint().Invalidate(c, nullptr, erase);
    if (frame) wm.Paint().InvalidateFrame(c);
    InvalidateChildren(c, nullptr, erase, frame);
  }
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  platform::WindowManager& wm = Wm();
  if (!hwnd) {
    // Without a window, `rect` and `erase` play no part: each top-level tree is invalidated whole.
    for (HWND top : wm.TopLevels()) wm.Paint().InvalidateTree(top);
    return TRUE;
  }
  if (!wm.Find(hwnd)) return FALSE;
  wm.Paint().Invalidate(hwnd, rect, erase != FALSE);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  platform::WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return FALSE;
  wm.Paint().PaintTree(hwnd);
  // Painting runs handlers that may destroy the window, hence the second lookup before presenting.
  if ((w = wm.Find(hwnd)) && !w->IsChild()) wm.Paint().Present(hwnd);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags) {
  platform::WindowManager& wm = Wm();
  if (!hwnd) {
    for (HWND top : wm.TopLevels()) RedrawWindow(top, rect, nullptr, flags);
    return TRUE;
  }
  if (!wm.Find(hwnd)) return FALSE;
  const bool erase = (flags & RDW_ERASE) != 0;
  if (flags & RDW_INVALIDATE) {
    wm.Paint().Invalidate(hwnd, rect, erase);
    if (flags & RDW_FRAME) wm.Paint().InvalidateFrame(hwnd);
    if (flags & RDW_ALLCHILDREN) InvalidateChildren(hwnd, rect, erase, (flags & RDW_FRAME) != 0);
  }
  // This comes after the invalidation so that the areas just marked are painted within the same
  // call.
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Window* w = Wm().Find(hwnd);
  if (!w) return FALSE;
  // The bounds can cover more than the update set itself. A null `rect` just asks whether anything
  // is pending.
  if (rect) *rect = w->update.Bounds();
  return w->update.Empty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) { return Wm().Paint().BeginPaint(hwnd, ps); }

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { return Wm().Paint().EndPaint(hwnd, ps) ? TRUE : FALSE; }

HDC GetDC(HWND hwnd) { return Wm().Paint().GetDC(hwnd, false); }

int ReleaseDC(HWND hwnd, HDC dc) { return Wm().Paint().ReleaseDC(hwnd, dc); }
