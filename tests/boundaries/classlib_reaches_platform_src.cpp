// Must not compile: the window manager is private to the window system.
#include "classlib/controls/WinControl.h"
#include "wm/WindowManager.h"
