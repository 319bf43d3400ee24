#include "presenters/wayland/WaylandPresenter.h"

#include <poll.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/ProgramName.h"
#include "base/RectMath.h"
#include "presenters/KeysymMap.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// The presenter's connection: the compositor's globals, its outputs and seat, the scale,
// the screen as the program sees it, and the loop.  Surfaces, frames and input have
// files of their own (WaylandPresenterSurfaces.cpp, ...Frames.cpp, ...Input.cpp).

namespace platform {

namespace {

// What the compositor cannot tell a client: where its windows are.  The screen is the
// first output; windows are painted whole wherever the program put them, within this
// reach around it (a window far larger than the screen is painted in part, as on X11).
constexpr int kReachScreens = 1;

DWORD MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms =
      static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
  return static_cast<DWORD>(ms & 0xFFFFFFFFull);
}

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

std::unique_ptr<Presenter> MakeWaylandPresenter() { return std::make_unique<WaylandPresenter>(); }

const wl_registry_listener WaylandPresenter::kRegistryListener = {
    .global = [](void* data, wl_registry*, std::uint32_t name, const char* interface,
                 std::uint32_t version) { static_cast<WaylandPresenter*>(data)->OnGlobal(name, interface, version); },
    .global_remove = [](void* data, wl_registry*,
                        std::uint32_t name) { static_cast<WaylandPresenter*>(data)->OnGlobalRemove(name); },
};

const wl_output_listener WaylandPresenter::kOutputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                   const char*, std::int32_t) {},
    .mode =
        [](void* data, wl_output* output, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
          if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
          for (Output& o : static_cast<WaylandPresenter*>(data)->outputs_)
            if (o.output == output) {
              o.width = width;
              o.height = height;
            }
        },
    .done = [](void*, wl_output*) {},
    .scale =
        [](void* data, wl_output* output, std::int32_t factor) {
          for (Output& o : static_cast<WaylandPresenter*>(data)->outputs_)
            if (o.output == output) o.scale = std::max(1, factor);
        },
};

const wl_seat_listener WaylandPresenter::kSeatListener = {
    .capabilities = [](void* data, wl_seat*,
                       std::uint32_t caps) { static_cast<WaylandPresenter*>(data)->OnSeatCapabilities(caps); },
    .name = [](void*, wl_seat*, const char*) {},
};

void WaylandPresenter::XdgPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

WaylandPresenter::WaylandPresenter() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  display_ = wl_display_connect(nullptr);
  if (!display_)
    throw std::runtime_error(std::string("cannot reach the Wayland compositor \"") +
                             (name && *name ? name : "wayland-0") + "\": " + std::strerror(errno));
  selections_ = std::make_unique<WaylandSelections>(display_);
  textInput_ = std::make_unique<WaylandTextInput>(WaylandTextInput::Handlers{
      .commit =
          [this](const std::string& text) {
            KeyEvent k;
            k.text = text;
            k.time = Now();
            if (sink_ && keyboardTop_) sink_->OnKey(keyboardTop_, k);
          },
      .preedit =
          [this](const std::string& text, int caret) {
            if (sink_ && keyboardTop_) sink_->OnPreedit(keyboardTop_, text, caret);
          },
      .key =
          [this](std::uint32_t keysym, bool down) {
            KeyEvent k;
            k.down = down;
            k.vk = VirtualKeyOfKeysym(keysym);
            k.keysym = keysym;
            k.modifiers = keys_.Modifiers();
            k.time = Now();
            if (sink_ && keyboardTop_ && k.vk != 0) sink_->OnKey(keyboardTop_, k);
          },
  });
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then what binding them told (output modes and scales, the seat's devices).
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
    wl_display_disconnect(display_);
    throw std::runtime_error("the Wayland compositor stopped answering");
  }
  const char* missing = !compositor_ ? "wl_compositor" : !shm_ ? "wl_shm" : !wmBase_ ? "xdg_wm_base" : nullptr;
  if (missing) {
    Disconnect();
    throw std::runtime_error(std::string("the Wayland compositor offers no ") + missing + ", which windows need");
  }
  selections_->SetSeat(seat_);
  textInput_->SetSeat(seat_);

  int outputScale = 1;
  for (const Output& o : outputs_) outputScale = std::max(outputScale, o.scale);
  std::string warning;
  const std::optional<std::string> dpi = std::to_string(96 * outputScale);
  const char* setting = std::getenv("SX_SCALE");
  scale_ = DeviceScale::FromDesktop(setting, dpi, &warning);
  scaleSet_ = DeviceScale::SettingDecides(setting);
  if (!warning.empty()) std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), warning.c_str());
  const double factor = scale_.Factor();
  if (fractionalScaleManager_ && !viewporter_) {
    // A fractional scale can only be told through a viewport.
    wp_fractional_scale_manager_v1_destroy(fractionalScaleManager_);
    fractionalScaleManager_ = nullptr;
  }
  if (fractionalScaleManager_ || (factor != std::floor(factor) && viewporter_)) {
    // Buffers in device pixels shown at the surface's logical size: any scale, and one
    // the compositor changes at run time, without a new buffer scale.
    useViewport_ = true;
  } else if (factor == std::floor(factor)) {
    bufferScale_ = static_cast<int>(factor);
  } else {
    // Without a viewport a fractional buffer cannot be told apart from a bigger window:
    // the compositor scales the next whole scale down instead.
    bufferScale_ = static_cast<int>(std::ceil(factor));
  }
  const char* exitFlag = std::getenv("SX_EXIT_AFTER_FIRST_FRAME");
  exitAfterFirstFrame_ = exitFlag && std::strcmp(exitFlag, "1") == 0;
}

WaylandPresenter::~WaylandPresenter() { Disconnect(); }

void WaylandPresenter::Disconnect() {
  if (!display_) return;
  while (!surfaces_.empty()) DestroySurface(surfaces_.begin()->first);
  if (cursorSurface_) wl_surface_destroy(cursorSurface_);
  if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
  selections_.reset();
  textInput_.reset();
  if (pointer_) wl_pointer_destroy(pointer_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  if (seat_) wl_seat_destroy(seat_);
  for (const Output& o : outputs_) wl_output_destroy(o.output);
  outputs_.clear();
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (decorationManager_) zxdg_decoration_manager_v1_destroy(decorationManager_);
  if (fractionalScaleManager_) wp_fractional_scale_manager_v1_destroy(fractionalScaleManager_);
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
  display_ = nullptr;
}

void WaylandPresenter::OnGlobal(std::uint32_t name, const char* interface, std::uint32_t version) {
  const std::string_view i(interface);
  if (i == wl_compositor_interface.name) {
    compositor_ = Bind<wl_compositor>(registry_, name, &wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name) {
    shm_ = Bind<wl_shm>(registry_, name, &wl_shm_interface, version, 1);
  } else if (i == xdg_wm_base_interface.name) {
    wmBase_ = Bind<xdg_wm_base>(registry_, name, &xdg_wm_base_interface, version, 3);
    static const xdg_wm_base_listener listener = {.ping = &WaylandPresenter::XdgPing};
    xdg_wm_base_add_listener(wmBase_, &listener, this);
  } else if (i == wp_viewporter_interface.name) {
    viewporter_ = Bind<wp_viewporter>(registry_, name, &wp_viewporter_interface, version, 1);
  } else if (i == zxdg_decoration_manager_v1_interface.name) {
    decorationManager_ =
        Bind<zxdg_decoration_manager_v1>(registry_, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (i == wp_fractional_scale_manager_v1_interface.name) {
    fractionalScaleManager_ =
        Bind<wp_fractional_scale_manager_v1>(registry_, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (i == wl_output_interface.name) {
    Output o;
    o.output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 2);
    o.name = name;
    wl_output_add_listener(o.output, &kOutputListener, this);
    outputs_.push_back(o);
  } else if (i == "zwp_text_input_manager_v1") {
    textInput_->Bind(registry_, name, version);
  } else if (i == "zwp_text_input_manager_v3") {
    textInput_->BindV3(registry_, name);
  } else if (i == wl_data_device_manager_interface.name) {
    selections_->Bind(registry_, name, version);
  } else if (i == zwp_primary_selection_device_manager_v1_interface.name) {
    selections_->BindPrimary(registry_, name);
  } else if (i == wl_seat_interface.name && !seat_) {
    // Version 8 tells a high-resolution wheel's 120ths of a notch instead of notches.
    seat_ = Bind<wl_seat>(registry_, name, &wl_seat_interface, version, 8);
    seatName_ = name;
    wl_seat_add_listener(seat_, &kSeatListener, this);
  }
}

void WaylandPresenter::OnGlobalRemove(std::uint32_t name) {
  if (seat_ && name == seatName_) {
    OnSeatCapabilities(0);
    selections_->SetSeat(nullptr);
    textInput_->SetSeat(nullptr);
    wl_seat_destroy(seat_);
    seat_ = nullptr;
    return;
  }
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it)
    if (it->name == name) {
      wl_output_destroy(it->output);
      outputs_.erase(it);
      return;
    }
}

void WaylandPresenter::OnSeatCapabilities(std::uint32_t caps) {
  const bool pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    pointerVersion_ = wl_pointer_get_version(pointer_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!pointer && pointer_) {
    wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
    pointerTop_ = nullptr;
  }
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!keyboard && keyboard_) {
    wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
    keyboardTop_ = nullptr;
    textInput_->Focus(nullptr, nullptr, std::nullopt);
    keys_.ReleaseAll();
  }
}

void WaylandPresenter::ConnectionLost() {
  const int error = wl_display_get_error(display_);
  std::uint32_t code = 0;
  const wl_interface* interface = nullptr;
  if (error == EPROTO) {
    wl_display_get_protocol_error(display_, &interface, &code);
    std::fprintf(stderr, "%s: the Wayland compositor ended the connection for a protocol error (%s %u)\n",
                 ProgramName().c_str(), interface ? interface->name : "unknown interface", code);
  } else {
    std::fprintf(stderr, "%s: lost the connection to the Wayland compositor (%s)\n", ProgramName().c_str(),
                 std::strerror(error ? error : EPIPE));
  }
  std::fflush(stderr);
  _exit(1);
}

// The compositor prefers a scale for each surface (wp_fractional_scale_v1, at its
// creation and whenever it moves to another output or the output's scale changes); the
// window system has one desktop scale, which follows the latest told.  The frames at the
// old scale are dropped: the compositor shows the last one stretched until the window
// system has painted anew.
void WaylandPresenter::OnPreferredScale(double factor) {
  if (scaleSet_) return;
  const DeviceScale next(factor);
  scaleFromCompositor_ = true;
  if (next.Factor() == scale_.Factor()) return;
  scale_ = next;
  for (auto& [top, s] : surfaces_) {
    std::vector<std::uint8_t>().swap(s->kept);
    s->frameWidth = s->frameHeight = 0;
    s->damage = RECT{};
    s->frameStale = {true, true};
  }
  // The cursors are loaded anew at the new scale when next shown.
  if (cursorSurface_) wl_surface_destroy(cursorSurface_);
  if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
  cursorSurface_ = nullptr;
  cursorTheme_ = nullptr;
  cursorTried_ = false;
  cursorShown_ = nullptr;
  scaleChanged_ = true;
}

DWORD WaylandPresenter::Now() { return MonotonicMs(); }

RECT WaylandPresenter::PrimaryMonitorRect() {
  int width = 1280, height = 1024;
  if (!outputs_.empty() && outputs_.front().width > 0) {
    // The output's mode is in its own pixels; the screen the program sees is logical.
    // A compositor with fractional scales tells the output's scale rounded up; the scale
    // it prefers for the windows is the output's own.
    const Output& o = outputs_.front();
    const double outputScale = scaleFromCompositor_ ? scale_.Factor() : o.scale;
    width = scale_.ToLogicalCovering(static_cast<int>(std::lround(o.width * scale_.Factor() / outputScale)));
    height = scale_.ToLogicalCovering(static_cast<int>(std::lround(o.height * scale_.Factor() / outputScale)));
  }
  return RECT{0, 0, width, height};
}

RECT WaylandPresenter::VirtualScreenRect() {
  const RECT screen = PrimaryMonitorRect();
  const int w = Width(screen) * kReachScreens, h = Height(screen) * kReachScreens;
  return RECT{screen.left - w, screen.top - h, screen.right + w, screen.bottom + h};
}

RECT WaylandPresenter::ToDeviceScreen(HWND, const RECT& screen) { return scale_.ToDevice(screen); }

FrameExtents WaylandPresenter::GetFrameExtents(HWND top) {
  const Surface* s = Find(top);
  return s && s->framed ? s->frame.Extents() : FrameExtents{};
}

// Surface coordinates are logical but fractional; the device pixel under the pointer
// names the logical one, as on X11.
POINT WaylandPresenter::ToDevicePoint(wl_fixed_t x, wl_fixed_t y, double factor) {
  return POINT{static_cast<LONG>(std::floor(wl_fixed_to_double(x) * factor)),
               static_cast<LONG>(std::floor(wl_fixed_to_double(y) * factor))};
}

POINT WaylandPresenter::DeviceClientOrigin(const Surface& s) const {
  if (!s.framed) return POINT{0, 0};
  const FrameExtents e = s.frame.Extents();
  return POINT{scale_.ToDevice(e.left), scale_.ToDevice(e.top)};
}

SIZE WaylandPresenter::DeviceOuterSize(const Surface& s) const {
  if (!s.framed) return SIZE{s.frameWidth, s.frameHeight};
  const FrameExtents e = s.frame.Extents();
  return SIZE{s.frameWidth + scale_.ToDevice(e.left) + scale_.ToDevice(e.right),
              s.frameHeight + scale_.ToDevice(e.top) + scale_.ToDevice(e.bottom)};
}

SIZE WaylandPresenter::LogicalOuterSize(const Surface& s) const {
  const FrameExtents e = s.framed ? s.frame.Extents() : FrameExtents{};
  return SIZE{Width(s.client) + e.left + e.right, Height(s.client) + e.top + e.bottom};
}

bool WaylandPresenter::DispatchEvents(EventSink& sink, int timeoutMs, ExtraWait* extra) {
  sink_ = &sink;
  struct Clear {
    EventSink*& sink;
    ~Clear() { sink = nullptr; }
  } clear{sink_};
  if (wl_display_dispatch_pending(display_) < 0) ConnectionLost();
  while (wl_display_prepare_read(display_) != 0)
    if (wl_display_dispatch_pending(display_) < 0) ConnectionLost();
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    ConnectionLost();
  }
  // A held key repeats on our own clock.
  const int repeatWait = keyboardTop_ ? keys_.MsUntilRepeat(Now()) : -1;
  int wait = timeoutMs;
  if (repeatWait >= 0 && (wait < 0 || repeatWait < wait)) wait = repeatWait;
  std::vector<pollfd> fds{pollfd{wl_display_get_fd(display_), POLLIN, 0}};
  if (extra) fds.insert(fds.end(), extra->fds.begin(), extra->fds.end());
  const int ready = poll(fds.data(), fds.size(), wait);
  if (extra)
    for (std::size_t i = 0; i < extra->fds.size(); ++i) extra->fds[i].revents = fds[i + 1].revents;
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
    if (wl_display_read_events(display_) < 0) ConnectionLost();
  } else {
    wl_display_cancel_read(display_);
  }
  if (extra && extra->ready) extra->ready();
  if (wl_display_dispatch_pending(display_) < 0) ConnectionLost();
  if (keyboardTop_)
    for (const KeyEvent& k : keys_.TakeRepeats(Now())) sink.OnKey(keyboardTop_, k);
  if (std::exchange(scaleChanged_, false)) sink.OnScaleChanged();
  // Buffers the compositor gave back may let waiting frames go.
  for (auto& [top, s] : surfaces_) Commit(*s);
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) ConnectionLost();
  return true;
}

}  // namespace platform
