#pragma once
// The window manager's hooks while the program waits for the desktop to ask for
// assistive technology: the message loop's poll takes in the session bus, and once the
// session's status says accessibility is enabled, the loop's next idle moment starts
// what serves it.  Until then neither the accessibility module nor ATK is loaded.

#include <functional>
#include <memory>

#include "a11y/GlibWaits.h"
#include "wm/AccessibilityHooks.h"

namespace platform::a11y {

class StatusWatch;

class StatusHooks final : public AccessibilityHooks {
 public:
  explicit StatusHooks(std::function<void()> enabled);
  ~StatusHooks();

  void OnWinEvent(DWORD, HWND, LONG, LONG_PTR) override {}
  bool OnKey(const KeyEvent&) override { return false; }
  bool AtIdle() override;
  ExtraWait* Waits(int& timeoutMs) override { return waits_.Prepare(timeoutMs); }

 private:
  std::function<void()> enabled_;
  bool due_ = false;
  GlibWaits waits_;
  std::unique_ptr<StatusWatch> watch_;
};

}  // namespace platform::a11y
