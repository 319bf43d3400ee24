#include <algorithm>
#include <cstring>

#include "platform/TextConv.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "gdi/IconPixels.h"
#include "wm/NonClient.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

namespace {

using platform::Window;
using platform::Wm;

void SetText(HWND hwnd, LPCWSTR text) {
  Window* w = Wm().Find(hwnd);
  if (!w) return;
  std::string changed = text ? platform::WideToUtf8(text) : std::string();
  if (changed == w->text) return;
  w->text = std::move(changed);
  if (w->surfaceCreated) Wm().Display().SetTitle(hwnd, w->text);
  Wm().NotifyEvent(EVENT_OBJECT_NAMECHANGE, hwnd);
}

LRESULT CopyText(const Window& w, WPARAM size, LPARAM buffer) {
  if (!buffer || size == 0) return 0;
  const std::wstring text = platform::Utf8ToWide(w.text);
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  std::copy_n(text.data(), n, out);
  out[n] = L'\0';
  return static_cast<LRESULT>(n);
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
  Window* w = Wm().Find(hwnd);
  if (!w || !w->windowClass->background) return 0;
  RECT rc{};
  GetClipBox(dc, &rc);
  FillRect(dc, &rc, w->windowClass->background);
  return 1;
}

void FocusOnActivation(HWND hwnd) {
  platform::WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return;
  HWND target = w->lastFocus;
  if (!target || !wm.FindLive(target) || !wm.IsDescendant(hwnd, target) || !wm.IsVisible(target) ||
      !wm.IsEnabledChain(target))
    target = hwnd;
  SetFocus(target);
}

LRESULT IconMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Wm().Find(hwnd);
  if (!w) return 0;
  HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
  const HICON old = slot;
  if (msg == WM_SETICON) {
    slot = reinterpret_cast<HICON>(lParam);
    if (w->surfaceCreated && slot) {
      platform::IconPixels pixels(slot);
      if (pixels.Image().argb) Wm().Display().SetIcon(hwnd, pixels.Image());
    }
  }
  return reinterpret_cast<LRESULT>(old);
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  platform::WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return 0;
  const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs && cs->lpszName) SetText(hwnd, cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE:
      return platform::NonClient::CalcSize(hwnd, wParam, lParam);
    case WM_NCHITTEST:
      return platform::NonClient::HitTest(hwnd, screen);
    case WM_NCPAINT:
      platform::NonClient::Paint(hwnd);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wParam == static_cast<WPARAM>(HTVSCROLL)) wm.Scroll().Begin(hwnd, SB_VERT, screen);
      if (wParam == static_cast<WPARAM>(HTHSCROLL)) wm.Scroll().Begin(hwnd, SB_HORZ, screen);
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT:
      SetText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return CopyText(*w, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(platform::Utf8ToWide(w->text).size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) wm.Send(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29))) wm.Send(wm.Root(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      if (w->IsChild()) return wm.Send(w->parent, msg, wParam, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->IsChild()) {
        const LRESULT r = wm.Send(w->parent, msg, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (w->IsChild() && wm.Send(w->parent, msg, wParam, lParam)) return TRUE;
      if (LOWORD(static_cast<ULONG_PTR>(lParam)) == HTCLIENT && w->windowClass->cursor) SetCursor(w->windowClass->cursor);
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FocusOnActivation(hwnd);
      return 0;
    case WM_SETREDRAW:
      w->redrawOff = wParam == FALSE;
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      const RECT c = w->client;
      if (!(pos->flags & SWP_NOCLIENTSIZE))
        wm.Send(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(platform::Width(c)), static_cast<WORD>(platform::Height(c))));
      if (!(pos->flags & SWP_NOCLIENTMOVE) && wm.Find(hwnd))
        wm.Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.left), static_cast<WORD>(c.top)));
      return 0;
    }
    case WM_SETICON:
    case WM_GETICON:
      return IconMessage(hwnd, msg, wParam, lParam);
    case WM_CANCELMODE:
      if (wm.Scroll().Target() == hwnd) wm.Scroll().Cancel();
      if (wm.Focus().Capture() == hwnd) wm.Focus().ReleaseCapture();
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      const int index = msg == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE;
      SetTextColor(dc, GetSysColor(msg == WM_CTLCOLOREDIT ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(index));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(index));
    }
    case WM_GETDLGCODE:
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE && proc) {
    Window* w = Wm().Find(hwnd);
    if (w && !w->realClass) w->realClass = Wm().GlobalClassOf(proc);
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
