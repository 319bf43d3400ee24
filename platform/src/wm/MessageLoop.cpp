#include "wm/MessageLoop.h"

#include <cstdio>
#include <cstdlib>

#include "base/ProgramName.h"
#include "wm/WindowManager.h"

namespace platform {

namespace {

[[noreturn]] void DisplayLost() {
  std::fprintf(stderr, "%s: lost the connection to the display\n", ProgramName().c_str());
  std::exit(1);
}

}  // namespace

bool MessageLoop::Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait) {
  WindowManager& wm = Wm();
  auto matches = [&](const MSG& m) {
    if (filter && m.hwnd != filter && !wm.IsDescendant(filter, m.hwnd)) return false;
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
  };
  // The display is asked once a call and again after each wait, not on every round: a
  // round that goes on because input became messages, a paint posted something or a timer
  // fired has made nothing new arrive that it must see now, and asking costs a read of
  // the connection.  What does arrive is taken when the loop waits or on the next call.
  bool asked = false;
  for (;;) {
    if (!asked) {
      int ignored = 0;
      ExtraWait* extra = wm.Accessibility() ? wm.Accessibility()->Waits(ignored) : nullptr;
      if (!wm.Display().DispatchEvents(wm.Input(), 0, extra)) DisplayLost();
      asked = true;
    }
    if (wm.Queue().Take(out, matches, remove)) {
      if (remove) lastTime_ = out->time;
      return true;
    }
    if (wm.Input().ProcessOne()) continue;
    if (remove ? wm.Queue().TakeQuit(out) : wm.Queue().PeekQuit(out)) return true;
    bool painted = false;
    if (wm.Paint().Pending()) {
      wm.Paint().PaintAll();
      painted = true;
      if (wm.Queue().HasPosted() || wm.Input().HasPending()) continue;
    }
    wm.Paint().PresentAll();
    // Presenting may end the loop (a presenter asked to stop after the first frame).
    if (remove ? wm.Queue().TakeQuit(out) : wm.Queue().PeekQuit(out)) return true;
    if (wm.Queue().FireDue(wm.Now())) continue;
    if (wm.Accessibility() && wm.Accessibility()->AtIdle()) continue;
    if (!wait) return false;
    if (painted && wm.Paint().Pending()) continue;
    Block();  // which asks the display too
  }
}

void MessageLoop::Block() {
  WindowManager& wm = Wm();
  int timeout = -1;
  if (auto due = wm.Queue().NextDue()) {
    // The signed difference survives a wrap of the clock: due at 5 with now at 0xFFFFFFFB leaves
    // 10. An overdue timer gives 0, and -1 remains when there is no timer.
    const auto left = static_cast<std::int32_t>(*due - wm.Now());
    timeout = left > 0 ? left : 0;
  }
  ExtraWait* extra = wm.Accessibility() ? wm.Accessibility()->Waits(timeout) : nullptr;
  if (!wm.Display().DispatchEvents(wm.Input(), timeout, extra)) DisplayLost();
}

bool MessageLoop::Get(MSG* msg, HWND filter, UINT min, UINT max) {
  Retrieve(msg, filter, min, max, true, true);
  return msg->message != WM_QUIT;
}

bool MessageLoop::Peek(MSG* msg, HWND filter, UINT min, UINT max, UINT removeFlags) {
  return Retrieve(msg, filter, min, max, (removeFlags & 1) != 0, false);
}

void MessageLoop::Wait() {
  MSG msg;
  Retrieve(&msg, nullptr, 0, 0, false, true);
}

}  // namespace platform
