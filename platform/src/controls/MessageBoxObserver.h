#pragma once
// Who hears of every message box: one observer at most, installed from outside the
// window system's shipped code (the testing library records the boxes for tests).

#include <string>

#include "platform/WinTypes.h"

namespace platform {

struct MessageBoxShown {
  HWND box = nullptr;
  HWND owner = nullptr;
  std::wstring caption;
  std::wstring text;
  UINT type = 0;
  bool stopIcon = false;
};

class MessageBoxObserver {
 public:
  // The box is placed and about to be shown; its modal loop has not started yet.
  virtual void Opened(const MessageBoxShown& shown) = 0;
  // The box is gone, its owner enabled again; `result` is what MessageBoxW returns.
  virtual void Closed(HWND box, int result) = 0;

 protected:
  ~MessageBoxObserver() = default;
};

}  // namespace platform
