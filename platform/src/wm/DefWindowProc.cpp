/*
 * Gives the default answers to messages that a window procedure does not handle itself:
 * DefWindowProcW looks the window up and passes the message to a small handler. Several handlers
 * answer by sending a further message, so that a program can step in at each stage: Alt+F4 becomes
 * WM_SYSCOMMAND, that WM_CLOSE, and that DestroyWindow. Wheel turns, context menus, cursor and
 * activation questions and cue changes climb from a child to its parent. Text, icons, cues and the
 * redraw flag are kept in Window; scrolling, focus and capture belong to the window manager's
 * helpers.
 */
#include <cstring>
#include <vector>

#include "platform/TextConv.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "gdi/IconPixels.h"
#include "wm/NonClient.h"
#include "base/RectMath.h"
#include "base/TextBuffer.h"
#include "wm/WindowManager.h"

namespace {

using platform::Window;
using platform::Wm;

// Null text counts as empty. The text is kept as UTF-8 and compared first, so setting the same
// text again neither touches the title nor raises a name change.
void SetText(HWND hwnd, LPCWSTR text) {
  Window* w = Wm().Find(hwnd);
  if (!w) return;
  std::string changed = text ? platform::WideToUtf8(text) : std::string();
  if (changed == w->text) return;
  w->text = std::move(changed);
  // Before the surface exists there is no title to set; the text just waits in the window.
  if (w->surfaceCreated) Wm().Display().SetTitle(hwnd, w->text);
  Wm().NotifyEvent(EVENT_OBJECT_NAMECHANGE, hwnd);
}

POINT ScreenPoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LRESULT OnNcCreate(HWND hwnd, LPARAM lParam) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  if (cs && cs->lpszName) SetText(hwnd, cs->lpszName);
  return TRUE;
}

LRESULT OnNcPaint(HWND hwnd) {
  platform::NonClient::Paint(hwnd);
  return 0;
}

// A press on a scroll bar tracks it until the button comes up.
LRESULT OnNcLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // For non-client presses wParam holds the hit code, so a press on any other part of the frame
  // starts nothing here.
  if (wParam == static_cast<WPARAM>(HTVSCROLL)) Wm().Scroll().Begin(hwnd, SB_VERT, ScreenPoint(lParam));
  if (wParam == static_cast<WPARAM>(HTHSCROLL)) Wm().Scroll().Begin(hwnd, SB_HORZ, ScreenPoint(lParam));
  return 0;
}

LRESULT OnEraseBkgnd(const Window& w, WPARAM wParam) {
  // Without a class brush the answer 0 says that the background was not erased.
  if (!w.windowClass->background) return 0;
  const auto dc = reinterpret_cast<HDC>(wParam);
  RECT rc{};
  // Only the clip box is filled, the part that this DC can draw on.
  GetClipBox(dc, &rc);
  FillRect(dc, &rc, w.windowClass->background);
  return 1;
}

LRESULT OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  // The pair draws nothing but is still needed: under Win32 rules BeginPaint validates the update
  // region, which would otherwise go on asking for WM_PAINT.
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnSetText(HWND hwnd, LPARAM lParam) {
  SetText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
  return TRUE;
}

LRESULT OnGetText(const Window& w, WPARAM size, LPARAM buffer) {
  // `size` counts characters, not bytes.
  if (!buffer || size == 0) return 0;
  const std::wstring text = platform::Utf8ToWide(w.text);
  return static_cast<LRESULT>(platform::CopyToBuffer(text, reinterpret_cast<wchar_t*>(buffer), size));
}

// Counted in wide characters rather than stored bytes: "é" takes two bytes in w.text but counts as
// one here. The terminating NUL is not included.
LRESULT OnGetTextLength(const Window& w) { return static_cast<LRESULT>(platform::Utf8ToWide(w.text).size()); }

LRESULT OnClose(HWND hwnd) {
  DestroyWindow(hwnd);
  return 0;
}

LRESULT OnSysCommand(HWND hwnd, WPARAM wParam) {
  // The low four bits of a system command are not part of it, so 0xF063 is SC_CLOSE (0xF060) as
  // well.
  if ((wParam & 0xFFF0) == SC_CLOSE) Wm().Send(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

// The context menu asked for from the keyboard: its place is the window's to choose.
constexpr LPARAM kFromKeyboard = -1;

LRESULT OnSysKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // GetKeyState is negative while the key is down, so this is Shift+F10.
  if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
    Wm().Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), kFromKeyboard);
    return 0;
  }
  // Pressing Alt brings out the underlined access keys: clearing the "hide" cue shows them.
  if (wParam == VK_MENU) Wm().Send(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
  // Bit 29 says that Alt is down. The test is needed because the input router also sends plain
  // keys as system keys when no window has the focus. The close goes to the top-level window, not
  // to the child that got the key.
  if (wParam == VK_F4 && (lParam & (1 << 29))) Wm().Send(Wm().Root(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}

// A child's wheel turns go up to its parent.
LRESULT OnMouseWheel(const Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return w.IsChild() ? Wm().Send(w.parent, msg, wParam, lParam) : 0;
}

LRESULT OnMouseActivate(const Window& w, WPARAM wParam, LPARAM lParam) {
  if (w.IsChild()) {
    // A parent's answer other than 0 stands, so it can refuse the activation or swallow the press
    // for its children.
    const LRESULT r = Wm().Send(w.parent, WM_MOUSEACTIVATE, wParam, lParam);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

// The parent may set the cursor first (it answers TRUE); else the class's cursor in the
// client area (none: the shape stays as it was), a sizing arrow on a sizing border, the
// arrow anywhere else, and a press where nothing is (HTERROR) beeps.
// A parent asked on behalf of a child only passes the question up: the shape is the
// child's to give, and a press on nothing beeps once.
LRESULT OnSetCursor(const Window& w, WPARAM wParam, LPARAM lParam) {
  const HCURSOR cursor = w.windowClass->cursor;
  if (w.IsChild() && Wm().Send(w.parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  if (reinterpret_cast<HWND>(wParam) != w.handle) return FALSE;
  // The cast to short restores the sign: HTERROR is -2 and arrives as 0xFFFE.
  const auto hit = static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam)));
  const UINT mouseMsg = HIWORD(static_cast<ULONG_PTR>(lParam));
  LPCWSTR shape = IDC_ARROW;
  switch (hit) {
    case HTCLIENT:
      if (cursor) SetCursor(cursor);
      return FALSE;
    case HTERROR:
      // The non-client press of any button (the input router posts the non-client
      // messages for a hit that is not the client area).
      if (mouseMsg == WM_NCLBUTTONDOWN || mouseMsg == WM_NCLBUTTONDOWN + 3 || mouseMsg == WM_NCLBUTTONDOWN + 6)
        MessageBeep(0);
      break;
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
  }
  SetCursor(LoadCursorW(nullptr, shape));
  return FALSE;
}

// Activation gives the focus back to the child that had it last, else to the window.
LRESULT OnActivate(const Window& w, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) return 0;
  platform::WindowManager& wm = Wm();
  // The remembered handle may be out of date: the child can since have been destroyed, moved to
  // another parent, hidden or disabled, itself or through a parent. Any of these sends the focus
  // to the window itself.
  HWND target = w.lastFocus;
  if (!target || !wm.FindLive(target) || !wm.IsDescendant(w.handle, target) || !wm.IsVisible(target) ||
      !wm.IsEnabledChain(target))
    target = w.handle;
  SetFocus(target);
  return 0;
}

LRESULT OnSetRedraw(Window& w, WPARAM wParam) {
  w.redrawOff = wParam == FALSE;
  return 0;
}

LRESULT OnWindowPosChanged(const Window& w, LPARAM lParam) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (!pos) return 0;
  platform::WindowManager& wm = Wm();
  // Handle and client area are copied before anything is sent, as the WM_SIZE handler may destroy
  // the window and leave `w` dangling. For the same reason the window is looked up again before
  // WM_MOVE.
  const HWND hwnd = w.handle;
  const RECT c = w.client;
  if (!(pos->flags & SWP_NOCLIENTSIZE))
    wm.Send(hwnd, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(platform::Width(c)), static_cast<WORD>(platform::Height(c))));
  if (!(pos->flags & SWP_NOCLIENTMOVE) && wm.Find(hwnd))
    wm.Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.left), static_cast<WORD>(c.top)));
  return 0;
}

LRESULT OnIcon(Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Any value but ICON_BIG means the small icon. The slot is read before it is written, so
  // WM_SETICON answers with the icon it replaces and WM_GETICON with the current one.
  HICON& slot = wParam == ICON_BIG ? w.bigIcon : w.smallIcon;
  const HICON old = slot;
  if (msg == WM_SETICON) {
    slot = reinterpret_cast<HICON>(lParam);
    if (w.surfaceCreated && slot) {
      platform::IconPixels pixels(slot, Wm().Display().Scale());
      if (pixels.Image().argb) Wm().Display().SetIcon(w.handle, pixels.Image());
    }
  }
  return reinterpret_cast<LRESULT>(old);
}

LRESULT OnCancelMode(HWND hwnd) {
  platform::WindowManager& wm = Wm();
  // Only what this very window holds is let go; a drag or capture of another window goes on.
  if (wm.Scroll().Target() == hwnd) wm.Scroll().Cancel();
  if (wm.Focus().Capture() == hwnd) wm.Focus().ReleaseCapture();
  return 0;
}

// The cues hidden after `wParam` of WM_CHANGEUISTATE or WM_UPDATEUISTATE is applied to
// `state`.  UIS_INITIALIZE shows them after keyboard input and hides them after the mouse.
WORD AppliedUiState(WORD state, WPARAM wParam) {
  // With both cues hidden (HIDEFOCUS 1 | HIDEACCEL 2 = 3), UIS_CLEAR with UISF_HIDEACCEL leaves 1:
  // access keys show, the focus mark stays hidden. An unknown action changes nothing.
  const WORD action = LOWORD(wParam);
  const WORD cues = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
  bool hide = action == UIS_SET;
  if (action == UIS_INITIALIZE) hide = !Wm().Input().LastInputWasKeyboard();
  else if (action != UIS_SET && action != UIS_CLEAR) return state;
  return static_cast<WORD>(hide ? state | cues : state & ~cues);
}

// A child asks its parent; the top-level window, when the change is one, tells its tree.
LRESULT OnChangeUiState(HWND hwnd, const Window& w, WPARAM wParam) {
  if (w.IsChild()) return Wm().Send(w.parent, WM_CHANGEUISTATE, wParam, 0);
  // When the top-level window's state would stay the same, the tree is not walked at all.
  if (AppliedUiState(w.uiState, wParam) != w.uiState) Wm().Send(hwnd, WM_UPDATEUISTATE, wParam, 0);
  return 0;
}

LRESULT OnUpdateUiState(Window& w, WPARAM wParam) {
  w.uiState = AppliedUiState(w.uiState, wParam);
  // Goes through a copy of the list, since a child's handler may create or destroy siblings while
  // it is being told.
  for (HWND child : std::vector<HWND>(w.children)) Wm().Send(child, WM_UPDATEUISTATE, wParam, 0);
  return 0;
}

LRESULT OnCtlColor(UINT msg, WPARAM wParam) {
  const HDC dc = reinterpret_cast<HDC>(wParam);
  // The brush handed back has the same system colour as the text background, so no box shows
  // behind the text. Edit boxes take the window colours, buttons and static texts those of a
  // button face.
  const int index = msg == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(msg == WM_CTLCOLOREDIT ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(index));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(index));
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Wm().Find(hwnd);
  // A window that is already gone gets 0 for every message.
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return OnNcCreate(hwnd, lParam);
    case WM_NCCALCSIZE: return platform::NonClient::CalcSize(hwnd, wParam, lParam);
    case WM_NCHITTEST: return platform::NonClient::HitTest(hwnd, ScreenPoint(lParam));
    case WM_NCPAINT: return OnNcPaint(hwnd);
    // TRUE lets the change of activation go ahead.
    case WM_NCACTIVATE: return TRUE;
    case WM_NCMOUSEMOVE: return platform::NonClient::MouseMove(hwnd, ScreenPoint(lParam));
    case WM_NCMOUSELEAVE: return platform::NonClient::MouseLeave(hwnd);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return OnNcLButtonDown(hwnd, wParam, lParam);
    case WM_ERASEBKGND: return OnEraseBkgnd(*w, wParam);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SETTEXT: return OnSetText(hwnd, lParam);
    case WM_GETTEXT: return OnGetText(*w, wParam, lParam);
    case WM_GETTEXTLENGTH: return OnGetTextLength(*w);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, wParam);
    case WM_SYSKEYDOWN: return OnSysKeyDown(hwnd, wParam, lParam);
    case WM_KEYUP:
      if (wParam == VK_APPS) Wm().Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), kFromKeyboard);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU wants screen coordinates, the button message has client ones: with the
      // client area at (100, 50), a release at (10, 20) asks for a menu at (110, 70).
      ClientToScreen(hwnd, &p);
      Wm().Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    // Climbs from parent to parent until a window procedure handles it; at the top-level window it
    // ends with 0.
    case WM_CONTEXTMENU: return w->IsChild() ? Wm().Send(w->parent, msg, wParam, lParam) : 0;
    case WM_CHANGEUISTATE: return OnChangeUiState(hwnd, *w, wParam);
    case WM_UPDATEUISTATE: return OnUpdateUiState(*w, wParam);
    case WM_QUERYUISTATE: return w->uiState;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return OnMouseWheel(*w, msg, wParam, lParam);
    case WM_MOUSEACTIVATE: return OnMouseActivate(*w, wParam, lParam);
    case WM_SETCURSOR: return OnSetCursor(*w, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(*w, wParam);
    case WM_SETREDRAW: return OnSetRedraw(*w, wParam);
    case WM_WINDOWPOSCHANGED: return OnWindowPosChanged(*w, lParam);
    case WM_SETICON:
    case WM_GETICON: return OnIcon(*w, msg, wParam, lParam);
    case WM_CANCELMODE: return OnCancelMode(hwnd);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: return OnCtlColor(msg, wParam);
    default: return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A window procedure that builds on a stock control hands WM_NCCREATE on to that control's
  // procedure. This is the moment to note which global class the window really is; once set,
  // realClass is not replaced by a later call.
  if (msg == WM_NCCREATE && proc) {
    Window* w = Wm().Find(hwnd);
    if (w && !w->realClass) w->realClass = Wm().GlobalClassOf(proc);
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
