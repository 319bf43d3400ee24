#pragma once
// A window class for the window manager's tests: it records every message and lets a
// test answer some of them itself.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/Headless.h"
#include "platform/Windows.h"

namespace sxtest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// Returns a result to answer the message, or nullopt for the default handling.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline Handler& CurrentHandler() {
  static Handler handler;
  return handler;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Logged{hwnd, msg, wParam, lParam});
  if (auto& h = CurrentHandler()) {
    if (auto r = h(hwnd, msg, wParam, lParam)) return *r;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline constexpr const wchar_t* kTestClass = L"SxTestWindow";

inline void RegisterTestClass() {
  WNDCLASSW wc;
  if (GetClassInfoW(GetModuleHandleW(nullptr), kTestClass, &wc)) return;
  wc = WNDCLASSW{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RecordingProc;
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kTestClass;
  RegisterClassW(&wc);
}

// Starts every test from an empty headless desktop.
inline void Fresh(const platform::headless::Options& options = {}) {
  CurrentHandler() = nullptr;  // the last test's handler may refer to what it no longer has
  platform::headless::Use(options);
  RegisterTestClass();
  Log().clear();
}

inline HWND MakeTop(int width, int height, DWORD style = WS_OVERLAPPED | WS_VISIBLE, int x = 100, int y = 100) {
  return CreateWindowExW(0, kTestClass, L"top", style, x, y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

inline HWND MakeChild(HWND parent, int x, int y, int width, int height, DWORD style = 0, DWORD exStyle = 0,
                      const wchar_t* text = L"") {
  return CreateWindowExW(exStyle, kTestClass, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Leaves no handler that refers to a finished test, and no window behind.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    CurrentHandler() = nullptr;
    platform::headless::Use();
  }
};

inline std::vector<UINT> MessagesOf(HWND hwnd) {
  std::vector<UINT> out;
  for (const Logged& l : Log()) {
    if (l.hwnd == hwnd) out.push_back(l.msg);
  }
  return out;
}

inline RECT ClientOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

}  // namespace sxtest
