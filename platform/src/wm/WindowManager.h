#pragma once
// The process's window manager: the handle table, window classes, the window tree and
// its geometry, message sending, and the parts that hang off it (queue, focus,
// painting, input).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Presenter.h"
#include "platform/WinUser.h"
#include "platform/WinTypes.h"
#include "wm/AccessibilityHooks.h"
#include "wm/Clipboard.h"
#include "wm/FocusTracker.h"
#include "wm/InputRouter.h"
#include "wm/MessageLoop.h"
#include "wm/MessageQueue.h"
#include "wm/Painter.h"
#include "wm/ScrollTracker.h"
#include "wm/Window.h"

namespace platform {

class WindowManager {
 public:
  static WindowManager& Instance();

  // Null for a stale or unknown handle.
  Window* Find(HWND hwnd) const;
  // Find() that also rejects a window whose destruction has begun.
  Window* FindLive(HWND hwnd) const;
  int LiveCount() const;
  std::vector<HWND> TopLevels() const;  // z-order, topmost first

  ATOM RegisterClass(const WNDCLASSW& wc);
  bool UnregisterClass(LPCWSTR name);
  std::shared_ptr<const WindowClass> FindClass(LPCWSTR name);
  // The global (system) class whose procedure is `proc`, if any.
  std::shared_ptr<const WindowClass> GlobalClassOf(WNDPROC proc) const;

  HWND Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
              HWND parent, void* menu, HINSTANCE instance, LPVOID param);
  bool Destroy(HWND hwnd);
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  int SendDepth() const { return sendDepth_; }

  // `fromPresenter`: the desktop made the change, so it is not echoed back to it.
  bool SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags, bool fromPresenter = false);
  bool Show(HWND hwnd, int cmd);
  // A top-level window as the desktop shows it: minimised, maximised or neither (a child
  // window, or one without a surface, is neither).
  SurfaceState StateOf(HWND hwnd);
  HWND SetParent(HWND child, HWND newParent);
  void RecomputeFrame(HWND hwnd);
  // The desktop's scale changed: the top-level window's back buffer is made anew in the
  // new device pixels and all of the window painted into it again.
  void Rescale(HWND top);
  // The smallest outer size the person may drag a top-level window to, as the window's
  // answer to WM_GETMINMAXINFO has it.
  SIZE MinTrackSize(HWND top);

  HWND Root(HWND hwnd) const;
  bool IsVisible(HWND hwnd) const;       // the window and all its ancestors
  bool IsEnabledChain(HWND hwnd) const;  // the window and all its ancestors
  bool IsDescendant(HWND ancestor, HWND hwnd) const;
  POINT ClientOrigin(HWND hwnd) const;  // screen
  POINT WindowOrigin(HWND hwnd) const;  // screen
  RECT ScreenRect(HWND hwnd) const;
  RECT ClientScreenRect(HWND hwnd) const;
  // The top-level's surface (its back buffer) in screen coordinates.
  RECT SurfaceScreenRect(HWND top) const;
  RECT ToSurface(HWND top, const RECT& screen) const;
  // The deepest visible, enabled window of `top` under the screen point.
  HWND WindowAt(HWND top, POINT screen) const;

  MessageQueue& Queue() { return queue_; }
  MessageLoop& Loop() { return loop_; }
  FocusTracker& Focus() { return focus_; }
  Painter& Paint() { return painter_; }
  InputRouter& Input() { return input_; }
  ScrollTracker& Scroll() { return scroll_; }
  Clipboard& Board() { return clipboard_; }
  Presenter& Display();
  DWORD Now();
  AccessibilityHooks* Accessibility() const { return accessibility_; }
  void SetAccessibility(AccessibilityHooks* hooks) { accessibility_ = hooks; }
  void NotifyEvent(DWORD event, HWND hwnd, LONG idObject = OBJID_WINDOW, LONG_PTR idChild = CHILDID_SELF) {
    if (accessibility_) accessibility_->OnWinEvent(event, hwnd, idObject, idChild);
  }

  // Destroys every window and forgets all queued work; classes stay registered.
  void Reset();

 private:
  WindowManager();
  struct Slot {
    std::unique_ptr<Window> window;
    std::uint32_t generation = 1;
  };
  HWND Allocate(std::unique_ptr<Window> window);
  void Release(HWND hwnd);
  void Unlink(Window& w);
  void Link(Window& w, HWND parent, HWND insertAfter);
  std::vector<HWND>& SiblingsOf(const Window& w);
  void ApplyZOrder(Window& w, HWND insertAfter);
  void CollectPostOrder(HWND hwnd, std::vector<HWND>& out) const;
  void SendDestroy(HWND hwnd);
  RECT CalcClient(HWND hwnd, const RECT& newRect, const RECT& oldRect, const RECT& oldClient, WINDOWPOS* pos);
  void SyncSurface(HWND hwnd, bool fromPresenter);
  // The part of the top-level's surface on the screen, in surface coordinates: all that
  // its back buffer keeps memory for.
  RECT SeenPart(HWND top);
  std::unique_ptr<BackBuffer> NewBuffer(HWND top);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<HWND> topLevels_;
  std::vector<std::shared_ptr<WindowClass>> classes_;
  ATOM nextAtom_ = 0xC000;
  bool systemClassesEnsured_ = false;
  int sendDepth_ = 0;
  AccessibilityHooks* accessibility_ = nullptr;

  MessageQueue queue_;
  MessageLoop loop_;
  FocusTracker focus_;
  Painter painter_;
  InputRouter input_;
  ScrollTracker scroll_;
  Clipboard clipboard_;
};

inline WindowManager& Wm() { return WindowManager::Instance(); }

}  // namespace platform
