// The cursors, the bell and the desktop's timing settings of WinUser.h.  A cursor handle
// is a token for one of the desktop's pointer shapes: the presenter draws it from the
// desktop's cursor theme.

#include <iterator>

#include "platform/Presenter.h"
#include "platform/WinUser.h"
#include "wm/WindowManager.h"

namespace {

struct SystemCursor {
  LPCWSTR id;
  platform::PointerShape shape;
};

using platform::PointerShape;
const SystemCursor kCursors[] = {
    {IDC_ARROW, PointerShape::Arrow},
    {IDC_IBEAM, PointerShape::IBeam},
    {IDC_WAIT, PointerShape::Wait},
    {IDC_CROSS, PointerShape::Cross},
    {IDC_UPARROW, PointerShape::UpArrow},
    {IDC_SIZENWSE, PointerShape::SizeNWSE},
    {IDC_SIZENESW, PointerShape::SizeNESW},
    {IDC_SIZEWE, PointerShape::SizeWE},
    {IDC_SIZENS, PointerShape::SizeNS},
    {IDC_SIZEALL, PointerShape::SizeAll},
    {IDC_NO, PointerShape::No},
    {IDC_HAND, PointerShape::Hand},
    {IDC_APPSTARTING, PointerShape::AppStarting},
    {IDC_HELP, PointerShape::Help},
};

PointerShape ShapeOf(HCURSOR cursor) {
  if (!cursor) return PointerShape::Hidden;
  for (const SystemCursor& c : kCursors)
    if (reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&c)) == cursor) return c.shape;
  return PointerShape::Arrow;
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance) return nullptr;
  for (const SystemCursor& c : kCursors)
    if (c.id == name) return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&c));
  return nullptr;
}

namespace {
HCURSOR g_cursor = LoadCursorW(nullptr, IDC_ARROW);  // as the desktop starts
}  // namespace

// The shape goes to the surface the pointer is over; the next surface it enters hears
// WM_SETCURSOR and gets its own.
HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR old = g_cursor;
  g_cursor = cursor;
  platform::WindowManager& wm = platform::Wm();
  if (const HWND top = wm.Input().PointerSurface(); top && wm.FindLive(top))
    platform::CurrentPresenter().SetPointerShape(top, ShapeOf(cursor));
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

void MessageBeep(UINT) { platform::CurrentPresenter().Bell(); }

UINT GetDoubleClickTime() { return platform::CurrentPresenter().Settings().doubleClickMs; }

UINT GetCaretBlinkTime() {
  const platform::DesktopSettings settings = platform::CurrentPresenter().Settings();
  return settings.caretBlinks ? settings.caretBlinkMs : INFINITE;
}
