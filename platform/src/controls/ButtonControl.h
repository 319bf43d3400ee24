#pragma once
// The "Button" window class: push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON).

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"

namespace platform {

class ButtonControl {
 public:
  explicit ButtonControl(HWND hwnd) : hwnd_(hwnd) {}

 private:
  friend LRESULT ControlWindowProc<ButtonControl>(HWND, UINT, WPARAM, LPARAM);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  void OnMouseMove(POINT pt);
  void OnButtonDown();
  void OnButtonUp(POINT pt);
  void CancelPress();
  void SetPressed(bool pressed);
  // Sends BN_CLICKED; the parent may destroy this button on the way, so nothing may
  // touch the object after it.
  void NotifyClicked();
  bool IsDefault() const;
  bool Inside(POINT pt) const;
  void Repaint();

  HWND hwnd_;
  HFONT font_ = nullptr;
  bool hot_ = false;
  bool pressed_ = false;      // drawn pushed in
  bool tracking_ = false;     // left button went down inside and capture is ours
  bool spaceDown_ = false;
  bool focused_ = false;
};

}  // namespace platform
