#pragma once
// Assistive technology's view of the window system: the accessible objects of every
// window and system control, kept up to date from NotifyWinEvent, and served over
// AT-SPI by ATK's D-Bus bridge from the message loop's own poll.  Inactive (and free)
// unless the desktop asks for it or SX_ACCESSIBILITY=1 forces it.

#include <atk/atk.h>

#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/TreeModel.h"
#include "wm/AccessibilityHooks.h"

namespace platform::a11y {

class AccessibleNode;
class ApplicationAccessible;
class GlibWaits;
class TreeAccessible;
class WindowAccessible;

class AccessibilityBridge final : public AccessibilityHooks {
 public:
  static AccessibilityBridge& Instance();

  // When the desktop asks for assistive technology, or SX_ACCESSIBILITY=1 forces it
  // (BridgeLoader.h): activates and serves the bus.
  static void Start();
  // Builds the accessible objects and hooks into the window manager; `serveBus` also
  // starts the AT-SPI bridge on the accessibility bus.
  void Activate(bool serveBus);
  // Drops every object and unhooks (tests); the AT-SPI bridge, once started, stays.
  void Deactivate();
  bool Active() const { return active_; }

  ApplicationAccessible& Application();
  // The object of a window, made on first use; null for no window.
  WindowAccessible* ForWindow(HWND hwnd);
  AccessibleNode* Focused() const;
  // Runs `work` when the message loop next has nothing to do: actions that may run
  // handlers, which must not run inside a D-Bus call.
  void Defer(std::function<void()> work);

  void OnWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG_PTR idChild) override;
  bool OnKey(const KeyEvent& event) override;
  bool AtIdle() override;
  ExtraWait* Waits(int& timeoutMs) override;

 private:
  AccessibilityBridge();
  ~AccessibilityBridge();

  struct Pending {
    DWORD event;
    HWND hwnd;
    LONG idObject;
    HTREEITEM item;     // a tree item, or null
    int menuItem = -1;  // the index of a popup menu's item, or -1
  };

  void WindowGone(HWND hwnd);
  void ModelChanged(HWND hwnd);
  void TreeItemEvent(DWORD event, HWND hwnd, HTREEITEM item);
  TreeAccessible* TreeOf(HWND hwnd);
  void MarkDirty(HWND parent);
  void Flush();
  void Deliver(const Pending& p);
  void MoveFocus(AccessibleNode* node);
  void Activation(HWND active);
  void AnnouncePresent();

  bool active_ = false;
  bool served_ = false;
  std::unique_ptr<ApplicationAccessible> application_;
  std::unordered_map<HWND, std::unique_ptr<WindowAccessible>> windows_;
  std::vector<std::unique_ptr<TreeAccessible>> parked_;
  std::vector<Pending> pending_;
  std::set<HWND> dirty_;  // null: the application
  std::vector<std::function<void()>> deferred_;
  AtkObject* focused_ = nullptr;  // one reference
  HWND active_window_ = nullptr;
  std::unique_ptr<GlibWaits> waits_;
  bool flushing_ = false;
  bool retellFocus_ = false;
  bool heard_ = true;  // events reach the listeners on the bus (or there is no bus)
};

}  // namespace platform::a11y
