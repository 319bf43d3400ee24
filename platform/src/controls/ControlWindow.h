#pragma once
// What the system controls share: the state object each of their windows owns, the window
// procedure that keeps it in window-extra slot 0, and the answers to the paint messages
// through its Paint(HDC).

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/WinGdi.h"
#include "platform/WinTypes.h"
#include "platform/WinUser.h"

namespace platform {

// The base of a system control's state object.  A handler of the control may send a
// notification whose receiver destroys the control; the object then outlives the
// window until the outermost of its handlers returns, and a handler that goes on after
// a notification asks Alive() before it touches the window or what its owner gave it.
// (The window manager's own records need no such care: they are looked up by handle
// again after every message.)
class ControlWindow {
 public:
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

 protected:
  explicit ControlWindow(HWND hwnd) : hwnd_(hwnd) {}
  ~ControlWindow() = default;

  // False once the window has been destroyed.
  bool Alive() const { return !destroyed_; }
  // Sends WM_COMMAND with `code` to the parent.
  void NotifyParentCommand(WORD code) const {
    const auto id = static_cast<WORD>(GetWindowLongPtrW(hwnd_, GWLP_ID));
    SendMessageW(GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd_));
  }

  const HWND hwnd_;

 private:
  template <class T>
  friend LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // One handler of the object on the stack; the last to leave a destroyed object deletes it.
  template <class T>
  class Frame {
   public:
    explicit Frame(T* self) : self_(self) { ++self_->depth_; }
    ~Frame() {
      if (--self_->depth_ == 0 && self_->destroyed_) delete self_;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    T* self_;
  };

  // The window is gone: the object goes now, or with the last of its handlers.
  template <class T>
  static void Destroyed(T* self) {
    self->destroyed_ = true;
    if (self->depth_ == 0) delete self;
  }

  int depth_ = 0;
  bool destroyed_ = false;
};

// The window procedure of a class whose windows each own a T, derived from ControlWindow,
// in slot 0 (cbWndExtra of at least sizeof(void*)).  WM_NCCREATE makes the T: from the
// HWND, or the HWND and the CREATESTRUCTW, where T allows it, else by
// T::Create(hwnd, const CREATESTRUCTW*), whose null refuses the window.  Every message up
// to WM_NCDESTROY goes to T::Handle; the T is deleted after WM_NCDESTROY, once no handler
// of it runs.  T makes this its friend.
template <class T>
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static_assert(std::is_base_of_v<ControlWindow, T>);
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    std::unique_ptr<T> state;
    if constexpr (std::is_constructible_v<T, HWND>) state = std::make_unique<T>(hwnd);
    else if constexpr (std::is_constructible_v<T, HWND, const CREATESTRUCTW&>)
      state = std::make_unique<T>(hwnd, *create);
    else state = T::Create(hwnd, create);
    if (!state) return FALSE;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state.release()));
  }
  auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, 0, 0);
    ControlWindow::Destroyed(self);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  const ControlWindow::Frame<T> frame(self);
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
    case WM_ERASEBKGND: return 1;
    default: return std::nullopt;
  }
}

// The point a mouse or position message carries in its lParam.
inline POINT PointFromParam(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The font a control draws with: the one WM_SETFONT gave, else the stock GUI font.
inline HFONT ControlFont(HFONT font) { return font ? font : GetStockObject(DEFAULT_GUI_FONT); }

// The window's text as GetWindowTextW gives it.
inline std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

}  // namespace platform
