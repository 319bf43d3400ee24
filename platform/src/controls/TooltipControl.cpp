/*
 * Runs a tooltip window from its messages: tracking messages set a position and turn the tip on or
 * off, Layout sizes the window to its text and places it, and Paint draws fill, frame and text.
 * While tracking_ is set, a new font, text or position lays the tip out again at once; otherwise
 * the value is just stored and Show picks it up later. Hide clears tracking_, so a popped tip
 * needs a fresh TTM_TRACKACTIVATE to return.
 */
#include "controls/TooltipControl.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/CommCtrl.h"
#include "platform/TextConv.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "gdi/DeviceContext.h"
#include "controls/SystemClasses.h"
#include "gdi/Theme.h"

namespace platform {

LRESULT TooltipControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto painted = AnswerPaintMessage(hwnd_, msg, wParam, PrintClient::kPassOn, [this](HDC dc) { Paint(dc); })) {
    return *painted;
  }
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETFONT: return OnSetFont(wParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(font_));
    case WM_SETTEXT: return OnSetText(lParam);
    case TTM_ACTIVATE: return OnActivate(wParam);
    case TTM_TRACKPOSITION: return OnTrackPosition(lParam);
    case TTM_TRACKACTIVATE: return OnTrackActivate(wParam);
    case TTM_POP: return OnPop();
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE: return OnThemeChanged();
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

LRESULT TooltipControl::OnSetFont(WPARAM wParam) {
  font_ = reinterpret_cast<HFONT>(wParam);
  if (tracking_) Layout();
  return 0;
}

LRESULT TooltipControl::OnSetText(LPARAM lParam) {
  // The default procedure stores the text first, because Layout and Paint read it back from the
  // window.
  const LRESULT result = DefWindowProcW(hwnd_, WM_SETTEXT, 0, lParam);
  if (tracking_) Layout();
  InvalidateRect(hwnd_, nullptr, FALSE);
  return result;
}

LRESULT TooltipControl::OnActivate(WPARAM wParam) {
  enabled_ = wParam != 0;
  // Enabling shows nothing by itself; disabling also ends tracking, and later track requests hide
  // the tip until it is enabled again.
  if (!enabled_) Hide();
  return 0;
}

LRESULT TooltipControl::OnTrackPosition(LPARAM lParam) {
  position_ = PointFromParam(lParam);
  if (tracking_) Layout();
  return 0;
}

LRESULT TooltipControl::OnTrackActivate(WPARAM wParam) {
  if (wParam && enabled_) {
    tracking_ = true;
    Show();
  } else {
    Hide();
  }
  return 0;
}

LRESULT TooltipControl::OnPop() {
  Hide();
  return 0;
}

LRESULT TooltipControl::OnThemeChanged() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

void TooltipControl::Paint(HDC hdc) {
  DeviceContext* dc = DeviceContext::FromHandle(hdc);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  bool themed = Theme::AppThemed();
  dc->Fill(client, themed ? Theme::kTooltipBackground : GetSysColor(COLOR_INFOBK));
  dc->Frame(client, themed ? Theme::kTooltipFrame : GetSysColor(COLOR_INFOTEXT));
  int saved = dc->Save();
  dc->Select(ControlFont(font_));
  dc->bkMode = TRANSPARENT;
  dc->textColor = themed ? Theme::kTooltipText : GetSysColor(COLOR_INFOTEXT);
  dc->TextOutUtf8(1 + kPadding, 1 + kPadding, WideToUtf8(WindowText(hwnd_)));
  dc->Restore(saved);
}

void TooltipControl::Show() {
  // Size and place are settled before the window appears, so it does not flash up with its old
  // bounds.
  Layout();
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void TooltipControl::Hide() {
  tracking_ = false;
  ShowWindow(hwnd_, SW_HIDE);
}

void TooltipControl::Layout() {
  auto dc = DeviceContext::Measuring();
  dc->Select(ControlFont(font_));
  std::string text = WideToUtf8(WindowText(hwnd_));
  // Empty text is measured as a space to get a line's height, then its width is dropped, leaving a
  // box 2 * (1 + 3) = 8 pixels wide.
  SIZE extent = dc->MeasureUtf8(text.empty() ? std::string_view(" ") : std::string_view(text));
  if (text.empty()) extent.cx = 0;
  int width = static_cast<int>(extent.cx) + 2 * (1 + kPadding);
  int height = static_cast<int>(extent.cy) + 2 * (1 + kPadding);
  // Kept on the screen, as a tip half off the edge helps nobody.
  int screenW = GetSystemMetrics(SM_CXSCREEN);
  int screenH = GetSystemMetrics(SM_CYSCREEN);
  // On a screen 1920 wide, a tip 200 wide asked for at x 1800 moves to 1720. The max comes last,
  // so a tip wider than the screen starts at 0 and loses its right end, not the start of its text.
  int x = std::max(0, std::min<int>(position_.x, screenW - width));
  int y = std::max(0, std::min<int>(position_.y, screenH - height));
  SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

void RegisterTooltipClass() {
  WNDCLASSW wc;
  wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &ControlWindowProc<TooltipControl>;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = TOOLTIPS_CLASSW;
  RegisterClassW(&wc);
}

}  // namespace platform
