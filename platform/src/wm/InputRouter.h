#pragma once
// Turns the presenter's input into window messages.  Events are queued as they arrive
// and turned into messages one at a time from the message loop, so that no handler runs
// inside the presenter's event dispatch.

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"

namespace platform {

class InputRouter final : public EventSink {
 public:
  void OnMouse(HWND top, const MouseEvent& event) override;
  void OnKey(HWND top, const KeyEvent& event) override;
  void OnSurfaceConfigured(HWND top, const RECT& client) override;
  void OnCloseRequest(HWND top) override;
  void OnSurfaceLost(HWND top) override;
  void OnFocusChange(HWND top, bool focused) override;
  void OnExpose(HWND top, const RECT& area) override;
  void OnSettingsChanged() override;
  void OnScaleChanged() override;
  void OnPreedit(HWND top, const std::string& text, int caret) override;

  // What the input method is composing for `hwnd` (empty unless it is the window told of
  // the composition), and its caret in it.
  std::wstring_view PreeditFor(HWND hwnd) const { return hwnd == composing_ ? preedit_ : std::wstring_view(); }
  std::size_t PreeditCaret() const { return preeditCaret_; }
  // The caret of the window where text is typed, in its client coordinates, told to the
  // desktop's input method.
  void SetTextCaret(HWND hwnd, const RECT& caret);
  bool ProcessOne();
  bool HasPending() const { return !pending_.empty(); }

  short KeyState(int vk) const;
  POINT CursorPos() const { return cursor_; }
  // The surface the pointer was last seen over; null once it left them all.
  HWND PointerSurface() const { return pointerSurface_; }
  WPARAM MouseKeys() const;
  // Whether the latest key or button press came from the keyboard.
  bool LastInputWasKeyboard() const { return lastInputKeyboard_; }
  bool Track(TRACKMOUSEEVENT* track);
  void Reset();

 private:
  void HandleMouse(HWND top, const MouseEvent& event);
  void HandleKey(HWND top, const KeyEvent& event);
  void HandleFocus(HWND top, bool focused);
  bool Blocked(HWND top) const;
  // The capture window, else the deepest window under the cursor that does not answer
  // HTTRANSPARENT, with its hit-test code; null when there is none.
  HWND PointerTarget(HWND top, LRESULT* hit);
  // Under a top-level window that is transparent to the pointer (an info tip): the
  // target in the top-level window below the cursor, with its hit-test code; or null.
  HWND TargetBelow(HWND top, LRESULT* hit);
  void PostWheel(HWND target, const MouseEvent& event);
  void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time);
  void SetModifiers(unsigned modifiers);
  void UpdateTracking(HWND over);
  // `overNonClient`: the window whose non-client area the pointer is over, or null.
  void UpdateNonClientTracking(HWND overNonClient);
  void StartHover();
  void StopHover();

  std::deque<std::function<void()>> pending_;
  std::array<BYTE, 256> keys_{};
  POINT cursor_;
  HWND over_ = nullptr;
  HWND pointerSurface_ = nullptr;
  std::wstring preedit_;
  std::size_t preeditCaret_ = 0;
  HWND composing_ = nullptr;  // the window told of the composition's start
  bool lastInputKeyboard_ = false;
  // Counts the mouse events; a crossing takes effect only if none followed it.
  unsigned pointerSerial_ = 0;

  HWND lastDownWnd_ = nullptr;
  UINT lastDownMsg_ = 0;
  DWORD lastDownTime_ = 0;
  POINT lastDownPt_;
  bool lastWasDouble_ = false;

  HWND leaveTrack_ = nullptr;
  HWND overNonClient_ = nullptr;
  HWND ncLeaveTrack_ = nullptr;
  HWND hoverTrack_ = nullptr;
  UINT hoverTime_ = 400;
  POINT hoverOrigin_;
  UINT_PTR hoverTimer_ = 0;
};

}  // namespace platform
