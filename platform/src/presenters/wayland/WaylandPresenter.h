#pragma once
// The presenter for a Wayland desktop: one wl_surface per top-level window, an
// xdg_toplevel for windows and an xdg_popup (no grab, no input) for tips, frames in
// shared memory, two buffers a surface so that one can be written while the compositor
// holds the other, paced by frame callbacks.  The compositor places windows; positions
// here are the ones the program set, kept so that what the program computes from them
// holds.  The desktop's scale comes from SX_SCALE, else the scale the compositor
// prefers for the surfaces (followed while the program runs), else the largest output
// scale read at start-up; buffers are in device pixels, told to the compositor by a
// viewport (any scale the compositor prefers, fractional ones) or the buffer scale
// (whole ones).  The compositor's decorations are asked for where it offers them; our
// frame is drawn where it leaves them to the window or offers none.  The member functions live in a source
// file per concern: WaylandPresenter.cpp the connection, the screen and the loop,
// WaylandPresenterSurfaces.cpp, WaylandPresenterFrames.cpp, WaylandPresenterInput.cpp.

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/DeviceScale.h"
#include "platform/Presenter.h"
#include "presenters/wayland/ShmBuffer.h"
#include "presenters/wayland/WaylandFrame.h"
#include "presenters/wayland/WaylandKeyboard.h"
#include "presenters/wayland/WaylandSelections.h"
#include "presenters/wayland/WaylandTextInput.h"
#include "presenters/wayland/WaylandWheel.h"

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_popup;
struct wp_viewporter;
struct wp_viewport;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wl_cursor_theme;

namespace platform {

class WaylandPresenter final : public Presenter {
 public:
  // Connects to the compositor WAYLAND_DISPLAY names; throws std::runtime_error when
  // none answers or it lacks what a window needs (wl_compositor, wl_shm, xdg_wm_base).
  WaylandPresenter();
  ~WaylandPresenter() override;
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;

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
  // All parts in one commit: presented one by one, the second would wait for the frame
  // callback of the first, a repaint of the compositor later.
  void PresentAreas(HWND top, const PixelBuffer& frame, std::span<const RECT> dirty) override;

  bool DispatchEvents(EventSink& sink, int timeoutMs, ExtraWait* extra = nullptr) override;
  DWORD Now() override;
  // The clipboard and the primary selection through the compositor's devices for them
  // (WaylandSelections), taken with the serial of the latest input event.
  void OwnSelection(Selection which, const std::string& utf8) override { selections_->Own(which, utf8, inputSerial_); }
  std::optional<std::string> ReadSelection(Selection which) override { return selections_->Read(which); }
  bool SelectionHasText(Selection which) override { return selections_->HasText(which); }
  // The desktop's settings: a Wayland compositor publishes none, so the defaults hold.
  DesktopSettings Settings() override { return {}; }
  void SetPointerShape(HWND top, PointerShape shape) override;
  // No bell: the core protocol has none and weston offers no extension for it.
  void Bell() override {}
  // Told to the input method through text-input (WaylandTextInput) while `top` has the
  // keyboard, kept for when it comes back.
  void SetTextCaret(HWND top, const RECT& caret) override;

 private:
  struct Surface {
    WaylandPresenter* presenter = nullptr;  // for the listeners, whose data is the surface
    HWND top = nullptr;
    SurfaceInfo info;
    RECT client{};  // logical screen coordinates, as the program set them
    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    xdg_popup* popup = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    // The compositor's decoration where it offers them (xdg-decoration): asked for its
    // own; what it chose is taken at the next configure.
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    std::optional<bool> pendingServerSide;
    bool shown = false;
    bool configured = false;  // the role's first configure was acknowledged
    bool activated = false;
    bool maximized = false;
    SIZE restoredSize{};  // the client area's before it was maximised
    // The frame we draw around a window where the compositor draws none, and the state of
    // its parts under the pointer.
    bool framed = false;
    WaylandFrame frame;
    WaylandFrame::Part hot = WaylandFrame::Part::Client;
    WaylandFrame::Part pressed = WaylandFrame::Part::Client;
    std::array<bool, 2> frameStale{true, true};  // per buffer: its frame is not painted yet
    bool frameChanged = false;                   // to be committed
    // What the toplevel's configure told, taken when the xdg_surface's configure ends it.
    int pendingWidth = 0;
    int pendingHeight = 0;
    bool pendingActivated = false;
    bool pendingMaximized = false;
    // The last frame, kept so that a frame can wait for the compositor and a buffer that
    // comes back can be brought up to date.
    std::vector<std::uint8_t> kept;
    int frameWidth = 0;
    int frameHeight = 0;
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers;
    std::array<RECT, 2> stale{};  // per buffer: where it lags behind the kept frame
    RECT damage{};                // changed since the last commit
    wl_callback* frameCallback = nullptr;
    bool presented = false;     // a frame of this showing reached the screen
    std::optional<RECT> caret;  // the text caret, logical coordinates of the wl_surface
  };

  static const wl_registry_listener kRegistryListener;
  static const wl_output_listener kOutputListener;
  static const wl_seat_listener kSeatListener;
  static const wl_pointer_listener kPointerListener;
  static const wl_keyboard_listener kKeyboardListener;
  static const wl_callback_listener kFrameListener;

  void Disconnect();
  void OnGlobal(std::uint32_t name, const char* interface, std::uint32_t version);
  void OnGlobalRemove(std::uint32_t name);
  void OnSeatCapabilities(std::uint32_t caps);
  Surface* Find(HWND top) const;
  Surface* FindBySurface(wl_surface* surface) const;
  void Map(Surface& s);
  void Unmap(Surface& s);
  void OnConfigure(Surface& s, std::uint32_t serial);
  void ApplyScale(Surface& s);
  // The compositor configured its decoration (true) or ours: the client area keeps its
  // size when the compositor leaves the window's size to us.
  void SetServerSide(Surface& s, bool serverSide);
  // Bounds the person may resize the whole window within, our frame included.
  void SetSizeBounds(Surface& s);
  // The compositor prefers `factor` for a surface: the desktop's scale follows it.
  void OnPreferredScale(double factor);
  // Copies the dirty part of `frame` to the kept copy of `top`'s surface and marks it
  // damaged; the surface, or null when there is nothing to present.
  Surface* Keep(HWND top, const PixelBuffer& frame, const RECT& dirty);
  // Hands the kept frame to the compositor when it may take one.
  void Commit(Surface& s);
  void OnFrameDone(Surface& s);
  [[noreturn]] void ConnectionLost();
  void Deliver(const MouseEvent& event);
  // The wheel's turns so far, to the client area under the pointer.
  void DeliverWheel();
  // The pointer moved on `s` to device point `at` of its surface: to its client area or
  // over the frame we draw.
  void PointerAt(Surface& s, POINT at);
  void OnButton(Surface& s, std::uint32_t serial, std::uint32_t button, bool down);
  void SetHot(Surface& s, WaylandFrame::Part hot);
  void FrameChanged(Surface& s);
  // Device pixels of the frame's left and top edges (where the client area begins) and
  // the whole surface's size.
  POINT DeviceClientOrigin(const Surface& s) const;
  SIZE DeviceOuterSize(const Surface& s) const;
  SIZE LogicalOuterSize(const Surface& s) const;
  void SetCursor(const char* name);
  static POINT ToDevicePoint(wl_fixed_t x, wl_fixed_t y, double factor);

  // Listener trampolines.
  static void XdgPing(void* data, xdg_wm_base* base, std::uint32_t serial);
  static void XdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width, std::int32_t height,
                                wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel* toplevel);
  static void PopupConfigure(void* data, xdg_popup* popup, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h);
  static void PopupDone(void* data, xdg_popup* popup);
  static void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1* decoration, std::uint32_t mode);
  static void PreferredScale(void* data, wp_fractional_scale_v1* fractionalScale, std::uint32_t scale);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  zxdg_decoration_manager_v1* decorationManager_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalScaleManager_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seatName_ = 0;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int width = 0;  // current mode, device pixels
    int height = 0;
    int scale = 1;
  };
  std::vector<Output> outputs_;
  DeviceScale scale_;
  bool scaleSet_ = false;             // by SX_SCALE, over what the compositor prefers
  bool scaleChanged_ = false;         // to be told to the window system
  bool scaleFromCompositor_ = false;  // its preferred scale, not the outputs', is the scale
  int bufferScale_ = 1;               // whole scales go as the buffer scale; 1 with a viewport
  bool useViewport_ = false;
  wl_cursor_theme* cursorTheme_ = nullptr;
  wl_surface* cursorSurface_ = nullptr;
  bool cursorTried_ = false;
  WaylandKeyboard keys_;
  EventSink* sink_ = nullptr;  // during DispatchEvents
  HWND pointerTop_ = nullptr;  // the surface under the pointer
  POINT pointerDevice_{};      // where on it, device pixels of the surface
  POINT pointerAt_{};          // logical, in its client area
  bool pointerInClient_ = false;
  int clientButtons_ = 0;  // held since a press in the client area: they stay the client's
  std::uint32_t enterSerial_ = 0;
  std::uint32_t inputSerial_ = 0;  // the latest key, button or keyboard focus
  std::unique_ptr<WaylandSelections> selections_;
  std::unique_ptr<WaylandTextInput> textInput_;
  const char* cursorShown_ = nullptr;
  const char* clientCursor_ = "left_ptr";  // what the window system asked for in the client area
  HWND keyboardTop_ = nullptr;
  WaylandWheel wheel_;
  std::uint32_t pointerVersion_ = 0;
  bool exitAfterFirstFrame_ = false;
  std::unordered_map<HWND, std::unique_ptr<Surface>> surfaces_;
};

}  // namespace platform
