#pragma once
// The default non-client area: borders, client edge and the two standard scroll bars.

#include "platform/WinTypes.h"
#include "wm/Window.h"

namespace platform::NonClient {

LRESULT CalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT HitTest(HWND hwnd, POINT screen);
void Paint(HWND hwnd);
// WM_NCMOUSEMOVE and WM_NCMOUSELEAVE: the scroll-bar arrow or thumb under the pointer
// lights up in the themed look, until the pointer leaves it.
LRESULT MouseMove(HWND hwnd, POINT screen);
LRESULT MouseLeave(HWND hwnd);
// Window coordinates; empty when the last computation reserved no such bar.
RECT BarRect(const Window& w, int bar);
RECT CornerRect(const Window& w);

}  // namespace platform::NonClient
