#include "presenters/wayland/WaylandPresenter.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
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
#include "platform/UxTheme.h"
#include "platform/WinUser.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform {

namespace {

constexpr const char* kAppId = "sxdemo";
// What the compositor cannot tell a client: where its windows are.  The screen is the
// first output; windows are painted whole wherever the program put them, within this
// reach around it (a window far larger than the screen is painted in part, as on X11).
constexpr int kReachScreens = 1;
constexpr int kCursorSize = 24;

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

// ---- listeners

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

const wl_pointer_listener WaylandPresenter::kPointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
          auto* self = static_cast<WaylandPresenter*>(data);
          self->enterSerial_ = serial;
          self->cursorShown_ = nullptr;
          Surface* s = self->FindBySurface(surface);
          if (!s) return;
          self->pointerTop_ = s->top;
          self->pointerInClient_ = false;
          self->clientButtons_ = 0;
          self->PointerAt(*s, ToDevicePoint(x, y, self->scale_.Factor()));
        },
    .leave =
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
          auto* self = static_cast<WaylandPresenter*>(data);
          Surface* s = self->pointerTop_ ? self->Find(self->pointerTop_) : nullptr;
          if (!s) return;
          if (self->pointerInClient_) {
            MouseEvent m;
            m.action = MouseAction::Leave;
            self->Deliver(m);
          }
          self->SetHot(*s, WaylandFrame::Part::Client);
          self->pointerTop_ = nullptr;
          self->pointerInClient_ = false;
          self->clientButtons_ = 0;
        },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
          auto* self = static_cast<WaylandPresenter*>(data);
          if (Surface* s = self->pointerTop_ ? self->Find(self->pointerTop_) : nullptr)
            self->PointerAt(*s, ToDevicePoint(x, y, self->scale_.Factor()));
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button, std::uint32_t state) {
          auto* self = static_cast<WaylandPresenter*>(data);
          if (Surface* s = self->pointerTop_ ? self->Find(self->pointerTop_) : nullptr)
            self->OnButton(*s, serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
          auto* self = static_cast<WaylandPresenter*>(data);
          if (axis > WL_POINTER_AXIS_HORIZONTAL_SCROLL) return;
          const bool vertical = axis == WL_POINTER_AXIS_VERTICAL_SCROLL;
          // Positive values go down or right; a wheel's notch is 10 units where the
          // compositor tells no notches of its own.
          int notches = std::exchange(self->axisDiscrete_[axis], 0);
          if (notches == 0) {
            double& sum = self->axisAccumulated_[axis];
            sum += wl_fixed_to_double(value);
            notches = static_cast<int>(sum / 10.0);
            sum -= notches * 10.0;
          }
          if (notches == 0 || !self->pointerInClient_) return;
          MouseEvent m;
          m.action = vertical ? MouseAction::Wheel : MouseAction::HWheel;
          m.wheelDelta = (vertical ? -notches : notches) * WHEEL_DELTA;
          self->Deliver(m);
        },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis) {
          if (axis <= WL_POINTER_AXIS_HORIZONTAL_SCROLL)
            static_cast<WaylandPresenter*>(data)->axisAccumulated_[axis] = 0;
        },
    .axis_discrete =
        [](void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete) {
          if (axis <= WL_POINTER_AXIS_HORIZONTAL_SCROLL)
            static_cast<WaylandPresenter*>(data)->axisDiscrete_[axis] = discrete;
        },
};

const wl_keyboard_listener WaylandPresenter::kKeyboardListener = {
    .keymap =
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
          auto* self = static_cast<WaylandPresenter*>(data);
          if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
              // The text ends with a NUL inside `size`; a keymap without one is not taken.
              const char* text = static_cast<const char*>(map);
              if (std::memchr(text, '\0', size) && !self->keys_.SetKeymap(text))
                std::fprintf(stderr, "%s: the compositor's keymap cannot be read; keys are ignored\n",
                             ProgramName().c_str());
              munmap(map, size);
            }
          }
          close(fd);
        },
    .enter =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
          auto* self = static_cast<WaylandPresenter*>(data);
          const Surface* s = self->FindBySurface(surface);
          self->keyboardTop_ = s ? s->top : nullptr;
        },
    .leave =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
          auto* self = static_cast<WaylandPresenter*>(data);
          self->keys_.ReleaseAll();
          self->keyboardTop_ = nullptr;
        },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
          auto* self = static_cast<WaylandPresenter*>(data);
          std::optional<KeyEvent> k = self->keys_.Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED, self->Now());
          if (k && self->keyboardTop_ && self->sink_) self->sink_->OnKey(self->keyboardTop_, *k);
        },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
          static_cast<WaylandPresenter*>(data)->keys_.SetModifiers(depressed, latched, locked, group);
        },
    .repeat_info = [](void* data, wl_keyboard*, std::int32_t rate,
                      std::int32_t delay) { static_cast<WaylandPresenter*>(data)->keys_.SetRepeat(rate, delay); },
};

const wl_callback_listener WaylandPresenter::kFrameListener = {
    .done =
        [](void* data, wl_callback* callback, std::uint32_t) {
          auto* s = static_cast<Surface*>(data);
          wl_callback_destroy(callback);
          s->frameCallback = nullptr;
          // The presenter is found again through the surface's window: a callback holds
          // only the surface.
          if (WaylandPresenter* self = WaylandPresenter::instance_) self->OnFrameDone(*s);
        },
};

void WaylandPresenter::XdgPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

void WaylandPresenter::XdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* s = static_cast<Surface*>(data);
  if (s->xdg != surface) return;
  if (WaylandPresenter* self = instance_) self->OnConfigure(*s, serial);
}

void WaylandPresenter::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                         wl_array* states) {
  auto* s = static_cast<Surface*>(data);
  s->pendingWidth = width;
  s->pendingHeight = height;
  s->pendingActivated = false;
  s->pendingMaximized = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) s->pendingActivated = true;
    if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) s->pendingMaximized = true;
  }
}

void WaylandPresenter::ToplevelClose(void* data, xdg_toplevel*) {
  auto* s = static_cast<Surface*>(data);
  WaylandPresenter* self = instance_;
  if (self && self->sink_) self->sink_->OnCloseRequest(s->top);
}

void WaylandPresenter::PopupConfigure(void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

// The compositor took the tip away (it does so when its parent loses a grab it never
// had, or goes): it stays away until it is shown again.
void WaylandPresenter::PopupDone(void* data, xdg_popup*) {
  auto* s = static_cast<Surface*>(data);
  if (WaylandPresenter* self = instance_) self->Unmap(*s);
}

// ---- connection

WaylandPresenter* WaylandPresenter::instance_ = nullptr;

WaylandPresenter::WaylandPresenter() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  display_ = wl_display_connect(nullptr);
  if (!display_)
    throw std::runtime_error(std::string("cannot reach the Wayland compositor \"") +
                             (name && *name ? name : "wayland-0") + "\": " + std::strerror(errno));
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
  instance_ = this;

  int outputScale = 1;
  for (const Output& o : outputs_) outputScale = std::max(outputScale, o.scale);
  std::string warning;
  const std::optional<std::string> dpi = std::to_string(96 * outputScale);
  scale_ = DeviceScale::FromDesktop(std::getenv("SX_SCALE"), dpi, &warning);
  if (!warning.empty()) std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), warning.c_str());
  const double factor = scale_.Factor();
  if (factor == std::floor(factor)) {
    bufferScale_ = static_cast<int>(factor);
  } else if (viewporter_) {
    useViewport_ = true;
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
  if (pointer_) wl_pointer_destroy(pointer_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  if (seat_) wl_seat_destroy(seat_);
  for (const Output& o : outputs_) wl_output_destroy(o.output);
  outputs_.clear();
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
  display_ = nullptr;
  if (instance_ == this) instance_ = nullptr;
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
  } else if (i == wl_output_interface.name) {
    Output o;
    o.output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 2);
    o.name = name;
    wl_output_add_listener(o.output, &kOutputListener, this);
    outputs_.push_back(o);
  } else if (i == wl_seat_interface.name && !seat_) {
    seat_ = Bind<wl_seat>(registry_, name, &wl_seat_interface, version, 5);
    seatName_ = name;
    wl_seat_add_listener(seat_, &kSeatListener, this);
  }
}

void WaylandPresenter::OnGlobalRemove(std::uint32_t name) {
  if (seat_ && name == seatName_) {
    OnSeatCapabilities(0);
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

// ---- places and sizes

DWORD WaylandPresenter::Now() { return MonotonicMs(); }

RECT WaylandPresenter::PrimaryMonitorRect() {
  int width = 1280, height = 1024;
  if (!outputs_.empty() && outputs_.front().width > 0) {
    // The output's mode is in its own pixels; the screen the program sees is logical.
    const Output& o = outputs_.front();
    width = scale_.ToLogicalCovering(static_cast<int>(std::lround(o.width * scale_.Factor() / o.scale)));
    height = scale_.ToLogicalCovering(static_cast<int>(std::lround(o.height * scale_.Factor() / o.scale)));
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

// ---- surfaces

WaylandPresenter::Surface* WaylandPresenter::Find(HWND top) const {
  auto it = surfaces_.find(top);
  return it == surfaces_.end() ? nullptr : it->second.get();
}

WaylandPresenter::Surface* WaylandPresenter::FindBySurface(wl_surface* surface) const {
  if (!surface) return nullptr;
  for (const auto& [top, s] : surfaces_)
    if (s->surface == surface) return s.get();
  return nullptr;
}

void WaylandPresenter::CreateSurface(HWND top, const SurfaceInfo& info) {
  if (Find(top)) DestroySurface(top);
  auto s = std::make_unique<Surface>();
  s->top = top;
  s->info = info;
  s->client = info.client;
  // A window gets our frame; a tip or other borderless popup none.
  s->framed = info.decorated;
  if (s->framed) s->frame = WaylandFrame(info, IsAppThemed() != FALSE);
  s->surface = wl_compositor_create_surface(compositor_);
  if (info.passesPointer) {
    // An empty input region: the pointer acts on what lies below the tip.
    wl_region* none = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(s->surface, none);
    wl_region_destroy(none);
  }
  if (useViewport_) s->viewport = wp_viewporter_get_viewport(viewporter_, s->surface);
  else if (bufferScale_ > 1) wl_surface_set_buffer_scale(s->surface, bufferScale_);
  surfaces_[top] = std::move(s);
}

void WaylandPresenter::DestroySurface(HWND top) {
  auto it = surfaces_.find(top);
  if (it == surfaces_.end()) return;
  Surface& s = *it->second;
  // Tips whose parent goes must go first: a popup outliving its parent is an error.
  for (auto& [other, o] : surfaces_)
    if (o->popup && o->info.owner == top) Unmap(*o);
  Unmap(s);
  if (s.toplevel) xdg_toplevel_destroy(s.toplevel);
  if (s.xdg) xdg_surface_destroy(s.xdg);
  if (s.viewport) wp_viewport_destroy(s.viewport);
  if (s.frameCallback) wl_callback_destroy(s.frameCallback);
  for (auto& b : s.buffers) b.reset();
  wl_surface_destroy(s.surface);
  if (pointerTop_ == top) pointerTop_ = nullptr;
  if (keyboardTop_ == top) keyboardTop_ = nullptr;
  surfaces_.erase(it);
  wl_display_flush(display_);
}

void WaylandPresenter::SetTitle(HWND top, const std::string& title) {
  Surface* s = Find(top);
  if (!s) return;
  s->info.title = title;
  if (s->toplevel) xdg_toplevel_set_title(s->toplevel, title.c_str());
  FrameChanged(*s);
}

// No Wayland protocol here carries a window's icon: the desktop takes it from the
// desktop entry that the app id names.
void WaylandPresenter::SetIcon(HWND, const IconImage&) {}

void WaylandPresenter::ShowSurface(HWND top, bool show, bool) {
  Surface* s = Find(top);
  if (!s || s->shown == show) return;
  s->shown = show;
  if (show) Map(*s);
  else Unmap(*s);
  wl_display_flush(display_);
}

void WaylandPresenter::Map(Surface& s) {
  static const xdg_surface_listener surfaceListener = {.configure = &WaylandPresenter::XdgSurfaceConfigure};
  static const xdg_toplevel_listener toplevelListener = {.configure = &WaylandPresenter::ToplevelConfigure,
                                                         .close = &WaylandPresenter::ToplevelClose};
  static const xdg_popup_listener popupListener = {.configure = &WaylandPresenter::PopupConfigure,
                                                   .popup_done = &WaylandPresenter::PopupDone};
  s.configured = false;
  s.presented = false;
  if (s.info.decorated) {
    if (!s.xdg) {
      s.xdg = xdg_wm_base_get_xdg_surface(wmBase_, s.surface);
      xdg_surface_add_listener(s.xdg, &surfaceListener, &s);
      s.toplevel = xdg_surface_get_toplevel(s.xdg);
      xdg_toplevel_add_listener(s.toplevel, &toplevelListener, &s);
      xdg_toplevel_set_app_id(s.toplevel, kAppId);
    }
    xdg_toplevel_set_title(s.toplevel, s.info.title.c_str());
    if (const Surface* owner = s.info.owner ? Find(s.info.owner) : nullptr; owner && owner->toplevel)
      xdg_toplevel_set_parent(s.toplevel, owner->toplevel);
    // Sizes here are the window geometry's: the whole surface, our frame included.
    const SIZE outer = LogicalOuterSize(s);
    const int width = outer.cx, height = outer.cy;
    if (s.info.resizable) {
      xdg_toplevel_set_min_size(s.toplevel, std::max<int>(1, s.info.minTrack.cx), std::max<int>(1, s.info.minTrack.cy));
      xdg_toplevel_set_max_size(s.toplevel, 0, 0);
    } else {
      // A window the person may not resize says so by equal bounds.
      xdg_toplevel_set_min_size(s.toplevel, std::max(1, width), std::max(1, height));
      xdg_toplevel_set_max_size(s.toplevel, std::max(1, width), std::max(1, height));
    }
  } else {
    // A tip hangs from its owner, or from the window that has the keyboard.
    const Surface* parent = s.info.owner ? Find(s.info.owner) : nullptr;
    if (!parent || !parent->xdg || !parent->configured) parent = keyboardTop_ ? Find(keyboardTop_) : nullptr;
    if (!parent || !parent->xdg || !parent->configured) return;
    s.xdg = xdg_wm_base_get_xdg_surface(wmBase_, s.surface);
    xdg_surface_add_listener(s.xdg, &surfaceListener, &s);
    xdg_positioner* place = xdg_wm_base_create_positioner(wmBase_);
    xdg_positioner_set_size(place, std::max(1, Width(s.client)), std::max(1, Height(s.client)));
    xdg_positioner_set_anchor_rect(place, 0, 0, 1, 1);
    xdg_positioner_set_anchor(place, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(place, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    // Against the parent's window geometry, which begins at its frame's outer corner.
    const FrameExtents pe = parent->framed ? parent->frame.Extents() : FrameExtents{};
    xdg_positioner_set_offset(place, s.client.left - (parent->client.left - pe.left),
                              s.client.top - (parent->client.top - pe.top));
    s.popup = xdg_surface_get_popup(s.xdg, parent->xdg, place);
    xdg_positioner_destroy(place);
    xdg_popup_add_listener(s.popup, &popupListener, &s);
    s.info.owner = parent->top;
  }
  ApplyScale(s);
  wl_surface_commit(s.surface);
}

void WaylandPresenter::Unmap(Surface& s) {
  for (auto& [other, o] : surfaces_)
    if (o.get() != &s && o->popup && o->info.owner == s.top) Unmap(*o);
  if (s.popup) {
    xdg_popup_destroy(s.popup);
    s.popup = nullptr;
    xdg_surface_destroy(s.xdg);
    s.xdg = nullptr;
  }
  // A null buffer unmaps; a toplevel keeps its role and is configured anew when shown.
  wl_surface_attach(s.surface, nullptr, 0, 0);
  wl_surface_commit(s.surface);
  s.configured = false;
  if (s.frameCallback) {
    wl_callback_destroy(s.frameCallback);
    s.frameCallback = nullptr;
  }
  // What the compositor shows next starts from a whole frame.
  if (!s.kept.empty()) {
    const RECT all{0, 0, s.frameWidth, s.frameHeight};
    s.damage = all;
    s.stale = {all, all};
  }
  if (s.activated) {
    s.activated = false;
    if (sink_) sink_->OnFocusChange(s.top, false);
  }
}

void WaylandPresenter::ApplyScale(Surface& s) {
  const SIZE outer = LogicalOuterSize(s);
  if (s.viewport) wp_viewport_set_destination(s.viewport, std::max<int>(1, outer.cx), std::max<int>(1, outer.cy));
}

void WaylandPresenter::MoveSurface(HWND top, const RECT& client) {
  Surface* s = Find(top);
  if (!s) return;
  const bool resized = Width(client) != Width(s->client) || Height(client) != Height(s->client);
  const bool moved = client.left != s->client.left || client.top != s->client.top;
  s->client = client;
  s->info.client = client;
  if (s->popup && (moved || resized) && s->shown) {
    // A tip that moves is placed anew against its parent.
    Unmap(*s);
    Map(*s);
  } else if (resized) {
    ApplyScale(*s);
    if (s->toplevel && !s->info.resizable && s->shown) {
      const SIZE outer = LogicalOuterSize(*s);
      xdg_toplevel_set_min_size(s->toplevel, std::max<int>(1, outer.cx), std::max<int>(1, outer.cy));
      xdg_toplevel_set_max_size(s->toplevel, std::max<int>(1, outer.cx), std::max<int>(1, outer.cy));
    }
  }
  wl_display_flush(display_);
}

// Wayland gives the focus only to what the person chose: a window asks for it by being
// shown, and the compositor's activation tells whether it got it.
void WaylandPresenter::FocusSurface(HWND) {}

// The compositor carries these out as it sees fit.  A minimised window cannot be asked
// back: the person brings it back from the desktop.
void WaylandPresenter::SetSurfaceState(HWND top, SurfaceState state) {
  Surface* s = Find(top);
  if (!s || !s->toplevel) return;
  switch (state) {
    case SurfaceState::Minimized: xdg_toplevel_set_minimized(s->toplevel); break;
    case SurfaceState::Maximized: xdg_toplevel_set_maximized(s->toplevel); break;
    case SurfaceState::Normal: xdg_toplevel_unset_maximized(s->toplevel); break;
  }
  wl_display_flush(display_);
}

// xdg-shell tells a window that it is maximised, never that it is minimised.
SurfaceState WaylandPresenter::GetSurfaceState(HWND top) {
  const Surface* s = Find(top);
  return s && s->maximized ? SurfaceState::Maximized : SurfaceState::Normal;
}

void WaylandPresenter::OnConfigure(Surface& s, std::uint32_t serial) {
  xdg_surface_ack_configure(s.xdg, serial);
  s.configured = true;
  if (s.toplevel) {
    // 0 leaves the size to us; a size is what the person or the compositor chose, for
    // the whole window, our frame included.
    // A compositor may ask for less than the window's minimum (weston's resize does): the
    // window stays at its minimum, as a window manager on X11 keeps it, and one the
    // person may not resize keeps its size.
    const FrameExtents e = s.framed ? s.frame.Extents() : FrameExtents{};
    const int outerWidth = std::max<int>(s.pendingWidth, s.info.minTrack.cx);
    const int outerHeight = std::max<int>(s.pendingHeight, s.info.minTrack.cy);
    const int width = outerWidth - e.left - e.right, height = outerHeight - e.top - e.bottom;
    s.maximized = s.pendingMaximized;
    if (s.info.resizable && s.pendingWidth > 0 && s.pendingHeight > 0 &&
        (width != Width(s.client) || height != Height(s.client))) {
      s.client.right = s.client.left + std::max(1, width);
      s.client.bottom = s.client.top + std::max(1, height);
      ApplyScale(s);
      if (sink_) sink_->OnSurfaceConfigured(s.top, s.client);
    }
    if (s.pendingActivated != s.activated) {
      s.activated = s.pendingActivated;
      FrameChanged(s);
      if (sink_) sink_->OnFocusChange(s.top, s.activated);
    }
  }
  Commit(s);
}

// ---- frames

void WaylandPresenter::Present(HWND top, const PixelBuffer& frame, const RECT& dirty) {
  Surface* s = Find(top);
  if (!s || !frame.data || frame.width <= 0 || frame.height <= 0) return;
  const std::size_t stride = static_cast<std::size_t>(frame.width) * 4;
  RECT area = Offset(dirty, -frame.x, -frame.y);
  if (s->frameWidth != frame.width || s->frameHeight != frame.height) {
    s->frameWidth = frame.width;
    s->frameHeight = frame.height;
    std::vector<std::uint8_t>(stride * static_cast<std::size_t>(frame.height)).swap(s->kept);
    area = RECT{0, 0, frame.width, frame.height};
    s->damage = area;
    s->stale = {area, area};
  }
  area = Intersect(area, RECT{0, 0, frame.width, frame.height});
  if (IsEmpty(area)) return;
  const std::size_t bytes = static_cast<std::size_t>(Width(area)) * 4;
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(s->kept.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(area.left) * 4,
                frame.data + static_cast<std::ptrdiff_t>(y) * frame.stride + area.left * 4, bytes);
  s->damage = Union(s->damage, area);
  for (RECT& stale : s->stale) stale = Union(stale, area);
  Commit(*s);
}

void WaylandPresenter::Commit(Surface& s) {
  if (!s.shown || !s.configured || s.frameCallback || s.kept.empty() || (IsEmpty(s.damage) && !s.frameChanged)) return;
  const SIZE outer = DeviceOuterSize(s);
  const auto fits = [&](const std::unique_ptr<ShmBuffer>& b) {
    return b && b->Width() == outer.cx && b->Height() == outer.cy;
  };
  int slot = -1;
  for (int i = 0; i < 2 && slot < 0; ++i)
    if (fits(s.buffers[i]) && !s.buffers[i]->Busy()) slot = i;
  for (int i = 0; i < 2 && slot < 0; ++i)
    if (!fits(s.buffers[i])) {
      try {
        s.buffers[i] = std::make_unique<ShmBuffer>(shm_, outer.cx, outer.cy);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), e.what());
        return;
      }
      s.stale[i] = RECT{0, 0, s.frameWidth, s.frameHeight};
      s.frameStale[i] = true;
      slot = i;
    }
  if (slot < 0) return;  // both held: the release brings us back
  ShmBuffer& buffer = *s.buffers[slot];
  const POINT origin = DeviceClientOrigin(s);
  RECT damage = Offset(s.damage, origin.x, origin.y);
  if (s.framed && s.frameStale[slot]) {
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(buffer.Data(), CAIRO_FORMAT_RGB24, outer.cx, outer.cy, buffer.Stride());
    cairo_surface_set_device_scale(target, scale_.Factor(), scale_.Factor());
    s.frame.Paint(target, LogicalOuterSize(s), s.info.title, s.activated, s.hot, s.pressed);
    cairo_surface_destroy(target);
    s.frameStale[slot] = false;
    // The frame's edge may reach into the client's device pixels at a fractional scale.
    s.stale[slot] = RECT{0, 0, s.frameWidth, s.frameHeight};
    damage = RECT{0, 0, outer.cx, outer.cy};
  }
  const RECT copy = s.stale[slot];
  const std::size_t stride = static_cast<std::size_t>(s.frameWidth) * 4;
  for (int y = copy.top; y < copy.bottom; ++y)
    std::memcpy(buffer.Data() + static_cast<std::size_t>(y + origin.y) * static_cast<std::size_t>(buffer.Stride()) +
                    static_cast<std::size_t>(copy.left + origin.x) * 4,
                s.kept.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(copy.left) * 4,
                static_cast<std::size_t>(Width(copy)) * 4);
  s.stale[slot] = RECT{};
  wl_surface_attach(s.surface, buffer.Buffer(), 0, 0);
  wl_surface_damage_buffer(s.surface, damage.left, damage.top, Width(damage), Height(damage));
  s.damage = RECT{};
  s.frameChanged = false;
  s.frameCallback = wl_surface_frame(s.surface);
  wl_callback_add_listener(s.frameCallback, &kFrameListener, &s);
  wl_surface_commit(s.surface);
  buffer.SetBusy();
  wl_display_flush(display_);
}

void WaylandPresenter::FrameChanged(Surface& s) {
  if (!s.framed) return;
  s.frameStale = {true, true};
  s.frameChanged = true;
  Commit(s);
}

void WaylandPresenter::OnFrameDone(Surface& s) {
  if (!s.presented) {
    s.presented = true;
    if (exitAfterFirstFrame_ && s.toplevel) {
      // Ends the message loop rather than the process, so that the program shuts down
      // exactly as when its window is closed.
      exitAfterFirstFrame_ = false;
      PostQuitMessage(0);
    }
  }
  Commit(s);
}

// ---- input

void WaylandPresenter::Deliver(const MouseEvent& event) {
  if (!pointerTop_ || !sink_) return;
  MouseEvent m = event;
  m.x = pointerAt_.x;
  m.y = pointerAt_.y;
  m.modifiers = keys_.Modifiers();
  m.time = Now();
  sink_->OnMouse(pointerTop_, m);
}

void WaylandPresenter::PointerAt(Surface& s, POINT at) {
  pointerDevice_ = at;
  const POINT origin = DeviceClientOrigin(s);
  const POINT client = scale_.ToLogical(POINT{at.x - origin.x, at.y - origin.y});
  const WaylandFrame::Part part =
      s.framed ? s.frame.HitTest(scale_.ToLogical(at), LogicalOuterSize(s)) : WaylandFrame::Part::Client;
  // Buttons pressed in the client area keep the pointer's moves there until released.
  if (part == WaylandFrame::Part::Client || clientButtons_ > 0) {
    SetHot(s, WaylandFrame::Part::Client);
    SetCursor("left_ptr");
    const bool entered = !pointerInClient_;
    pointerInClient_ = true;
    if (!entered && client.x == pointerAt_.x && client.y == pointerAt_.y) return;
    pointerAt_ = client;
    MouseEvent m;
    if (entered) m.action = MouseAction::Enter;
    Deliver(m);
    return;
  }
  if (pointerInClient_) {
    pointerAt_ = client;
    MouseEvent m;
    m.action = MouseAction::Leave;
    Deliver(m);
    pointerInClient_ = false;
  }
  SetHot(s, part);
  SetCursor(WaylandFrame::CursorName(part));
}

void WaylandPresenter::OnButton(Surface& s, std::uint32_t serial, std::uint32_t button, bool down) {
  using Part = WaylandFrame::Part;
  if (pointerInClient_ || (!down && clientButtons_ > 0)) {
    MouseEvent m;
    switch (button) {
      case BTN_LEFT: m.button = MouseButton::Left; break;
      case BTN_RIGHT: m.button = MouseButton::Right; break;
      case BTN_MIDDLE: m.button = MouseButton::Middle; break;
      default: return;
    }
    clientButtons_ = std::max(0, clientButtons_ + (down ? 1 : -1));
    m.action = down ? MouseAction::Down : MouseAction::Up;
    Deliver(m);
    if (clientButtons_ == 0 && s.framed) PointerAt(s, pointerDevice_);
    return;
  }
  if (!s.toplevel) return;
  if (button == BTN_RIGHT && down && s.hot == Part::Caption && seat_) {
    const POINT at = scale_.ToLogical(pointerDevice_);
    xdg_toplevel_show_window_menu(s.toplevel, seat_, serial, at.x, at.y);
    return;
  }
  if (button != BTN_LEFT) return;
  if (down) {
    // The compositor moves and resizes; it needs the press's own serial to do so.
    if (s.hot == Part::Caption && seat_) xdg_toplevel_move(s.toplevel, seat_, serial);
    else if (WaylandFrame::ResizeEdge(s.hot) != 0 && seat_ && s.info.resizable)
      xdg_toplevel_resize(s.toplevel, seat_, serial, WaylandFrame::ResizeEdge(s.hot));
    else if (WaylandFrame::IsBox(s.hot)) {
      s.pressed = s.hot;
      FrameChanged(s);
    }
    return;
  }
  const Part pressed = std::exchange(s.pressed, Part::Client);
  if (pressed == Part::Client) return;
  FrameChanged(s);
  if (pressed != s.hot) return;
  if (pressed == Part::Close) {
    if (sink_) sink_->OnCloseRequest(s.top);
  } else if (pressed == Part::Maximize) {
    if (s.maximized) xdg_toplevel_unset_maximized(s.toplevel);
    else xdg_toplevel_set_maximized(s.toplevel);
  } else if (pressed == Part::Minimize) {
    xdg_toplevel_set_minimized(s.toplevel);
  }
}

void WaylandPresenter::SetHot(Surface& s, WaylandFrame::Part hot) {
  if (s.hot == hot) return;
  const bool shows = WaylandFrame::IsBox(s.hot) || WaylandFrame::IsBox(hot);
  s.hot = hot;
  if (shows) FrameChanged(s);
}

void WaylandPresenter::SetCursor(const char* name) {
  if (!cursorTried_) {
    cursorTried_ = true;
    const char* theme = std::getenv("XCURSOR_THEME");
    const char* size = std::getenv("XCURSOR_SIZE");
    const int logical = size && std::atoi(size) > 0 ? std::atoi(size) : kCursorSize;
    const int scale = std::max(1, static_cast<int>(std::ceil(scale_.Factor())));
    cursorTheme_ = wl_cursor_theme_load(theme, logical * scale, shm_);
    if (cursorTheme_) {
      cursorSurface_ = wl_compositor_create_surface(compositor_);
      wl_surface_set_buffer_scale(cursorSurface_, scale);
    }
  }
  if (!cursorTheme_ || !pointer_ || cursorShown_ == name) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme_, name);
  if (!cursor) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
  if (!cursor || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  cursorShown_ = name;
  const int scale = std::max(1, static_cast<int>(std::ceil(scale_.Factor())));
  wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, static_cast<std::int32_t>(image->hotspot_x) / scale,
                        static_cast<std::int32_t>(image->hotspot_y) / scale);
  wl_surface_attach(cursorSurface_, buffer, 0, 0);
  wl_surface_damage_buffer(cursorSurface_, 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursorSurface_);
}

// ---- the loop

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
  // Buffers the compositor gave back may let waiting frames go.
  for (auto& [top, s] : surfaces_) Commit(*s);
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) ConnectionLost();
  return true;
}

}  // namespace platform
