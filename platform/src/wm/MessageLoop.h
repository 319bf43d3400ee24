#pragma once
// Message retrieval: posted messages first, then input, then painting (and presenting
// whole frames at the idle point), then timers; an idle GetMessageW blocks in the
// presenter until the next event or timer.

#include "platform/WinTypes.h"

namespace platform {

class MessageLoop {
 public:
  bool Get(MSG* msg, HWND filter, UINT min, UINT max);  // false for WM_QUIT
  bool Peek(MSG* msg, HWND filter, UINT min, UINT max, UINT removeFlags);
  void Wait();
  DWORD LastMessageTime() const { return lastTime_; }
  void Reset() { lastTime_ = 0; }

 private:
  bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait);
  void Block();

  DWORD lastTime_ = 0;
};

}  // namespace platform
