#pragma once
// The popup menu window class ("#32768") and the loop that tracks one: the menu takes the
// pointer (capture) and the keys while the focus stays where it was, and ends with a
// chosen item or dismissed (Escape, a click elsewhere, the program deactivated).

#include <cstddef>
#include <vector>

#include "platform/WinTypes.h"
#include "controls/ControlWindow.h"

namespace platform {

class Menu;

class PopupMenu : public ControlWindow {
 public:
  static constexpr const wchar_t* kClassName = L"#32768";
  // Private messages, for assistive technology and tests: the hot item's index (-1:
  // none); the items' count; item wParam into the ItemView at lParam (FALSE: none).
  static constexpr UINT kGetHotItem = WM_USER + 0x500;
  static constexpr UINT kGetItemCount = WM_USER + 0x501;
  static constexpr UINT kGetItem = WM_USER + 0x502;
  // Plain data: the accessibility module, with a C++ runtime of its own, reads it.
  struct ItemView {
    wchar_t text[256] = {};  // without the mnemonic marks, cut to fit
    bool separator = false;
    bool disabled = false;
    RECT rect{};  // client coordinates
  };

  // What a tracking loop asks of its window and hears back; lpCreateParams of the window.
  struct Request {
    HMENU menu = nullptr;
    UINT flags = 0;
    HWND owner = nullptr;
    bool done = false;
    UINT chosen = 0;  // the id, once done
  };

  PopupMenu(HWND hwnd, const CREATESTRUCTW& create);

  // Shows the menu at `at` (screen), kept clear of `exclude`, and runs until it ends; the
  // chosen item's id, 0 if none.
  static UINT Track(HMENU handle, UINT flags, POINT at, HWND owner, const RECT* exclude);

 private:
  friend LRESULT ControlWindowProc<PopupMenu>(HWND, UINT, WPARAM, LPARAM);

  struct Row {
    int top = 0;
    int bottom = 0;
  };

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyDown(WPARAM wParam);
  LRESULT OnChar(WPARAM wParam);
  LRESULT OnMouseMove(LPARAM lParam);
  LRESULT OnButtonDown(LPARAM lParam);
  LRESULT OnButtonUp(LPARAM lParam);
  LRESULT OnGetItem(WPARAM wParam, LPARAM lParam);

  void Paint(HDC dc);
  Menu* Items() const;
  // Rows of the items in client coordinates, laid out for the current look.
  static std::vector<Row> Layout(const Menu& menu, SIZE* size);
  int ItemAt(POINT client) const;
  void SetHot(int index);
  void MoveHot(int step);
  void Choose(int index);
  void Dismiss();

  Request* request_;
  int hot_ = -1;
};

}  // namespace platform
