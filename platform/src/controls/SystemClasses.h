#pragma once
// The window classes the window system provides itself.  The window manager calls
// EnsureSystemClasses() before it looks up a class name for the first time.
//
// A system control keeps its per-window state in a C++ object whose pointer sits in the
// first window-extra slot (GetWindowLongPtrW(hwnd, 0), cbWndExtra = sizeof(void*)); it
// is made in WM_NCCREATE and deleted in WM_NCDESTROY.

namespace platform {

void EnsureSystemClasses();

void RegisterButtonClass();
void RegisterEditClass();
void RegisterStaticClass();
void RegisterTooltipClass();
void RegisterMessageBoxClass();
void RegisterTreeViewClass();
void RegisterPopupMenuClass();

}  // namespace platform
