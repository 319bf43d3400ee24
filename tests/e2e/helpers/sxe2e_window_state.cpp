// A window that says on stdout, a line each time it changes, whether it is minimised,
// maximised or neither (IsIconic, IsZoomed); the keys M, X and N ask for each.
#include <cstdio>

#include "platform/WinUser.h"

namespace {

const char* StateOf(HWND hwnd) { return IsIconic(hwnd) ? "minimized" : IsZoomed(hwnd) ? "maximized" : "normal"; }

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const char* told = nullptr;
  switch (msg) {
    case WM_TIMER:
      if (const char* now = StateOf(hwnd); now != told) {
        told = now;
        std::printf("%s\n", now);
        std::fflush(stdout);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == 'M') ShowWindow(hwnd, SW_MINIMIZE);
      if (wParam == 'X') ShowWindow(hwnd, SW_MAXIMIZE);
      if (wParam == 'N') ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = L"SxWindowState";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"SxWindowState", L"WindowState", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  SetTimer(hwnd, 1, 50, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
