#pragma once
// Posted messages, the quit request and timers of the one GUI thread.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

class MessageQueue {
 public:
  void Post(const MSG& msg) { posted_.push_back(msg); }
  // The first posted message that `matches` accepts; removed when `remove`.
  bool Take(MSG* out, const std::function<bool(const MSG&)>& matches, bool remove);
  bool HasPosted() const { return !posted_.empty(); }
  void RemoveFor(HWND hwnd);

  void PostQuit(int code) {
    quit_ = true;
    quitCode_ = code;
  }
  bool TakeQuit(MSG* out);
  bool PeekQuit(MSG* out) const;

  // Window timers post WM_TIMER; internal ones (scroll-bar repeat, hover) run `action`.
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, DWORD now);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  UINT_PTR SetInternalTimer(UINT elapse, std::function<void()> action, DWORD now);
  void KillInternalTimer(UINT_PTR id);
  void KillTimersOf(HWND hwnd);
  // Posts WM_TIMER for due timers and runs due internal ones; true if anything happened.
  bool FireDue(DWORD now);
  std::optional<DWORD> NextDue() const;

  void Clear();

 private:
  struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
    std::function<void()> action;
    bool internal = false;
  };
  bool TimerMessagePending(const Timer& t) const;

  std::deque<MSG> posted_;
  bool quit_ = false;
  int quitCode_ = 0;
  std::vector<Timer> timers_;
  UINT_PTR nextThreadTimer_ = 0x7000;
  UINT_PTR nextInternal_ = 1;
};

}  // namespace platform
