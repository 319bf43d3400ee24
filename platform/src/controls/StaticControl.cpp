/*
 * Draws a read-only text and repaints it when its text, font, size, enabled state or colours
 * change. Messages arrive in Handle(), which offers them to the shared paint helper first and
 * passes what it does not know to DefWindowProcW. The text itself stays with the window and is
 * read back at each paint; only the font handle is kept here.
 */
#include "controls/StaticControl.h"

#include <string>

#include "platform/CommCtrl.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "controls/SystemClasses.h"

namespace platform {

LRESULT StaticControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto painted = AnswerPaintMessage(hwnd_, msg, wParam, PrintClient::kDraw, [this](HDC dc) { Paint(dc); })) {
    return *painted;
  }
  switch (msg) {
    case WM_SETTEXT: return OnSetText(lParam);
    case WM_SETFONT: return OnSetFont(wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(font_));
    case WM_ENABLE:
    case WM_SIZE:
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE: Repaint(); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

LRESULT StaticControl::OnSetText(LPARAM lParam) {
  // The new text has to be stored before the repaint and the name-change event, since both lead to
  // reading it back.
  const LRESULT result = DefWindowProcW(hwnd_, WM_SETTEXT, 0, lParam);
  Repaint();
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  return result;
}

LRESULT StaticControl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  font_ = reinterpret_cast<HFONT>(wParam);
  // The low word of lParam is the sender's redraw flag; with 0 the new font shows at the next
  // paint.
  if (LOWORD(static_cast<ULONG_PTR>(lParam))) Repaint();
  return 0;
}

void StaticControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(font_));
  // Defaults go in before the parent is asked, so that colours it sets on the DC replace them.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  HBRUSH background = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(hwnd_), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
  // The parent's handler runs arbitrary code and may have destroyed this control.
  if (!Alive()) return;
  FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));
  // Set after the parent's answer, so a disabled text is grey whatever colour the parent chose.
  if (!IsWindowEnabled(hwnd_)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE));
  UINT format = DT_WORDBREAK;
  switch (style & 0x3u) {
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: format |= DT_LEFT; break;
  }
  const std::wstring text = WindowText(hwnd_);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
  RestoreDC(dc, saved);
}

void StaticControl::Repaint() { InvalidateRect(hwnd_, nullptr, FALSE); }

void RegisterStaticClass() {
  WNDCLASSW wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = &ControlWindowProc<StaticControl>;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_STATICW;
  RegisterClassW(&wc);
}

}  // namespace platform
