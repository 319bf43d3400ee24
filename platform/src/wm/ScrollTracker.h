#pragma once
// Mouse tracking of a window's standard scroll bar, from the press in the non-client
// area to the release: line and page steps with auto-repeat, thumb dragging.

#include "platform/Presenter.h"
#include "platform/WinTypes.h"
#include "wm/ScrollBar.h"

namespace platform {

class ScrollTracker {
 public:
  bool Begin(HWND hwnd, int bar, POINT screen);
  bool Active() const { return hwnd_ != nullptr; }
  HWND Target() const { return hwnd_; }
  void OnMouse(MouseAction action, POINT screen);
  void Cancel();
  ScrollPart Pressed(HWND hwnd, int bar) const;

 private:
  ScrollBar* Bar() const;
  bool Locate(POINT screen, int* along, int* length, bool* inside) const;
  void SendCode(int code, int pos);
  void Repeat();
  void Finish();

  HWND hwnd_ = nullptr;
  int bar_ = SB_VERT;
  ScrollPart part_ = ScrollPart::None;
  int grab_ = 0;
  UINT_PTR timer_ = 0;
  POINT last_;
};

}  // namespace platform
