#pragma once
// Modal loops: while a ModalScope lives, its window is the modal one.  Under the headless
// presenter an idle GetMessageW inside a modal scope calls the test's modal hook (or
// closes the modal window with WM_CLOSE when there is none); outside any modal scope an
// idle GetMessageW returns FALSE as if WM_QUIT had arrived, so no test can hang.

#include "platform/ScopedValue.h"
#include "platform/WinTypes.h"

namespace platform {

class ModalScope {
 public:
  explicit ModalScope(HWND modal);

 private:
  ScopedValue<HWND> modal_;
};

HWND CurrentModalWindow();

}  // namespace platform
