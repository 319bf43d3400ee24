/*
 * Follows one mouse press on a window's scroll bar until it ends, reporting it to the window as
 * WM_VSCROLL or WM_HSCROLL. Begin records the window, bar and part; after that a timer repeats
 * arrow and page steps through Repeat, while OnMouse moves a held thumb. Finish ends the press
 * with the closing messages, and Cancel ends it without any. A non-null hwnd_ is what marks
 * tracking as active. Handling a sent message may destroy the window, so callers of SendCode check
 * Active() or look the bar up again before going on.
 */
#include "wm/ScrollTracker.h"

#include "wm/NonClient.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

namespace platform {

namespace {

// The first wait is longer than the later ones, so a short click makes a single step.
constexpr UINT kFirstRepeat = 400;
constexpr UINT kNextRepeat = 50;

int CodeFor(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

}  // namespace

ScrollBar* ScrollTracker::Bar() const {
  Window* w = Wm().Find(hwnd_);
  if (!w) return nullptr;
  return bar_ == SB_VERT ? &w->vbar : &w->hbar;
}

// The outputs are written only on success. The pointer may lie outside the bar, in which case
// along can be negative or beyond length.
bool ScrollTracker::Locate(POINT screen, int* along, int* length, bool* inside) const {
  WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd_);
  if (!w) return false;
  const RECT local = NonClient::BarRect(*w, bar_);
  if (IsEmpty(local)) return false;
  const POINT o = wm.WindowOrigin(hwnd_);
  const RECT r = Offset(local, o.x, o.y);
  const bool vertical = bar_ == SB_VERT;
  *along = vertical ? screen.y - r.top : screen.x - r.left;
  *length = vertical ? Height(r) : Width(r);
  *inside = Contains(r, screen);
  return true;
}

bool ScrollTracker::Begin(HWND hwnd, int bar, POINT screen) {
  if (Active()) Cancel();
  hwnd_ = hwnd;
  bar_ = bar;
  int along = 0;
  int length = 0;
  bool inside = false;
  ScrollBar* sb = Bar();
  if (!sb || !Locate(screen, &along, &length, &inside) || !inside) {
    hwnd_ = nullptr;
    return false;
  }
  const ScrollPart part = sb->HitPart(along, length);
  if (part == ScrollPart::None || !sb->Enabled()) {
    hwnd_ = nullptr;
    return false;
  }
  part_ = part;
  last_ = screen;
  Wm().Paint().InvalidateFrame(hwnd_);
  if (part == ScrollPart::Thumb) {
    // Keeps the grabbed point under the pointer: pressing at 50 on a thumb starting at 45 stores
    // 5, which OnMouse subtracts again.
    grab_ = along - sb->Measure(length).thumbStart;
    sb->tracking = true;
    sb->trackPos = sb->Pos();
    return true;
  }
  SendCode(CodeFor(part), 0);
  // The first step may already have ended the tracking, and then no timer may be left behind.
  if (Active()) {
    timer_ = Wm().Queue().SetInternalTimer(
        kFirstRepeat, [this] { Repeat(); }, Wm().Now());
  }
  return true;
}

void ScrollTracker::SendCode(int code, int pos) {
  const UINT msg = bar_ == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  // The position is cut to 16 bits, so 70000 arrives as 4464. During a drag the window can read
  // the full value through SIF_TRACKPOS.
  Wm().Send(hwnd_, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
  if (!Wm().Find(hwnd_)) {
    if (timer_) Wm().Queue().KillInternalTimer(timer_);
    timer_ = 0;
    hwnd_ = nullptr;
  }
}

void ScrollTracker::Repeat() {
  WindowManager& wm = Wm();
  // Each timer is used for one shot and set anew, because the interval changes after the first
  // repeat.
  wm.Queue().KillInternalTimer(timer_);
  timer_ = 0;
  ScrollBar* sb = Bar();
  if (!Active() || !sb) {
    hwnd_ = nullptr;
    return;
  }
  int along = 0;
  int length = 0;
  bool inside = false;
  // Stepping pauses when the pointer leaves the part or the thumb arrives under it. The timer
  // keeps running, so stepping resumes if the pointer returns.
  if (Locate(last_, &along, &length, &inside) && inside && sb->HitPart(along, length) == part_) {
    SendCode(CodeFor(part_), 0);
  }
  if (Active())
    timer_ = wm.Queue().SetInternalTimer(
        kNextRepeat, [this] { Repeat(); }, wm.Now());
}

void ScrollTracker::OnMouse(MouseAction action, POINT screen) {
  if (!Active()) return;
  last_ = screen;
  if (action == MouseAction::Up) {
    Finish();
    return;
  }
  if (action != MouseAction::Move || part_ != ScrollPart::Thumb) return;
  ScrollBar* sb = Bar();
  int along = 0;
  int length = 0;
  bool inside = false;
  if (!sb || !Locate(screen, &along, &length, &inside)) {
    Cancel();
    return;
  }
  const int pos = sb->PosFromThumb(along - grab_, length);
  // Moves that stay within one position send nothing.
  if (pos == sb->trackPos) return;
  sb->trackPos = pos;
  SendCode(SB_THUMBTRACK, pos);
}

void ScrollTracker::Finish() {
  WindowManager& wm = Wm();
  if (timer_) wm.Queue().KillInternalTimer(timer_);
  timer_ = 0;
  ScrollBar* sb = Bar();
  if (sb && part_ == ScrollPart::Thumb) {
    const int pos = sb->trackPos;
    SendCode(SB_THUMBPOSITION, pos);
    // Cleared only after the message, so its handler can still read trackPos. The bar is looked up
    // again because the window may be gone.
    if ((sb = Bar())) sb->tracking = false;
  }
  if (Active()) SendCode(SB_ENDSCROLL, 0);
  if (Active()) wm.Paint().InvalidateFrame(hwnd_);
  hwnd_ = nullptr;
  part_ = ScrollPart::None;
}

void ScrollTracker::Cancel() {
  if (timer_) Wm().Queue().KillInternalTimer(timer_);
  timer_ = 0;
  // Must come before hwnd_ is cleared, since Bar() finds the window through it.
  if (ScrollBar* sb = Bar()) sb->tracking = false;
  if (hwnd_) Wm().Paint().InvalidateFrame(hwnd_);
  hwnd_ = nullptr;
  part_ = ScrollPart::None;
}

ScrollPart ScrollTracker::Pressed(HWND hwnd, int bar) const {
  return Active() && hwnd == hwnd_ && bar == bar_ ? part_ : ScrollPart::None;
}

}  // namespace platform
