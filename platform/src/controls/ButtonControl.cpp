/*
 * Turns mouse, keyboard and button messages into a pressed look, a check mark and BN_CLICKED for
 * the parent. Handle gives paint messages to Paint and passes others to their handlers, which
 * change a few flags and invalidate the window; Paint later draws from those flags. A mouse press
 * lives in tracking_, a space bar press in spaceDown_, and both show through SetPressed. A
 * completed click ends in NotifyClicked, which the handlers call last because the parent may
 * destroy the button while it answers.
 */
#include "controls/ButtonControl.h"

#include <algorithm>
#include <string>

#include "platform/CommCtrl.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "base/RectMath.h"
#include "controls/SystemClasses.h"
#include "gdi/Theme.h"

namespace platform {

LRESULT ButtonControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto painted = AnswerPaintMessage(hwnd_, msg, wParam, PrintClient::kDraw, [this](HDC dc) { Paint(dc); })) {
    return *painted;
  }
  switch (msg) {
    case WM_MOUSEMOVE: return OnMouseMove(lParam);
    case WM_MOUSELEAVE: return OnMouseLeave();
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second press of a fast pair arrives as a double-click. It
    // has to start a press too, or fast clicking would lose every other click.
    case WM_LBUTTONDBLCLK: return OnLButtonDown();
    case WM_LBUTTONUP: return OnLButtonUp(lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged(lParam);
    case WM_KEYDOWN: return OnKeyDown(wParam, lParam);
    case WM_KEYUP: return OnKeyUp(wParam, lParam);
    case WM_GETDLGCODE:
      if (IsCheckBox()) return DLGC_BUTTON;
      // A dialog reads these codes to find its default button and to move the default look as the
      // focus moves.
      return DLGC_BUTTON | (IsDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS: return OnSetFocus();
    case WM_KILLFOCUS: return OnKillFocus();
    case WM_UPDATEUISTATE: return OnUpdateUiState(wParam);
    case WM_ENABLE: return OnEnable(wParam);
    case WM_SETFONT: return OnSetFont(wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(font_));
    case WM_SETTEXT: return OnSetText(lParam);
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE: return OnThemeChanged();
    case BM_CLICK: return OnClick();
    case BM_GETSTATE: return (pressed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0) | (hot_ ? BST_HOT : 0);
    case BM_SETSTATE: return OnSetState(wParam);
    case BM_SETSTYLE: return OnSetStyle(wParam, lParam);
    case BM_GETCHECK: return IsCheckBox() && checked_ ? BST_CHECKED : BST_UNCHECKED;  // push buttons have none
    case BM_SETCHECK: return OnSetCheck(wParam);
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

// While the button is held, capture keeps the moves coming from outside as well: dragging out
// lifts the button and dragging back in pushes it again, without ending the press.
LRESULT ButtonControl::OnMouseMove(LPARAM lParam) {
  const bool inside = Inside(PointFromParam(lParam));
  if (inside != hot_) {
    // A TME_LEAVE request is spent once WM_MOUSELEAVE has come, so it is made anew at each entry.
    if (inside) {
      TRACKMOUSEEVENT track;
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = hwnd_;
      TrackMouseEvent(&track);
    }
    hot_ = inside;
    Repaint();
  }
  if (tracking_) SetPressed(inside);
  return 0;
}

LRESULT ButtonControl::OnMouseLeave() {
  // A drag out of the button has already cleared hot_ through OnMouseMove; there is nothing left
  // to repaint then.
  if (!hot_) return 0;
  hot_ = false;
  Repaint();
  return 0;
}

LRESULT ButtonControl::OnLButtonDown() {
  if (GetFocus() != hwnd_) {
    SetFocus(hwnd_);
    // SetFocus runs focus handlers, and one of them may destroy this window.
    if (!Alive()) return 0;
  }
  SetCapture(hwnd_);
  tracking_ = true;
  SetPressed(true);
  return 0;
}

LRESULT ButtonControl::OnLButtonUp(LPARAM lParam) {
  if (!tracking_) return 0;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here: OnCaptureChanged then
  // finds no press to cancel.
  tracking_ = false;
  // The place of the release decides: a press that ends outside the client area is dropped without
  // a click.
  const bool click = Inside(PointFromParam(lParam));
  SetPressed(false);
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (click && Alive()) NotifyClicked();
  return 0;
}

LRESULT ButtonControl::OnCaptureChanged(LPARAM lParam) {
  // lParam names the window that takes the capture. If another takes it, the press ends without a
  // click, since the button-up will go elsewhere.
  if (tracking_ && reinterpret_cast<HWND>(lParam) != hwnd_) {
    tracking_ = false;
    SetPressed(false);
  }
  return 0;
}

LRESULT ButtonControl::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_SPACE) {
    // Auto-repeat sends further key-downs while the bar is held, and a mouse press may be under
    // way; neither starts a second press.
    if (!spaceDown_ && !tracking_) {
      spaceDown_ = true;
      SetPressed(true);
    }
    return 0;
  }
  // Enter clicks at once on key-down, with no pressed look. Check boxes leave the key to the
  // default handling.
  if (wParam == VK_RETURN && !IsCheckBox()) {
    NotifyClicked();
    return 0;
  }
  return DefWindowProcW(hwnd_, WM_KEYDOWN, wParam, lParam);
}

LRESULT ButtonControl::OnKeyUp(WPARAM wParam, LPARAM lParam) {
  // The release counts only if its key-down came here. A bar pressed in another control, or a
  // press cancelled by a loss of focus, gives no click.
  if (wParam != VK_SPACE || !spaceDown_) return DefWindowProcW(hwnd_, WM_KEYUP, wParam, lParam);
  spaceDown_ = false;
  SetPressed(false);
  NotifyClicked();
  return 0;
}

LRESULT ButtonControl::OnSetFocus() {
  focused_ = true;
  Repaint();
  return 0;
}

LRESULT ButtonControl::OnKillFocus() {
  focused_ = false;
  CancelPress();
  Repaint();
  return 0;
}

LRESULT ButtonControl::OnUpdateUiState(WPARAM wParam) {
  // DefWindowProcW changes the cue state, so it is read before and after, and a repaint follows
  // only if the focus rectangle appears or goes.
  const bool before = ShowsFocusCue();
  DefWindowProcW(hwnd_, WM_UPDATEUISTATE, wParam, 0);
  if (focused_ && ShowsFocusCue() != before) Repaint();
  return 0;
}

bool ButtonControl::ShowsFocusCue() const { return !(SendMessageW(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS); }

LRESULT ButtonControl::OnEnable(WPARAM wParam) {
  // A press under way must not end in a click on a disabled button, and the hot look would
  // otherwise stay behind.
  if (!wParam) {
    CancelPress();
    hot_ = false;
  }
  Repaint();
  return 0;
}

LRESULT ButtonControl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  font_ = reinterpret_cast<HFONT>(wParam);
  if (LOWORD(static_cast<ULONG_PTR>(lParam))) Repaint();
  return 0;
}

LRESULT ButtonControl::OnSetText(LPARAM lParam) {
  const LRESULT result = DefWindowProcW(hwnd_, WM_SETTEXT, 0, lParam);
  Repaint();
  return result;
}

LRESULT ButtonControl::OnThemeChanged() {
  // Paint asks Theme::AppThemed anew each time, so no theme data has to be refreshed here.
  Repaint();
  return 0;
}

LRESULT ButtonControl::OnClick() {
  if (IsWindowEnabled(hwnd_)) NotifyClicked();
  return 0;
}

LRESULT ButtonControl::OnSetState(WPARAM wParam) {
  SetPressed(wParam != 0);
  return 0;
}

LRESULT ButtonControl::OnSetStyle(WPARAM wParam, LPARAM lParam) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE));
  // The low four bits hold the button type, the rest are other window styles. BS_PUSHBUTTON (0) on
  // 0x50010001 gives 0x50010000: the default button becomes a plain one and keeps its other bits.
  style = (style & ~0xFu) | (static_cast<DWORD>(wParam) & 0xFu);
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(style));
  if (LOWORD(static_cast<ULONG_PTR>(lParam))) Repaint();
  return 0;
}

LRESULT ButtonControl::OnSetCheck(WPARAM wParam) {
  // Any value but BST_CHECKED, BST_INDETERMINATE included, counts as unchecked. Setting the
  // present state again causes neither a repaint nor an event.
  const bool checked = wParam == static_cast<WPARAM>(BST_CHECKED);
  if (!IsCheckBox() || checked == checked_) return 0;
  checked_ = checked;
  Repaint();
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  return 0;
}

void ButtonControl::PaintCheckBox(HDC dc, const RECT& client) {
  const bool themed = Theme::AppThemed();
  Theme::CheckBoxState state;
  state.hot = hot_;
  state.pressed = pressed_;
  state.checked = checked_;
  state.disabled = !IsWindowEnabled(hwnd_);
  // The parent's background, as for a static text: the box stands on what is behind it.
  HBRUSH background = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(hwnd_), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
  // The parent has just run code of its own for WM_CTLCOLORBTN and may have destroyed the button.
  if (!Alive()) return;
  if (background) FillRect(dc, &client, background);
  else FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // Centres the box vertically: a 13-pixel box in a 20-pixel client area gets (20 - 13) / 2 = 3
  // pixels above it.
  const int top = client.top + (client.bottom - client.top - Theme::kCheckBoxSize) / 2;
  Theme::DrawCheckBox(dc, POINT{client.left, top}, state, themed);

  const std::wstring text = WindowText(hwnd_);
  RECT textRect{client.left + Theme::kCheckBoxSize + 4, client.top, client.right, client.bottom};
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(font_));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, state.disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
  constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, kFormat);
  // DT_CALCRECT draws nothing and overwrites its rectangle with the text's extent, so it works on
  // a copy. It must come before RestoreDC, while the control's font is still selected.
  RECT measured = textRect;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, kFormat | DT_CALCRECT);
  RestoreDC(dc, saved);
  if (focused_ && ShowsFocusCue() && !text.empty()) {
    const int height = measured.bottom - measured.top;
    const int y = client.top + (client.bottom - client.top - height) / 2;
    // The rectangle hugs the text with a pixel around it and is cut at the client's right edge
    // when the text is longer than the control.
    RECT focus{textRect.left - 1, y - 1, std::min(measured.right + 1, client.right), y + height + 1};
    if (focus.right > focus.left && focus.bottom > focus.top) DrawFocusRect(dc, &focus);
  }
}

bool ButtonControl::IsCheckBox() const {
  const DWORD type = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)) & 0xFu;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

void ButtonControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  if (IsCheckBox()) return PaintCheckBox(dc, client);
  Theme::PushButtonState state;
  state.hot = hot_;
  state.pressed = pressed_;
  state.focused = focused_;
  state.isDefault = IsDefault();
  state.disabled = !IsWindowEnabled(hwnd_);
  bool themed = Theme::AppThemed();
  RECT textRect = Theme::DrawPushButtonFace(dc, client, state, themed);

  const std::wstring text = WindowText(hwnd_);

  int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(font_));
  SetBkMode(dc, TRANSPARENT);
  constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // The classic disabled look is text engraved in the face: a highlight copy one pixel down and
  // right, then the shadow-coloured text over it.
  if (state.disabled && !themed) {
    RECT emboss = Offset(textRect, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &emboss, kFormat);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(dc, Theme::PushButtonTextColor(state, themed));
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, kFormat);
  RestoreDC(dc, saved);

  if (focused_ && ShowsFocusCue()) {
    RECT focus = {client.left + 3, client.top + 3, client.right - 3, client.bottom - 3};
    if (!themed) focus = {client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
    // A button too small for the inset has no room for a cue: at 6 pixels wide, an inset of 3
    // leaves left and right equal.
    if (focus.right > focus.left && focus.bottom > focus.top) DrawFocusRect(dc, &focus);
  }
}

// Ends a mouse or space bar press without a click. tracking_ falls before the capture is released,
// for the same reason as in OnLButtonUp.
void ButtonControl::CancelPress() {
  spaceDown_ = false;
  if (tracking_) {
    tracking_ = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
  }
  SetPressed(false);
}

void ButtonControl::SetPressed(bool pressed) {
  // Callers may repeat the present state freely: the repaint and the accessibility event come once
  // per change.
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  Repaint();
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void ButtonControl::NotifyClicked() {
  // The check turns over before the parent hears of the click, so a BM_GETCHECK in its BN_CLICKED
  // handler sees the new state. A plain BS_CHECKBOX is left for the parent to change.
  if ((static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)) & 0xFu) == BS_AUTOCHECKBOX)
    OnSetCheck(checked_ ? BST_UNCHECKED : BST_CHECKED);
  NotifyParentCommand(BN_CLICKED);
}

bool ButtonControl::IsDefault() const {
  return (static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)) & 0xFu) == BS_DEFPUSHBUTTON;
}

bool ButtonControl::Inside(POINT pt) const {
  RECT client;
  GetClientRect(hwnd_, &client);
  return Contains(client, pt);
}

// No erase is asked for, because Paint covers the whole client area; erasing first would flicker.
void ButtonControl::Repaint() { InvalidateRect(hwnd_, nullptr, FALSE); }

void RegisterButtonClass() {
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = &ControlWindowProc<ButtonControl>;
  // Room for slot 0, where ControlWindowProc keeps the pointer to the ButtonControl.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_BUTTONW;
  RegisterClassW(&wc);
}

}  // namespace platform
