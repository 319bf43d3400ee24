/*
 * Keeps posted messages in arrival order, a single quit flag and a list of timers, all for a loop
 * that polls them in that order. Window timers join the same queue as WM_TIMER messages when they
 * fall due, while internal timers run a callback and never appear as messages. Nothing here reads
 * the clock: callers pass in the current time, and NextDue tells the loop how long it may sleep.
 */
#include "wm/MessageQueue.h"

#include <algorithm>

namespace platform {

namespace {

// Floor for SetTimer only: a request of 0 or 3 becomes 10. Internal timers go down to 1.
constexpr UINT kMinimumElapse = 10;

// Due times wrap with the 32-bit clock; compare by signed difference.
bool IsDue(DWORD due, DWORD now) { return static_cast<std::int32_t>(now - due) >= 0; }

}  // namespace

// A message that is refused keeps its place, so a filtered call can take a later one first.
// Without `remove` the next call finds the same message again.
bool MessageQueue::Take(MSG* out, const std::function<bool(const MSG&)>& matches, bool remove) {
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!matches(*it)) continue;
    *out = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  return false;
}

void MessageQueue::RemoveFor(HWND hwnd) {
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                posted_.end());
}

bool MessageQueue::TakeQuit(MSG* out) {
  if (!PeekQuit(out)) return false;
  quit_ = false;
  return true;
}

bool MessageQueue::PeekQuit(MSG* out) const {
  // With no quit requested, `out` is left as it was.
  if (!quit_) return false;
  *out = MSG{};
  out->message = WM_QUIT;
  out->wParam = static_cast<WPARAM>(quitCode_);
  return true;
}

UINT_PTR MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, DWORD now) {
  elapse = std::max(elapse, kMinimumElapse);
  if (!hwnd) {
    auto existing = std::find_if(timers_.begin(), timers_.end(),
                                 [id](const Timer& t) { return !t.internal && !t.hwnd && t.id == id; });
    // A timer without a window keeps its id only if that id already names such a timer, which is
    // then restarted; otherwise the caller's number is replaced by a fresh one.
    if (id == 0 || existing == timers_.end()) id = nextThreadTimer_++;
  }
  for (Timer& t : timers_) {
    if (!t.internal && t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      // Setting a timer again restarts its period from now instead of adding a second entry.
      t.due = now + elapse;
      t.proc = proc;
      return id;
    }
  }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.due = now + elapse;
  t.proc = proc;
  timers_.push_back(std::move(t));
  return hwnd && id == 0 ? 1 : id;
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return !t.internal && t.hwnd == hwnd && t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  // A tick already posted goes too, so none arrives after the timer was killed.
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                               [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
                posted_.end());
  return true;
}

UINT_PTR MessageQueue::SetInternalTimer(UINT elapse, std::function<void()> action, DWORD now) {
  Timer t;
  // These ids have their own counter and may equal a window timer's id; the `internal` flag tells
  // them apart.
  t.id = nextInternal_++;
  t.elapse = std::max<UINT>(elapse, 1);
  t.due = now + t.elapse;
  t.action = std::move(action);
  t.internal = true;
  const UINT_PTR id = t.id;
  timers_.push_back(std::move(t));
  return id;
}

void MessageQueue::KillInternalTimer(UINT_PTR id) {
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.internal && t.id == id; }),
      timers_.end());
}

// Ticks already posted stay queued; RemoveFor is what drops a window's messages.
void MessageQueue::KillTimersOf(HWND hwnd) {
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [hwnd](const Timer& t) { return !t.internal && t.hwnd == hwnd; }),
      timers_.end());
}

bool MessageQueue::TimerMessagePending(const Timer& t) const {
  return std::any_of(posted_.begin(), posted_.end(),
                     [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == t.hwnd && m.wParam == t.id; });
}

bool MessageQueue::FireDue(DWORD now) {
  bool fired = false;
  // Actions are copied here and run after the loop, because one that sets or kills a timer changes
  // `timers_` and would invalidate the iteration.
  std::vector<std::function<void()>> actions;
  for (Timer& t : timers_) {
    if (!IsDue(t.due, now)) continue;
    // Counted from now, so missed periods are dropped: a 100 ms timer due at 1000 but seen at 1350
    // fires once and is next due at 1450.
    t.due = now + t.elapse;
    if (t.internal) {
      actions.push_back(t.action);
      continue;
    }
    // At most one tick per timer waits in the queue, however slowly messages are read.
    if (TimerMessagePending(t)) continue;
    MSG m;
    m.hwnd = t.hwnd;
    m.message = WM_TIMER;
    m.wParam = t.id;
    m.lParam = reinterpret_cast<LPARAM>(t.proc);
    m.time = now;
    posted_.push_back(m);
    fired = true;
  }
  for (auto& action : actions) {
    action();
    fired = true;
  }
  return fired;
}

std::optional<DWORD> MessageQueue::NextDue() const {
  std::optional<DWORD> best;
  for (const Timer& t : timers_) {
    // The signed difference keeps the order across the clock's wrap: 5 counts as 21 later than
    // 0xFFFFFFF0.
    if (!best || static_cast<std::int32_t>(t.due - *best) < 0) best = t.due;
  }
  return best;
}

// The id counters run on, so ids handed out earlier are not given out again.
void MessageQueue::Clear() {
  posted_.clear();
  quit_ = false;
  timers_.clear();
}

}  // namespace platform
