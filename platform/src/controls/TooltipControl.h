#pragma once
// The "tooltips_class32" window class: a borderless top-level popup that shows its window
// text at a tracked screen position, and never takes the focus or the activation.

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"

namespace platform {

class TooltipControl : public ControlWindow {
 public:
  explicit TooltipControl(HWND hwnd) : ControlWindow(hwnd) {}

  // Space between the frame and the text, on every side.
  static constexpr int kPadding = 3;

 private:
  friend LRESULT ControlWindowProc<TooltipControl>(HWND, UINT, WPARAM, LPARAM);

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFont(WPARAM wParam);
  LRESULT OnSetText(LPARAM lParam);
  LRESULT OnActivate(WPARAM wParam);
  LRESULT OnTrackPosition(LPARAM lParam);  // screen coordinates
  LRESULT OnTrackActivate(WPARAM wParam);
  LRESULT OnPop();
  LRESULT OnThemeChanged();

  void Paint(HDC dc);
  void Show();
  void Hide();
  void Layout();

  HFONT font_ = nullptr;
  POINT position_;
  bool enabled_ = true;
  bool tracking_ = false;
};

}  // namespace platform
