#pragma once
// Where the window manager hands accessibility work to the layer above it: to what waits
// for the session to ask for assistive technology, then to the bridge once it is active.
// Without either the window manager holds no hooks and pays a test.

#include "platform/Presenter.h"
#include "platform/WinTypes.h"

namespace platform {

class AccessibilityHooks {
 public:
  // NotifyWinEvent, at the moment of the change.
  virtual void OnWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG_PTR idChild) = 0;
  // A key as the person pressed or released it, before the program sees it.  True when
  // assistive technology kept it, so that the program never does.
  virtual bool OnKey(const KeyEvent& event) = 0;
  // The message loop has nothing left to do and is about to wait.  True when the hooks
  // did work that may have queued messages, so that the loop looks again first.
  virtual bool AtIdle() = 0;
  // The descriptors and the deadline the loop's waits (and non-waiting looks) take in.
  virtual ExtraWait* Waits(int& timeoutMs) = 0;

 protected:
  ~AccessibilityHooks() = default;
};

}  // namespace platform
