#pragma once
// The "Static" window class: a text that the person reads and does not act on (SS_LEFT,
// SS_CENTER, SS_RIGHT; words wrap at the window's width).  Its background and text colour
// come from the parent's answer to WM_CTLCOLORSTATIC.

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"

namespace platform {

class StaticControl : public ControlWindow {
 public:
  explicit StaticControl(HWND hwnd) : ControlWindow(hwnd) {}

 private:
  friend LRESULT ControlWindowProc<StaticControl>(HWND, UINT, WPARAM, LPARAM);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnSetText(LPARAM lParam);
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  void Repaint();

  HFONT font_ = nullptr;
};

}  // namespace platform
