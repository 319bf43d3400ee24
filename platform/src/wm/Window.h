#pragma once
// One window's state.  The handle table owns it and frees it as the window is released;
// everything else refers to a window by its handle and looks it up again after any
// message, since a handler may destroy it.  A handle carries its slot's generation, so a
// stale one finds nothing: that is the one guard a record needs, as no code runs on a
// record the way a control's handlers run on its state (controls/ControlWindow.h).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "base/RectSet.h"
#include "gdi/BackBuffer.h"
#include "wm/ScrollBar.h"

namespace platform {

struct WindowClass {
  std::wstring name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cbWndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ATOM atom = 0;
};

// What the default non-client computation reserved, so that painting and hit-testing
// agree with it until the next computation, whatever the style bits say meanwhile.
struct NonClientLayout {
  RECT insets;  // from the window's edges to the area inside its border
  bool vscroll = false;
  bool hscroll = false;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<const WindowClass> windowClass;
  // The system class whose procedure a superclass passes its messages on to, as the
  // original learns it from the first WM_NCCREATE that reaches a system procedure.
  std::shared_ptr<const WindowClass> realClass;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;
  std::map<std::wstring, void*> props;
  std::string text;  // UTF-8
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first

  RECT rect;    // window rectangle: parent client coordinates, screen for a top-level
  RECT client;  // client rectangle in the same coordinates as `rect`
  NonClientLayout nc;
  ScrollBar vbar;
  ScrollBar hbar;

  RectSet update;  // client coordinates; empty: nothing to paint in the client
  bool erasePending = false;
  bool ncPending = false;
  bool redrawOff = false;

  bool destroying = false;
  WORD uiState = 0;          // the UISF_ cues this window hides
  HWND lastFocus = nullptr;  // top-level: the child that gets the focus on activation
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;

  // Top-level windows only.
  std::unique_ptr<BackBuffer> buffer;
  FrameExtents frame;
  bool surfaceCreated = false;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

}  // namespace platform
