#pragma once
// What the system controls share: the window procedure that keeps a control's state object
// in window-extra slot 0, and the answers to the paint messages through its Paint(HDC).

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/WinGdi.h"
#include "platform/WinTypes.h"
#include "platform/WinUser.h"

namespace platform {

// The window procedure of a class whose windows each own a T in slot 0 (cbWndExtra of at
// least sizeof(void*)).  WM_NCCREATE makes the T, from the HWND when T allows it, else by
// T::Create(hwnd, const CREATESTRUCTW*), whose null refuses the window; WM_NCDESTROY
// deletes it; every message in between goes to T::Handle.  T makes this its friend.
template <class T>
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    std::unique_ptr<T> state;
    if constexpr (std::is_constructible_v<T, HWND>) state = std::make_unique<T>(hwnd);
    else state = T::Create(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    if (!state) return FALSE;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state.release()));
  }
  auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
  if (msg == WM_NCDESTROY) {
    std::unique_ptr<T>(reinterpret_cast<T*>(SetWindowLongPtrW(hwnd, 0, 0))).reset();
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

// Whether a control draws itself into the DC of WM_PRINTCLIENT or leaves it to the default.
enum class PrintClient { kDraw, kPassOn };

// Answers WM_PAINT by paint(HDC) between BeginPaint and EndPaint, WM_ERASEBKGND as done
// (paint covers the whole client area) and, with PrintClient::kDraw, WM_PRINTCLIENT by
// paint on the DC it brings.  Empty for any other message.
template <class PaintFn>
std::optional<LRESULT> AnswerPaintMessage(HWND hwnd, UINT msg, WPARAM wParam, PrintClient printClient,
                                          PaintFn&& paint) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (printClient != PrintClient::kDraw) return std::nullopt;
      paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return std::nullopt;
  }
}

// The font a control draws with: the one WM_SETFONT gave, else the stock GUI font.
inline HFONT ControlFont(HFONT font) { return font ? font : GetStockObject(DEFAULT_GUI_FONT); }

// The window's text as GetWindowTextW gives it.
inline std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// Sends WM_COMMAND with `code` to the control's parent.  The parent may destroy the
// control on the way, so a caller may touch nothing of it afterwards.
inline void NotifyParentCommand(HWND control, WORD code) {
  const auto id = static_cast<WORD>(GetWindowLongPtrW(control, GWLP_ID));
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

}  // namespace platform
