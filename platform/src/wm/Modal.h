#pragma once
// Modal loops: while a ModalScope lives, its window is the modal one.  Under the headless
// presenter an idle GetMessageW inside a modal scope calls the test's modal hook (or
// closes the modal window with WM_CLOSE when there is none); outside any modal scope an
// idle GetMessageW returns FALSE as if WM_QUIT had arrived, so no test can hang.
// A popup menu's loop is modal without blocking input to other windows: it takes the
// keys and the pointer itself.

#include "platform/ScopedValue.h"
#include "platform/WinTypes.h"

namespace platform {

class ModalScope {
 public:
  enum class Input { Blocked, Passed };
  explicit ModalScope(HWND modal, Input others = Input::Blocked);

 private:
  ScopedValue<HWND> modal_;
  ScopedValue<HWND> blocking_;
};

// The window whose loop blocks input to every window it does not own.
HWND CurrentModalWindow();
// The window of the innermost modal loop, whatever it blocks.
HWND CurrentModalLoop();

}  // namespace platform
