#pragma once
// The "Button" window class: push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON) and check
// boxes (BS_CHECKBOX, and BS_AUTOCHECKBOX, which turns its check over on each click).

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"

namespace platform {

class ButtonControl : public ControlWindow {
 public:
  explicit ButtonControl(HWND hwnd) : ControlWindow(hwnd) {}

 private:
  friend LRESULT ControlWindowProc<ButtonControl>(HWND, UINT, WPARAM, LPARAM);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseMove(LPARAM lParam);
  LRESULT OnMouseLeave();
  LRESULT OnLButtonDown();
  LRESULT OnLButtonUp(LPARAM lParam);
  LRESULT OnCaptureChanged(LPARAM lParam);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFocus();
  LRESULT OnKillFocus();
  LRESULT OnUpdateUiState(WPARAM wParam);
  LRESULT OnEnable(WPARAM wParam);
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetText(LPARAM lParam);
  LRESULT OnThemeChanged();
  LRESULT OnClick();
  LRESULT OnSetState(WPARAM wParam);
  LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetCheck(WPARAM wParam);

  void Paint(HDC dc);
  void PaintCheckBox(HDC dc, const RECT& client);
  bool IsCheckBox() const;
  // The dotted focus rectangle shows only while the window's cues are not hidden.
  bool ShowsFocusCue() const;
  void CancelPress();
  void SetPressed(bool pressed);
  void NotifyClicked();
  bool IsDefault() const;
  bool Inside(POINT pt) const;
  void Repaint();

  HFONT font_ = nullptr;
  bool hot_ = false;
  bool pressed_ = false;   // drawn pushed in
  bool tracking_ = false;  // left button went down inside and capture is ours
  bool spaceDown_ = false;
  bool focused_ = false;
  bool checked_ = false;
};

}  // namespace platform
