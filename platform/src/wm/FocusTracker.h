#pragma once
// The keyboard focus, the active top-level window and the mouse capture.

#include "platform/WinTypes.h"

namespace platform {

class FocusTracker {
 public:
  HWND SetFocus(HWND hwnd);
  HWND Focus() const;
  // Activates hwnd's top-level (null: none).  `fromPresenter`: the desktop did it
  // already, so the surface is not asked for the focus again.
  HWND SetActive(HWND hwnd, WORD how = WA_ACTIVE, bool fromPresenter = false);
  HWND Active() const;
  HWND SetCapture(HWND hwnd);
  HWND Capture() const;
  bool ReleaseCapture();
  // Before `hwnd` and its descendants are destroyed: what they hold is let go.
  void OnDestroying(HWND hwnd);
  void Reset();

 private:
  HWND focus_ = nullptr;
  HWND active_ = nullptr;
  HWND capture_ = nullptr;
};

}  // namespace platform
