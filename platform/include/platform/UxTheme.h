#pragma once
// Visual styles.  The themed look is in effect only when the program's manifest asks for
// the common controls of version 6 and the system theme is active; the system theme is
// active unless the environment setting SX_THEME is "classic".

#include "platform/WinTypes.h"

BOOL IsThemeActive();
BOOL IsAppThemed();  // IsThemeActive() and the manifest's request
// Gives a window a theme subclass ("explorer" for the tree's own glyphs and highlight).
LONG SetWindowTheme(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList);
