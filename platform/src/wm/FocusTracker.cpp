/*
 * Keeps the handles for the focus, the active top-level window and the capture, and sends windows
 * the messages that tell them of a change. A stored handle may outlive its window, so the getters
 * look it up and give null once the window is gone. SetFocus goes through SetActive when its
 * target lies in another top-level window. A handler of a sent message can change this same state,
 * so fields are written before sending and checked again afterwards.
 */
#include "wm/FocusTracker.h"

#include "wm/WindowManager.h"

namespace platform {

HWND FocusTracker::Focus() const { return Wm().Find(focus_) ? focus_ : nullptr; }

HWND FocusTracker::Active() const { return Wm().Find(active_) ? active_ : nullptr; }

HWND FocusTracker::Capture() const { return Wm().Find(capture_) ? capture_ : nullptr; }

HWND FocusTracker::SetFocus(HWND hwnd) {
  WindowManager& wm = Wm();
  const HWND old = Focus();
  if (!hwnd) {
    focus_ = nullptr;
    if (old) wm.Send(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  if (!wm.FindLive(hwnd) || !wm.IsVisible(hwnd) || !wm.IsEnabledChain(hwnd)) return nullptr;
  const HWND top = wm.Root(hwnd);
  if (top != Active()) {
    // Recorded before the activation, so that lastFocus already names the new target while
    // SetActive sends its messages.
    if (Window* t = wm.Find(top)) t->lastFocus = hwnd;
    SetActive(top);
    // A handler run by the activation may already have put the focus here, or destroyed the
    // window.
    if (Focus() == hwnd) return old;
    if (!wm.FindLive(hwnd)) return old;
  }
  const HWND current = Focus();
  if (current == hwnd) return old;
  focus_ = hwnd;
  if (Window* t = wm.Find(top)) t->lastFocus = hwnd;
  if (current) wm.Send(current, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // WM_SETFOCUS is withheld if the WM_KILLFOCUS handler moved the focus on or destroyed hwnd.
  if (focus_ == hwnd && wm.Find(hwnd)) wm.Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(current), 0);
  if (focus_ == hwnd) wm.NotifyEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT);
  return old;
}

HWND FocusTracker::SetActive(HWND hwnd, WORD how, bool fromPresenter) {
  WindowManager& wm = Wm();
  if (hwnd) {
    hwnd = wm.Root(hwnd);
    if (!wm.FindLive(hwnd)) return nullptr;
  }
  const HWND old = Active();
  if (hwnd == old) {
    if (hwnd && !fromPresenter) wm.Display().FocusSurface(hwnd);
    return old;
  }
  active_ = hwnd;
  if (old) {
    const HWND f = Focus();
    if (f && wm.Root(f) == old) {
      // Cleared before WM_KILLFOCUS goes out, so a handler that asks for the focus finds none.
      focus_ = nullptr;
      wm.Send(f, WM_KILLFOCUS, 0, 0);
    }
    wm.Send(old, WM_NCACTIVATE, FALSE, 0);
    wm.Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd && active_ == hwnd && wm.Find(hwnd)) {
    if (!fromPresenter) wm.Display().FocusSurface(hwnd);
    wm.Send(hwnd, WM_NCACTIVATE, TRUE, 0);
    wm.Send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
  }
  if (active_ == hwnd) wm.NotifyEvent(EVENT_SYSTEM_FOREGROUND, hwnd);
  return old;
}

HWND FocusTracker::SetCapture(HWND hwnd) {
  WindowManager& wm = Wm();
  const HWND old = Capture();
  if (!wm.FindLive(hwnd)) return nullptr;
  capture_ = hwnd;
  if (old && old != hwnd) wm.Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

bool FocusTracker::ReleaseCapture() {
  const HWND old = Capture();
  capture_ = nullptr;
  if (old) Wm().Send(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

void FocusTracker::OnDestroying(HWND hwnd) {
  WindowManager& wm = Wm();
  auto inside = [&](HWND h) { return h && (h == hwnd || wm.IsDescendant(hwnd, h)); };
  if (inside(Capture())) ReleaseCapture();
  if (inside(Focus())) SetFocus(nullptr);
  if (Window* t = wm.Find(wm.Root(hwnd))) {
    if (inside(t->lastFocus)) t->lastFocus = nullptr;
  }
  // Comes last: the focus is already gone, so SetActive does not send a second WM_KILLFOCUS.
  if (Active() == hwnd) SetActive(nullptr);
}

void FocusTracker::Reset() {
  focus_ = nullptr;
  active_ = nullptr;
  capture_ = nullptr;
}

}  // namespace platform
