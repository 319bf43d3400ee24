#pragma once
// The presenter for a real desktop: one X window per top-level surface, sized to the
// client area (the desktop's window manager draws the frame), frames put from a kept
// copy (in memory shared with the server where it can, else with XPutImage) so that
// exposures are answered at once.  The desktop's scale comes from SX_SCALE or the
// Xft.dpi resource, read once when the display is opened; X sees device pixels, the
// window manager above logical ones.
//
// One class, its member functions in a source file per concern:
//   X11Presenter.cpp               the connection: opening and closing it, lookups, the clock
//   X11PresenterScreen.cpp         the screen, its monitors, where a surface is on it
//   X11PresenterWindowManager.cpp  what the window manager tells: its support, the frame,
//                                  the surface's state (minimised, maximised)
//   X11PresenterSurfaces.cpp       the windows, their properties and hints; show, move, focus
//   X11PresenterFrames.cpp         the kept frame of each surface, put on its window
//   X11PresenterEvents.cpp         waiting for events; surface and pointer events
//   X11PresenterKeyboard.cpp       the input method and key events
//   X11PresenterSelections.cpp     the clipboard and the primary selection (X11Selections)
//   X11PresenterSettings.cpp       the desktop's settings (XSETTINGS, resources), followed live
//   X11PresenterPointer.cpp        the pointer's shapes from the cursor theme, the bell

#include "platform/Presenter.h"
#include "gdi/DeviceScale.h"
#include "presenters/x11/X11PixelFormat.h"
#include "presenters/x11/ShmImage.h"
#include "presenters/x11/X11Selections.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class X11Presenter final : public Presenter {
 public:
  // Opens the display named by DISPLAY; throws std::runtime_error when it cannot.
  X11Presenter();
  ~X11Presenter() override;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  double Scale() override { return scale_.Factor(); }
  RECT ToDeviceScreen(HWND top, const RECT& screen) override;
  RECT PrimaryMonitorRect() override;
  RECT VirtualScreenRect() override;
  FrameExtents GetFrameExtents(HWND top) override;

  void CreateSurface(HWND top, const SurfaceInfo& info) override;
  void DestroySurface(HWND top) override;
  void SetTitle(HWND top, const std::string& title) override;
  void SetIcon(HWND top, const IconImage& icon) override;
  void ShowSurface(HWND top, bool show, bool activate) override;
  void MoveSurface(HWND top, const RECT& client) override;
  void FocusSurface(HWND top) override;
  void SetSurfaceState(HWND top, SurfaceState state) override;
  SurfaceState GetSurfaceState(HWND top) override;
  void Present(HWND top, const PixelBuffer& frame, const RECT& dirty) override;
  void PresentAreas(HWND top, const PixelBuffer& frame, std::span<const RECT> dirty) override;

  bool DispatchEvents(EventSink& sink, int timeoutMs, ExtraWait* extra = nullptr) override;
  DWORD Now() override;
  void OwnSelection(Selection which, const std::string& utf8) override;
  std::optional<std::string> ReadSelection(Selection which) override;
  bool SelectionHasText(Selection which) override;
  DesktopSettings Settings() override { return settings_; }
  void SetPointerShape(HWND top, PointerShape shape) override;
  void Bell() override;
  void SetTextCaret(HWND top, const RECT& caret) override;

  // The X window of a surface (for tests and diagnostics); 0 if there is none.
  Window WindowOf(HWND top) const;
  // Waits until the server has answered every request sent so far (tests: their refusals
  // are counted by then).
  void Sync() const;
  // Requests the server refused since the connection opened (for tests and diagnostics).
  static unsigned long RefusedRequests();
  // The resource the last refused request named (a window, a property's owner, ...).
  static unsigned long LastRefusedResource();

  // What the protocol carries: positions are 16-bit signed, a window's sizes 1..32767.
  static constexpr int kMinPosition = -32768;
  static constexpr int kMaxPosition = 32767;
  static constexpr int kMaxSize = 32767;
  static int HeldPosition(long long position);
  static unsigned HeldSize(long long size);

 private:
  // What the input method composes for a surface, kept from its drawing callbacks.
  struct Composition {
    X11Presenter* presenter = nullptr;
    HWND top = nullptr;
    std::wstring text;
    int caret = 0;
  };

  struct Surface {
    HWND top = nullptr;
    Window window = 0;
    XIC ic = nullptr;                          // made at the first key press
    std::unique_ptr<Composition> composition;  // where the input method lets us draw it
    std::optional<XPoint> spot;                // the caret, as last told to the input method
    XPoint caret{};                            // the caret, device pixels of the surface
    bool caretKnown = false;
    long eventMask = 0;
    SurfaceInfo info;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // last frame, in the visual's pixel format
    std::unique_ptr<ShmImage> shm;     // instead of pixels, where the server shares memory
    std::size_t rowBytes = 0;          // of pixels or shm
    int frameX = 0;                    // surface position of the kept frame
    int frameY = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool mapped = false;
    bool everMapped = false;  // only a window the window manager has shown has a state
    int configuredWidth = 0;  // device size of the last ConfigureNotify
    int configuredHeight = 0;
    bool focusWanted = false;  // asked for before the window was mapped
    RECT reported{};           // last client rect given to OnSurfaceConfigured
    RECT device{};             // the client area on the screen, device pixels
    POINT logicalOrigin{};     // where the window manager has device's origin
    std::optional<FrameExtents> extents;
    bool extentsRequested = false;
    PointerShape pointer = PointerShape::Arrow;
    bool pointerSet = false;  // else the window shows the root's pointer
  };

  // X11Presenter.cpp
  void ChooseVisual();
  // Whether the request of `serial` (the connection's NextRequest before it was made)
  // was refused, after a round trip; the refusal's text in `error`.
  bool Refused(unsigned long serial, std::string* error);
  Surface* Find(HWND top) const;
  Surface* FindByWindow(Window window) const;
  DWORD ServerTime(Time time);
  Atom Intern(const char* name);

  // X11PresenterScreen.cpp
  RECT DevicePrimaryMonitorRect();
  RECT DeviceVirtualScreenRect();
  RECT ScreenToLogical(const RECT& device) const;
  static void Place(Surface& surface, POINT logicalOrigin, const RECT& device);
  RECT ReadPrimaryMonitor();

  // X11PresenterWindowManager.cpp
  std::optional<FrameExtents> ReadFrameExtents(Window window);
  bool WmSupports(const char* name);
  FrameExtents DeviceFrameExtents(HWND top);
  // The _NET_WM_STATE message that adds (or removes) both maximised states.
  void RequestMaximized(const Surface& surface, bool maximized);

  // X11PresenterSurfaces.cpp
  void SetSizeHints(Surface& surface, const RECT& client);
  void SetMotifHints(Surface& surface);

  // X11PresenterFrames.cpp
  // Areas of the kept frame, the last one's completion awaited for all (ShmImage::Put).
  void PutPixels(Surface& surface, std::span<const RECT> areas);
  void PutPixels(Surface& surface, int x, int y, int width, int height);
  void ExitIfFirstFrameShown(Surface& surface);

  // X11PresenterEvents.cpp
  static unsigned Modifiers(unsigned state);  // MK_ and kModAlt bits of an X event's state
  // The surface that holds the pointer now, as the server says; null when none does.
  Surface* SurfaceUnderPointer() const;
  void Handle(XEvent& event, EventSink& sink);
  void AwaitCommitBefore(const XEvent& handedBack, EventSink& sink);
  void OnExpose(Surface& surface, const XExposeEvent& event, EventSink& sink);
  void OnMapNotify(Surface& surface, EventSink& sink);
  void OnUnmapNotify(Surface& surface);
  void OnDestroyNotify(Surface& surface, const XDestroyWindowEvent& event, EventSink& sink);
  void OnConfigureNotify(Surface& surface, XEvent& event, EventSink& sink);
  void ReportPlace(Surface& surface, int width, int height, EventSink& sink);
  void OnPropertyNotify(Surface& surface, const XPropertyEvent& event, EventSink& sink);
  void OnClientMessage(Surface& surface, const XClientMessageEvent& event, EventSink& sink);
  void OnFocusChange(Surface& surface, const XFocusChangeEvent& event, EventSink& sink);
  void OnButton(Surface& s, const XButtonEvent& b, EventSink& sink);
  void OnMotionNotify(Surface& surface, XEvent& event, EventSink& sink);
  void OnCrossing(Surface& surface, const XCrossingEvent& event, EventSink& sink);  // Enter and LeaveNotify

  // X11PresenterSettings.cpp
  void StartSettings();
  // Finds the settings manager (the selection's owner) and follows its list.
  void WatchSettingsManager();
  // What the resources, the environment and the settings manager say now.
  DesktopSettings ReadSettings();
  // True when the event was the settings' (the root's or the manager's window).
  bool HandleSettingsEvent(const XEvent& event, EventSink& sink);
  void ApplySettings(const DesktopSettings& settings, EventSink& sink);

  // X11PresenterPointer.cpp
  int DeviceCursorSize() const;
  Cursor CursorFor(PointerShape shape);
  void ReloadCursors();
  void FreeCursors(std::unordered_map<PointerShape, Cursor>& cursors);

  // X11PresenterKeyboard.cpp
  void OpenInputMethod();
  // Gives a window that takes keys its input context; true when it made one now.
  bool TakeInputContext(Surface& surface);
  void HandleKey(XKeyEvent& e, Surface& s, EventSink& sink);
  // Tells the input context where the caret is, if that changed.
  void TellSpot(Surface& s);
  void ReportComposition(const Composition& composition);
  // Xlib's types for them: the start an XICProc, the others XIMProcs (called with the
  // input context all the same).
  static int OnPreeditStart(XIC ic, XPointer client, XPointer call);
  static void OnPreeditDone(XIM ic, XPointer client, XPointer call);
  static void OnPreeditDraw(XIM ic, XPointer client, XPointer call);
  static void OnPreeditCaret(XIM ic, XPointer client, XPointer call);

  Display* display_ = nullptr;
  DeviceScale scale_;
  int screen_ = 0;
  Window root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  Colormap colormap_ = 0;
  bool ownColormap_ = false;
  std::optional<X11PixelFormat> format_;
  XIM im_ = nullptr;
  EventSink* sink_ = nullptr;  // while DispatchEvents runs: the input method calls back inside it
  bool imTried_ = false;
  int randrEvents_ = -1;                  // the RandR extension's first event; -1 without it
  std::optional<RECT> monitor_;           // the primary monitor, until the screens change
  std::optional<bool> haveWm_;            // a window manager that names itself was found
  std::optional<bool> wmAnswersExtents_;  // it lists _NET_REQUEST_FRAME_EXTENTS
  GC gc_ = nullptr;
  int shmCompletion_ = 0;  // event type of MIT-SHM's completion notice
  bool detectableRepeat_ = false;
  unsigned long lastFilteredKeySerial_ = 0;  // of the last key event given to the input method
  std::unordered_set<unsigned> keysDown_;
  bool timeSynced_ = false;
  Time lastServerTime_ = CurrentTime;  // of the last input event, for taking a selection
  std::unique_ptr<X11Selections> selections_;
  DWORD timeOffset_ = 0;
  bool exitAfterFirstFrame_ = false;
  std::unordered_map<HWND, std::unique_ptr<Surface>> surfaces_;
  std::unordered_map<Window, HWND> byWindow_;
  std::unordered_map<std::string, Atom> atoms_;
  DesktopSettings settings_;
  Atom settingsSelection_ = 0;  // _XSETTINGS_S<screen>
  Window settingsOwner_ = 0;    // the settings manager's window; 0 when none runs
  std::string resources_;       // the root's RESOURCE_MANAGER as last read
  bool haveXFixes_ = false;
  std::unordered_map<PointerShape, Cursor> cursors_;
};

}  // namespace platform
