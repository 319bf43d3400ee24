#pragma once
// The "Button" window class: push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON).

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"

namespace platform {

class ButtonControl : public ControlWindow {
 public:
  explicit ButtonControl(HWND hwnd) : ControlWindow(hwnd) {}

 private:
  friend LRESULT ControlWindowProc<ButtonControl>(HWND, UINT, WPARAM, LPARAM);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  void OnMouseMove(POINT pt);
  void OnButtonDown();
  void OnButtonUp(POINT pt);
  void CancelPress();
  void SetPressed(bool pressed);
  void NotifyClicked();
  bool IsDefault() const;
  bool Inside(POINT pt) const;
  void Repaint();

  HFONT font_ = nullptr;
  bool hot_ = false;
  bool pressed_ = false;      // drawn pushed in
  bool tracking_ = false;     // left button went down inside and capture is ours
  bool spaceDown_ = false;
  bool focused_ = false;
};

}  // namespace platform
