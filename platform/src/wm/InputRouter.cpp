/*
 * Turns the presenter's reports on pointer, keys, focus and surfaces into window messages. The
 * public On... methods only queue an action in pending_; ProcessOne runs one action per call, so
 * program code runs from there and not inside the presenter's callback. Because time passes in
 * between, the actions look their windows up again before using them. HandleMouse finds the target
 * by hit test, settles cursor and activation with sent messages, then posts the mouse message;
 * HandleKey posts to the focused window. Both share the key state, the pointer position and the
 * check for a modal window.
 */
#include "wm/InputRouter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "wm/Modal.h"
#include "base/ProgramName.h"
#include "base/RectMath.h"
#include "gdi/FontCache.h"
#include "wm/WindowManager.h"

namespace platform {

namespace {

// The two answers to WM_MOUSEACTIVATE that swallow the press: no button message follows. The first
// still activates the window.
constexpr LRESULT kActivateAndEat = 2;
constexpr LRESULT kNoActivateAndEat = 4;
constexpr UINT kHoverDefault = 400;
constexpr int kHoverSize = 4;

// The casts keep a negative coordinate inside its own half: -1 is stored as 0xFFFF, and
// GET_X_LPARAM reads it back as -1.
LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Offsets of the right and middle button messages from the left button's.
UINT ButtonOffset(MouseButton b) {
  // Win32 numbers down, up and double-click of a button in a row, so each button lies three after
  // the last: WM_LBUTTONDOWN 0x201, WM_RBUTTONDOWN 0x204, WM_MBUTTONDOWN 0x207.
  switch (b) {
    case MouseButton::Right: return 3;
    case MouseButton::Middle: return 6;
    default: return 0;
  }
}

UINT ButtonVk(MouseButton b) {
  switch (b) {
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
    default: return VK_LBUTTON;
  }
}

}  // namespace

void InputRouter::OnMouse(HWND top, const MouseEvent& event) {
  pending_.push_back([this, top, event] { HandleMouse(top, event); });
}

void InputRouter::OnKey(HWND top, const KeyEvent& event) {
  pending_.push_back([this, top, event] { HandleKey(top, event); });
}

void InputRouter::OnSurfaceConfigured(HWND top, const RECT& client) {
  pending_.push_back([top, client] {
    WindowManager& wm = Wm();
    Window* w = wm.FindLive(top);
    if (!w || w->IsChild()) return;
    const FrameExtents before = w->frame;
    w->frame = wm.Display().GetFrameExtents(top);
    // A frame the desktop tells only now reaches the window as a frame change does, so
    // that the program can tell it from a move or a drag of the person's.
    const UINT frameChanged = w->frame != before ? SWP_FRAMECHANGED : 0;
    // The desktop reports the client area, SetPos takes the whole window. With a frame of 10 at
    // the sides and 30 on top, a client area at (110, 130) and 400 wide makes a window at (100,
    // 100) and 420 wide.
    wm.SetPos(top, nullptr, client.left - w->frame.left, client.top - w->frame.top,
              Width(client) + w->frame.left + w->frame.right, Height(client) + w->frame.top + w->frame.bottom,
              SWP_NOZORDER | SWP_NOACTIVATE | frameChanged, true);
  });
}

void InputRouter::OnCloseRequest(HWND top) {
  pending_.push_back([this, top] {
    // Dropped while a modal window blocks this one. Otherwise it goes the way of a system command,
    // so that the program can still refuse to close.
    if (!Wm().FindLive(top) || Blocked(top)) return;
    Post(top, WM_SYSCOMMAND, SC_CLOSE, 0, Wm().Now());
  });
}

void InputRouter::OnSurfaceLost(HWND top) {
  pending_.push_back([this, top] {
    Window* w = Wm().FindLive(top);
    if (!w) return;
    std::fprintf(stderr, "%s: another program destroyed the window \"%s\"; closing it\n", ProgramName().c_str(),
                 w->text.c_str());
    // Closed even under a modal window: nothing of it can be seen or used any more.
    Post(top, WM_SYSCOMMAND, SC_CLOSE, 0, Wm().Now());
  });
}

void InputRouter::OnFocusChange(HWND top, bool focused) {
  pending_.push_back([this, top, focused] { HandleFocus(top, focused); });
}

void InputRouter::OnExpose(HWND top, const RECT& area) {
  pending_.push_back([top, area] {
    WindowManager& wm = Wm();
    Window* w = wm.FindLive(top);
    if (!w) return;
    // `area` counts from the surface's corner. Invalidation works in screen coordinates and needs
    // the offset; the buffer takes the area as it is.
    const RECT surface = wm.SurfaceScreenRect(top);
    wm.Paint().InvalidateScreenArea(top, Offset(area, surface.left, surface.top));
    if (w->buffer) w->buffer->AddDirty(area);
  });
}

// Text drawn from now on follows the desktop's font settings; every window is drawn
// anew with them, and the top-level windows hear of the change as from the system.
void InputRouter::OnSettingsChanged() {
  pending_.push_back([] {
    WindowManager& wm = Wm();
    // Must come before the redraws, or the windows would be drawn with the old font rendering.
    FontCache::UseRendering(CurrentPresenter().Settings().fonts);
    for (HWND top : wm.TopLevels()) {
      // The WM_SETTINGCHANGE handler of an earlier window may have destroyed this one.
      if (!wm.FindLive(top)) continue;
      RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      wm.Send(top, WM_SETTINGCHANGE, 0, 0);
    }
  });
}

void InputRouter::OnScaleChanged() {
  pending_.push_back([] {
    WindowManager& wm = Wm();
    for (HWND top : wm.TopLevels())
      if (wm.FindLive(top)) wm.Rescale(top);
  });
}

// The focused window hears of the composition as of an input method's on the platform:
// a start, each change, an end; it asks for the text itself (Preedit()).
void InputRouter::OnPreedit(HWND top, const std::string& text, int caret) {
  pending_.push_back([this, top, text, caret] {
    WindowManager& wm = Wm();
    preedit_ = Utf8ToWide(text);
    // Kept within the text: with five characters, -1 becomes 0 and 9 becomes 5.
    preeditCaret_ = std::min<std::size_t>(static_cast<std::size_t>(std::max(caret, 0)), preedit_.size());
    const HWND focus = wm.Focus().Focus();
    // The composition belongs to the focused window, and only if that lies in the surface the
    // event came to.
    const HWND target = focus && wm.FindLive(focus) && wm.Root(focus) == top ? focus : nullptr;
    // The focus moved away in mid-composition: the old window hears the end before a new one hears
    // a start. composing_ is cleared first, so the handler already finds the composition over.
    if (composing_ && composing_ != target) {
      const HWND was = composing_;
      composing_ = nullptr;
      if (wm.FindLive(was)) wm.Send(was, WM_IME_ENDCOMPOSITION, 0, 0);
    }
    if (!target) return;
    // Empty text starts nothing. When a running composition becomes empty, the window gets one
    // last WM_IME_COMPOSITION and then the end.
    if (!composing_ && !preedit_.empty()) {
      composing_ = target;
      wm.Send(target, WM_IME_STARTCOMPOSITION, 0, 0);
      if (!wm.FindLive(target)) return;
    }
    if (composing_) wm.Send(target, WM_IME_COMPOSITION, 0, 0);
    if (preedit_.empty() && composing_ && wm.FindLive(target)) {
      composing_ = nullptr;
      wm.Send(target, WM_IME_ENDCOMPOSITION, 0, 0);
    }
  });
}

void InputRouter::SetTextCaret(HWND hwnd, const RECT& caret) {
  WindowManager& wm = Wm();
  if (!wm.FindLive(hwnd)) return;
  const HWND top = wm.Root(hwnd);
  const POINT origin = wm.ClientOrigin(hwnd);
  const RECT surface = wm.SurfaceScreenRect(top);
  // From the window's client area to the surface: with the client origin at (120, 80) and the
  // surface at (100, 50), the caret is moved by (20, 30).
  CurrentPresenter().SetTextCaret(top, Offset(caret, origin.x - surface.left, origin.y - surface.top));
}

bool InputRouter::ProcessOne() {
  if (pending_.empty()) return false;
  // Taken off the queue before it runs, as the action may queue more or lead to a nested
  // ProcessOne.
  auto action = std::move(pending_.front());
  pending_.pop_front();
  action();
  return true;
}

bool InputRouter::Blocked(HWND top) const {
  WindowManager& wm = Wm();
  const HWND modal = CurrentModalWindow();
  if (!modal || !wm.Find(modal)) return false;
  // Follows the owners upwards: a popup owned by the modal window reaches it and stays usable,
  // while the window that owns the modal one does not and is blocked. Without a live modal window
  // nothing is blocked.
  for (Window* w = wm.Find(top); w; w = wm.Find(w->owner)) {
    if (w->handle == modal) return false;
  }
  return true;
}

void InputRouter::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = time;
  m.pt = cursor_;
  Wm().Queue().Post(m);
}

// Each event's own modifiers overrule the recorded ones, since a press or release made while
// another program had the keyboard was not seen here. Only the down bit is touched; the toggle bit
// stays.
void InputRouter::SetModifiers(unsigned modifiers) {
  auto set = [this](UINT vk, bool down) {
    if (down) {
      keys_[vk] |= 0x80;
    } else {
      keys_[vk] &= static_cast<BYTE>(~0x80);
    }
  };
  set(VK_SHIFT, modifiers & MK_SHIFT);
  set(VK_CONTROL, modifiers & MK_CONTROL);
  set(VK_MENU, modifiers & kModAlt);
}

WPARAM InputRouter::MouseKeys() const {
  WPARAM mk = 0;
  if (keys_[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (keys_[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (keys_[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (keys_[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (keys_[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

short InputRouter::KeyState(int vk) const {
  if (vk < 0 || vk > 255) return 0;
  const BYTE s = keys_[static_cast<std::size_t>(vk)];
  // The down bit becomes the sign bit, so that callers can test for < 0; the lowest bit is the
  // toggle. A stored 0x81 gives 0x8001.
  return static_cast<short>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

void InputRouter::HandleMouse(HWND top, const MouseEvent& event) {
  WindowManager& wm = Wm();
  // Counts every mouse event, crossings too, so that a delayed crossing can tell whether another
  // came after it.
  const unsigned serial = ++pointerSerial_;
  if (event.action == MouseAction::Leave || event.action == MouseAction::Enter) {
    // A crossing counts only if no other mouse event follows it in its batch.  The server
    // reports the pointer going onto another of our surfaces, such as a tip shown under
    // it, as a Leave and an Enter together, and a pointer moving in as an Enter and the
    // motion; a lone Enter (a surface appeared under the pointer) is a move to it.
    pending_.push_back([this, top, event, serial] {
      // Leave 7 and Enter 8 queued together: both are counted before the delayed Leave runs, which
      // then sees 8 and does nothing, while the Enter still matches and becomes a move.
      if (serial != pointerSerial_) return;
      if (event.action == MouseAction::Leave) {
        if (pointerSurface_ == top) pointerSurface_ = nullptr;
        UpdateTracking(nullptr);
        UpdateNonClientTracking(nullptr);
        return;
      }
      MouseEvent move = event;
      move.action = MouseAction::Move;
      HandleMouse(top, move);
    });
    return;
  }
  if (!wm.FindLive(top)) return;
  pointerSurface_ = top;
  const RECT surface = wm.SurfaceScreenRect(top);
  cursor_ = POINT{surface.left + event.x, surface.top + event.y};
  SetModifiers(event.modifiers);
  const UINT vk = ButtonVk(event.button);
  if (event.action == MouseAction::Down) {
    keys_[vk] |= 0x80;
    // Only a press makes the mouse the last input; moving the pointer does not hide keyboard cues.
    lastInputKeyboard_ = false;
  }
  if (event.action == MouseAction::Up) keys_[vk] &= static_cast<BYTE>(~0x80);

  // A scroll bar drag takes every event until it ends, wherever the pointer is, so this comes
  // before the modal check and the hit test.
  if (wm.Scroll().Active()) {
    wm.Scroll().OnMouse(event.action, cursor_);
    return;
  }
  if (Blocked(top)) {
    // A window under a modal one takes no input, and the pointer over it is the arrow.
    if (event.action == MouseAction::Move) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return;
  }

  LRESULT hit = HTCLIENT;
  HWND target = PointerTarget(top, &hit);
  if (!target) {
    // A top-level window transparent to the pointer (an info tip) passes it on.
    target = TargetBelow(top, &hit);
    // From here on the window really hit counts as the top-level one, so that a press activates it
    // and not the tip above it.
    if (target) top = wm.Root(target);
  }
  if (event.action == MouseAction::Wheel || event.action == MouseAction::HWheel) {
    // As today's desktops do: the wheel turns what is under the pointer, not what has the
    // focus.  A window that does not scroll passes it on to its parent.
    PostWheel(target ? target : top, event);
    return;
  }
  if (!target) {
    if (event.action == MouseAction::Move) {
      UpdateTracking(nullptr);
      UpdateNonClientTracking(nullptr);
    }
    return;
  }

  const bool client = hit == HTCLIENT;

  UINT msg = 0;
  switch (event.action) {
    case MouseAction::Move: msg = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE; break;
    case MouseAction::Down: msg = (client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN) + ButtonOffset(event.button); break;
    case MouseAction::Up: msg = (client ? WM_LBUTTONUP : WM_NCLBUTTONUP) + ButtonOffset(event.button); break;
    default: return;
  }

  // Sent rather than posted, so the cursor is settled before the mouse message is queued. The
  // handler may destroy the target, hence the check after it.
  wm.Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
          MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
  if (!wm.FindLive(target)) return;

  if (event.action == MouseAction::Down) {
    // The question is asked only if the press would change the active window. MA_NOACTIVATE leaves
    // the activation alone but lets the press through.
    if (wm.Focus().Active() != top) {
      const LRESULT r = wm.Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
      if (r == MA_ACTIVATE || r == kActivateAndEat) wm.Focus().SetActive(top, WA_CLICKACTIVE);
      if (r == kActivateAndEat || r == kNoActivateAndEat) return;
      if (!wm.FindLive(target)) return;
    }
    Window* w = wm.Find(target);
    // A frame takes double-clicks whatever the class says; a client area needs CS_DBLCLKS.
    const bool wantsDouble = !client || (w->windowClass->style & CS_DBLCLKS);
    const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // A double-click uses up its presses: four quick ones give down, double, down, double. The
    // message is compared too, so a left and a right press do not pair up.
    const bool isDouble = wantsDouble && !lastWasDouble_ && lastDownWnd_ == target && lastDownMsg_ == msg &&
                          event.time - lastDownTime_ <= GetDoubleClickTime() &&
                          std::abs(cursor_.x - lastDownPt_.x) <= cx && std::abs(cursor_.y - lastDownPt_.y) <= cy;
    lastDownWnd_ = target;
    // Stored before the change to a double-click below, as the next press is compared with the
    // plain down message.
    lastDownMsg_ = msg;
    lastDownTime_ = event.time;
    lastDownPt_ = cursor_;
    lastWasDouble_ = isDouble;
    // The double-click lies two after the down message: WM_LBUTTONDOWN 0x201 becomes
    // WM_LBUTTONDBLCLK 0x203.
    if (isDouble) msg += 2;
  }

  if (event.action == MouseAction::Move) {
    // The pointer over a window's own frame or scroll bars has left its client area.
    UpdateTracking(client ? target : nullptr);
    UpdateNonClientTracking(client ? nullptr : target);
  }
  // Client messages carry the held keys and client coordinates, non-client ones the hit code and
  // screen coordinates.
  if (client) {
    const POINT o = wm.ClientOrigin(target);
    Post(target, msg, MouseKeys(), PointParam(cursor_.x - o.x, cursor_.y - o.y), event.time);
  } else {
    Post(target, msg, static_cast<WPARAM>(hit), PointParam(cursor_.x, cursor_.y), event.time);
  }
}

HWND InputRouter::PointerTarget(HWND top, LRESULT* hit) {
  WindowManager& wm = Wm();
  *hit = HTCLIENT;
  // The window with the capture gets everything as client input, without a hit test, even when the
  // pointer is outside it.
  if (const HWND capture = wm.Focus().Capture()) return capture;
  HWND target = wm.WindowAt(top, cursor_);
  // A child that answers HTTRANSPARENT passes the question to its parent. A transparent top-level
  // window ends the search with null, and HandleMouse then tries TargetBelow.
  while (target) {
    *hit = wm.Send(target, WM_NCHITTEST, 0, PointParam(cursor_.x, cursor_.y));
    if (*hit != HTTRANSPARENT) break;
    Window* w = wm.Find(target);
    target = w && w->IsChild() ? w->parent : nullptr;
  }
  return target && wm.FindLive(target) ? target : nullptr;
}

HWND InputRouter::TargetBelow(HWND top, LRESULT* hit) {
  WindowManager& wm = Wm();
  // Every other top-level window: the one the event came to is on top where it is.
  for (const HWND other : wm.TopLevels()) {
    // `hit` is written by each window tried, so it is put back to HTCLIENT when none takes the
    // pointer.
    if (other == top || !wm.IsVisible(other) || !Contains(wm.ScreenRect(other), cursor_) || Blocked(other)) continue;
    if (const HWND target = PointerTarget(other, hit)) return target;
  }
  *hit = HTCLIENT;
  return nullptr;
}

void InputRouter::PostWheel(HWND target, const MouseEvent& event) {
  const UINT msg = event.action == MouseAction::Wheel ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
  // The signed wheel delta goes in the high word. The position is in screen coordinates even
  // though the message goes to a client area.
  Post(target, msg, MAKEWPARAM(static_cast<WORD>(MouseKeys()), static_cast<WORD>(event.wheelDelta)),
       PointParam(cursor_.x, cursor_.y), event.time);
}

void InputRouter::HandleKey(HWND top, const KeyEvent& event) {
  WindowManager& wm = Wm();
  // Assistive technology hears every key first and may keep its own commands to itself:
  // the program then never sees them, not even in the key state.
  if (wm.Accessibility() && wm.Accessibility()->OnKey(event)) return;
  const UINT vk = event.vk & 0xFF;
  if (vk == 0 && event.text.empty()) return;  // a key only assistive technology has a use for
  if (event.down) {
    lastInputKeyboard_ = true;
    // The toggle bit flips on the first press only: on a repeat the down bit is still set. The
    // test must therefore come before the bit is set.
    if (!(keys_[vk] & 0x80)) keys_[vk] ^= 0x01;
    keys_[vk] |= 0x80;
  } else {
    keys_[vk] &= static_cast<BYTE>(~0x80);
  }
  SetModifiers(event.modifiers);
  // Checked after the key state is updated, so that a release over a blocked window does not leave
  // its key down.
  if (!wm.FindLive(top) || Blocked(top)) return;
  const bool alt = (event.modifiers & kModAlt) != 0;
  bool sys = alt || vk == VK_F10;
  HWND target = wm.Focus().Focus();
  // With no focused window the active one gets the keys, always as system keys.
  if (!target) {
    target = wm.Focus().Active();
    sys = true;
  }
  if (!target) return;
  // Repeat count 1 in the low word, bit 29 for Alt, bit 30 for "was down before", bit 31 for a
  // release. Releasing a key with Alt held gives 0xE0000001.
  LPARAM lp = 1;
  if (alt) lp |= 1 << 29;
  if (event.down && event.repeat) lp |= 1 << 30;
  if (!event.down) lp |= static_cast<LPARAM>(0xC0000000u);
  UINT msg = event.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  Post(target, msg, vk, lp, event.time);
  if (event.down && !event.text.empty()) {
    // One message per wide character, queued right behind the key that produced them.
    for (wchar_t ch : Utf8ToWide(event.text))
      Post(target, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), lp, event.time);
  }
}

void InputRouter::HandleFocus(HWND top, bool focused) {
  WindowManager& wm = Wm();
  if (!wm.FindLive(top)) return;
  if (focused) {
    const HWND modal = CurrentModalWindow();
    // The desktop focused a blocked window, so the activation goes to the modal one. Here
    // fromPresenter stays false, because that surface still has to ask for the focus.
    if (Blocked(top) && wm.FindLive(modal)) {
      wm.Focus().SetActive(modal);
      return;
    }
    wm.Focus().SetActive(top, WA_ACTIVE, true);
  } else if (wm.Focus().Active() == top) {
    wm.Focus().SetActive(nullptr, WA_INACTIVE, true);
  }
}

void InputRouter::UpdateTracking(HWND over) {
  WindowManager& wm = Wm();
  over_ = over;
  // A leave request serves once: it is cleared as the message is posted, and the window must ask
  // again.
  if (leaveTrack_ && leaveTrack_ != over) {
    const HWND left = leaveTrack_;
    leaveTrack_ = nullptr;
    if (wm.FindLive(left)) Post(left, WM_MOUSELEAVE, 0, 0, wm.Now());
  }
  if (hoverTrack_ && hoverTrack_ != over) StopHover();
  // A pointer that strays more than 2 pixels from where the wait began starts it afresh; smaller
  // tremors do not.
  if (hoverTrack_ &&
      (std::abs(cursor_.x - hoverOrigin_.x) > kHoverSize / 2 || std::abs(cursor_.y - hoverOrigin_.y) > kHoverSize / 2))
    StartHover();
}

void InputRouter::UpdateNonClientTracking(HWND overNonClient) {
  overNonClient_ = overNonClient;
  if (ncLeaveTrack_ && ncLeaveTrack_ != overNonClient) {
    const HWND left = ncLeaveTrack_;
    ncLeaveTrack_ = nullptr;
    if (Wm().FindLive(left)) Post(left, WM_NCMOUSELEAVE, 0, 0, Wm().Now());
  }
}

void InputRouter::StartHover() {
  WindowManager& wm = Wm();
  if (hoverTimer_) wm.Queue().KillInternalTimer(hoverTimer_);
  hoverOrigin_ = cursor_;
  hoverTimer_ = wm.Queue().SetInternalTimer(
      hoverTime_,
      [this] {
        WindowManager& m = Wm();
        // Copied first, because StopHover clears hoverTrack_. Stopping before the post makes a
        // hover request serve once, too.
        const HWND target = hoverTrack_;
        StopHover();
        if (!m.FindLive(target)) return;
        const POINT o = m.ClientOrigin(target);
        Post(target, WM_MOUSEHOVER, MouseKeys(), PointParam(cursor_.x - o.x, cursor_.y - o.y), m.Now());
      },
      wm.Now());
}

void InputRouter::StopHover() {
  Wm().Queue().KillInternalTimer(hoverTimer_);
  hoverTimer_ = 0;
  hoverTrack_ = nullptr;
}

bool InputRouter::Track(TRACKMOUSEEVENT* track) {
  WindowManager& wm = Wm();
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return false;
  const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
  // Cancelling takes back only requests held by this very window and succeeds even if there were
  // none.
  if (track->dwFlags & TME_CANCEL) {
    if ((track->dwFlags & TME_LEAVE) && nonClient && ncLeaveTrack_ == track->hwndTrack) ncLeaveTrack_ = nullptr;
    if ((track->dwFlags & TME_LEAVE) && !nonClient && leaveTrack_ == track->hwndTrack) leaveTrack_ = nullptr;
    if ((track->dwFlags & TME_HOVER) && hoverTrack_ == track->hwndTrack) StopHover();
    return true;
  }
  if (!wm.FindLive(track->hwndTrack)) return false;
  if ((track->dwFlags & TME_LEAVE) && nonClient) {
    // The pointer is already elsewhere, so no later move would report the leave; it is posted at
    // once.
    if (overNonClient_ != track->hwndTrack) {
      Post(track->hwndTrack, WM_NCMOUSELEAVE, 0, 0, wm.Now());
    } else {
      ncLeaveTrack_ = track->hwndTrack;
    }
  } else if (track->dwFlags & TME_LEAVE) {
    if (over_ != track->hwndTrack) {
      Post(track->hwndTrack, WM_MOUSELEAVE, 0, 0, wm.Now());
    } else {
      leaveTrack_ = track->hwndTrack;
    }
  }
  // A hover asked for while the pointer is not over the client area is ignored, yet the call still
  // succeeds.
  if ((track->dwFlags & TME_HOVER) && over_ == track->hwndTrack) {
    hoverTrack_ = track->hwndTrack;
    hoverTime_ = track->dwHoverTime == HOVER_DEFAULT || track->dwHoverTime == 0 ? kHoverDefault : track->dwHoverTime;
    StartHover();
  }
  return true;
}

void InputRouter::Reset() {
  // Dropped without being run. Delayed crossings go with them, so pointerSerial_ can simply count
  // on.
  pending_.clear();
  keys_.fill(0);
  cursor_ = POINT{};
  over_ = nullptr;
  pointerSurface_ = nullptr;
  preedit_.clear();
  preeditCaret_ = 0;
  composing_ = nullptr;
  lastInputKeyboard_ = false;
  // With no last window the next press cannot be a double-click, which is why lastDownPt_ may keep
  // its old value.
  lastDownWnd_ = nullptr;
  lastDownMsg_ = 0;
  lastDownTime_ = 0;
  lastWasDouble_ = false;
  leaveTrack_ = nullptr;
  overNonClient_ = nullptr;
  ncLeaveTrack_ = nullptr;
  hoverTrack_ = nullptr;
  hoverTimer_ = 0;
}

}  // namespace platform
