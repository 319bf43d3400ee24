#pragma once
// Where finished frames go and where input comes from.  The window manager talks to
// exactly one presenter: the X11 one for the program, the headless one for tests.

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

struct SurfaceInfo {
  std::string title;  // UTF-8
  RECT outer;         // screen coordinates, the frame included
  RECT client;        // screen coordinates of the area we draw
  bool resizable = true;
  bool minimizeBox = false;
  bool maximizeBox = false;
  bool decorated = true;       // false: a tooltip or other borderless popup
  bool modal = false;          // a message box
  bool passesPointer = false;  // the pointer acts on what lies below (a tip: WS_EX_TRANSPARENT)
  HWND owner = nullptr;        // the transient-for window
  // A resizable surface: the smallest size the person may drag it to, the desktop's
  // frame included (the window's minimum track size).
  SIZE minTrack;
};

// Sizes the desktop's window manager adds around our client area.
struct FrameExtents {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// What the desktop has made of a top-level surface.  A maximised surface minimised is
// minimised (and maximised again when restored).
enum class SurfaceState { Normal, Minimized, Maximized };

// A finished frame of a top-level window's client area: premultiplied ARGB32, as cairo
// keeps it, in device pixels.  It holds the part of the surface that can be seen, from
// (x, y) on.
struct PixelBuffer {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes
  int x = 0;       // surface position of the first pixel, device pixels
  int y = 0;
};

struct IconImage {
  int width = 0;
  int height = 0;
  const std::uint32_t* argb = nullptr;  // non-premultiplied, row-major
};

// Leave: the pointer left the surface; Enter: it came onto the surface at (x, y), moved
// there or because the surface was shown, moved or raised under it.  A surface that
// appears under the pointer gives a Leave on the one below, then an Enter on itself.
enum class MouseAction { Move, Down, Up, Wheel, HWheel, Leave, Enter };
enum class MouseButton { None, Left, Right, Middle };

struct MouseEvent {
  MouseAction action = MouseAction::Move;
  MouseButton button = MouseButton::None;
  int x = 0;  // surface (client) coordinates of the top-level window
  int y = 0;
  int wheelDelta = 0;      // multiples of WHEEL_DELTA, positive away from the user
  unsigned modifiers = 0;  // MK_SHIFT, MK_CONTROL; alt as kModAlt
  DWORD time = 0;
};

inline constexpr unsigned kModAlt = 0x1000;

struct KeyEvent {
  bool down = true;
  UINT vk = 0;             // virtual-key code
  unsigned modifiers = 0;  // MK_SHIFT, MK_CONTROL, kModAlt
  bool repeat = false;
  std::string text;  // UTF-8 the key produced (through the input method), if any
  DWORD time = 0;
  // The key as the device names it, for assistive technology, which binds its own
  // commands to these: the key symbol and its name, the hardware key code and the
  // modifier mask as the X server gives them.  Zero or empty where the presenter has none.
  unsigned keysym = 0;
  std::string keyName;
  unsigned keycode = 0;
  unsigned state = 0;
};

// The pointer's shape over a surface, as the desktop's cursor theme draws it.
enum class PointerShape {
  Arrow,
  IBeam,
  Wait,
  Cross,
  UpArrow,
  SizeNWSE,
  SizeNESW,
  SizeWE,
  SizeNS,
  SizeAll,
  No,
  Hand,
  AppStarting,
  Help,
  Hidden  // SetCursor(nullptr)
};

// How the desktop wants text rendered (Xft/Antialias, Hinting, HintStyle, RGBA).
struct FontRendering {
  enum class HintStyle { None, Slight, Medium, Full };
  enum class Subpixel { None, Rgb, Bgr, Vrgb, Vbgr };
  bool antialias = true;
  bool hinting = true;
  HintStyle hintStyle = HintStyle::Full;
  Subpixel subpixel = Subpixel::None;
  friend bool operator==(const FontRendering&, const FontRendering&) = default;
};

// What the person has chosen on the desktop (a settings daemon, else the resources).
struct DesktopSettings {
  UINT doubleClickMs = 500;
  bool caretBlinks = true;
  UINT caretBlinkMs = 530;  // one phase: shown, then hidden as long
  std::string cursorTheme;  // empty: the cursor library's default
  int cursorSize = 0;       // logical pixels; 0: the cursor library's default
  FontRendering fonts;
  friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// What the presenter reports; the window manager implements it.
class EventSink {
 public:
  virtual void OnMouse(HWND top, const MouseEvent& event) = 0;
  virtual void OnKey(HWND top, const KeyEvent& event) = 0;
  // The desktop moved or resized the surface (client area in screen coordinates).
  virtual void OnSurfaceConfigured(HWND top, const RECT& client) = 0;
  virtual void OnCloseRequest(HWND top) = 0;
  // Another client destroyed the surface's window: the surface shows nothing any more.
  virtual void OnSurfaceLost(HWND top) = 0;
  virtual void OnFocusChange(HWND top, bool focused) = 0;
  virtual void OnExpose(HWND top, const RECT& area) = 0;
  // The person changed a desktop setting; Presenter::Settings() has the new ones.
  virtual void OnSettingsChanged() = 0;
  // The desktop's scale changed (Presenter::Scale()): every window is painted anew for
  // the new device pixels; logical sizes and places stay.
  virtual void OnScaleChanged() = 0;
  // What an input method is composing (UTF-8, the caret `caret` characters into it),
  // shown at the caret until it commits it as typed text; empty: nothing any more.
  virtual void OnPreedit(HWND top, const std::string& text, int caret) = 0;

 protected:
  ~EventSink() = default;
};

// The desktop's shared texts: the clipboard (copy and paste) and the primary selection
// (the text selected last, pasted with the middle button).
enum class Selection { Clipboard, Primary };

// Descriptors that the presenter's wait watches besides its own (the accessibility
// bridge's D-Bus connections), so that one poll serves everything.  After the wait the
// presenter fills in `fds[i].revents` and calls `ready` before it handles its own events.
struct ExtraWait {
  std::vector<pollfd> fds;
  std::function<void()> ready;
};

// Coordinates and sizes that pass between the window manager and a presenter are logical
// pixels, but for frames (Present, PixelBuffer), which are device pixels: the presenter
// maps the one to the other at its desktop's scale.
class Presenter {
 public:
  virtual ~Presenter() = default;

  // Device pixels per logical pixel on this desktop (1, 1.25, 2, ...), fixed at start-up.
  virtual double Scale() = 0;
  // Where a rectangle of `top`, given in logical screen coordinates, lies on the real
  // screen, in device pixels (for what must name places on the real screen).
  virtual RECT ToDeviceScreen(HWND top, const RECT& screen) = 0;

  virtual RECT PrimaryMonitorRect() = 0;  // full area, screen coordinates
  virtual RECT VirtualScreenRect() = 0;
  virtual FrameExtents GetFrameExtents(HWND top) = 0;

  virtual void CreateSurface(HWND top, const SurfaceInfo& info) = 0;
  virtual void DestroySurface(HWND top) = 0;
  virtual void SetTitle(HWND top, const std::string& title) = 0;
  virtual void SetIcon(HWND top, const IconImage& icon) = 0;
  virtual void ShowSurface(HWND top, bool show, bool activate) = 0;
  virtual void MoveSurface(HWND top, const RECT& client) = 0;  // client area, screen coordinates
  virtual void FocusSurface(HWND top) = 0;
  // Asks the desktop to minimise, maximise or restore the surface (restoring a minimised
  // one gives back what it was before); the desktop may take its time or refuse.
  virtual void SetSurfaceState(HWND top, SurfaceState state) = 0;
  // The surface's state as the desktop reports it now.
  virtual SurfaceState GetSurfaceState(HWND top) = 0;
  // `dirty`: the part of the surface that changed, in its device pixels, within `frame`.
  virtual void Present(HWND top, const PixelBuffer& frame, const RECT& dirty) = 0;
  // One frame whose changes lie in several parts apart (two rows far from each other):
  // only they are copied.  By default each part is presented on its own.
  virtual void PresentAreas(HWND top, const PixelBuffer& frame, std::span<const RECT> dirty) {
    for (const RECT& r : dirty) Present(top, frame, r);
  }

  // Delivers every pending event to `sink`, waiting up to timeoutMs for the first
  // (-1: no limit, 0: do not wait) or for one of `extra`'s descriptors.  Returns false
  // once the display is gone for good.
  virtual bool DispatchEvents(EventSink& sink, int timeoutMs, ExtraWait* extra = nullptr) = 0;
  // Milliseconds of the clock that timers and message times use.
  virtual DWORD Now() = 0;

  // Makes the program the owner of `which`, holding `utf8`, for every other program to
  // read until one of them takes it over.  The text stays readable after the program's
  // windows are gone, while the presenter lives.
  virtual void OwnSelection(Selection which, const std::string& utf8) = 0;
  // The text of `which`, whoever owns it (the program itself included); nothing when no
  // one does, the owner has no text or gave none in good time.  May wait a little for
  // the owner, never without limit.
  virtual std::optional<std::string> ReadSelection(Selection which) = 0;
  // Whether `which` offers text, without reading it (as little waiting as ReadSelection).
  virtual bool SelectionHasText(Selection which) = 0;
  // The desktop's settings as last read (cheap: no round trip to the display).
  virtual DesktopSettings Settings() = 0;
  // The pointer's shape while it is over `top`.
  virtual void SetPointerShape(HWND top, PointerShape shape) = 0;
  // Rings the desktop's bell (MessageBeep).
  virtual void Bell() = 0;
  // Where text is typed into `top` now: the caret, in the surface's (logical) coordinates;
  // an input method puts what it composes, and its candidates, there.
  virtual void SetTextCaret(HWND top, const RECT& caret) = 0;
};

// Installs the presenter.  Until one is installed, the first window created installs
// the desktop's: SX_PRESENTER=x11|wayland chooses; unset, the Wayland one when
// WAYLAND_DISPLAY names a compositor that answers (else, with one line on stderr, the
// X11 one), the X11 one otherwise.  One that cannot reach its display ends the program
// with one line on stderr.
void SetPresenter(std::unique_ptr<Presenter> presenter);
Presenter& CurrentPresenter();
std::unique_ptr<Presenter> MakeX11Presenter();      // throws std::runtime_error without a display
std::unique_ptr<Presenter> MakeWaylandPresenter();  // throws std::runtime_error without a compositor

}  // namespace platform
