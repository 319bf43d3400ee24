#pragma once
// The message box behind MessageBoxW: a modal top-level window with an icon, the text and
// an OK button, run by its own message loop while its owner is disabled.

#include <memory>
#include <string>

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"

namespace platform {

class MessageBoxObserver;

class MessageBox : public ControlWindow {
 public:
  static constexpr LPCWSTR kClassName = L"#32770";
  // Copies the message into lParam (wParam characters with the terminator) as WM_GETTEXT
  // does the caption; with a null buffer, returns the message's length.
  static constexpr UINT kGetMessageText = WM_USER + 0x100;
  static constexpr int kMargin = 12;
  static constexpr int kIconSize = 32;
  static constexpr int kMaxTextWidth = 400;
  static constexpr int kButtonWidth = 75;
  static constexpr int kButtonHeight = 23;
  static constexpr int kStripPadding = 9;

  struct Layout {
    SIZE client;
    RECT icon;  // empty without an icon
    RECT text;
    RECT button;
    int stripTop = 0;
  };
  // Set by the box when it is answered; lives in MessageBoxW's frame, so it outlasts the box.
  struct Outcome {
    bool done = false;
    int result = 0;
  };
  struct Request {
    std::wstring text;
    UINT type = 0;
    Layout layout;
    Outcome* outcome = nullptr;
  };

  MessageBox(HWND hwnd, const Request& request);

  static Layout ComputeLayout(const std::wstring& text, const std::wstring& caption, UINT type);
  // Runs the box to its end; the body of MessageBoxW.
  static int Run(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

  // Null: nobody hears of the boxes (the program).  The observer outlives its installation.
  static void SetObserver(MessageBoxObserver* observer);

  HWND Button() const { return button_; }

 private:
  friend LRESULT ControlWindowProc<MessageBox>(HWND, UINT, WPARAM, LPARAM);

  // Null without the Request that CreateWindowExW must bring as its parameter.
  static std::unique_ptr<MessageBox> Create(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnCreate();
  LRESULT OnActivate(WPARAM wParam);
  LRESULT OnSetFocus();
  LRESULT OnCommand(WPARAM wParam);
  LRESULT OnClose();
  LRESULT OnGetMessageText(WPARAM wParam, LPARAM lParam);

  void Paint(HDC dc);
  void FocusButton();
  void End(int result);

  HWND button_ = nullptr;
  std::wstring text_;
  UINT type_;
  Layout layout_;
  Outcome* outcome_;
};

}  // namespace platform
