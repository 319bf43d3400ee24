#include "presenters/wayland/WaylandPresenter.h"

#include <algorithm>
#include <cstdint>

#include "base/RectMath.h"
#include "platform/UxTheme.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// The presenter's surfaces: their roles (xdg_toplevel for windows, xdg_popup for tips),
// what the compositor configures, its decorations and preferred scale, and the window
// state it is asked for.

namespace platform {

namespace {

constexpr const char* kAppId = "sxdemo";

}  // namespace

void WaylandPresenter::XdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* s = static_cast<Surface*>(data);
  if (s->xdg != surface) return;
  s->presenter->OnConfigure(*s, serial);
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
  if (EventSink* sink = s->presenter->sink_) sink->OnCloseRequest(s->top);
}

void WaylandPresenter::DecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
  static_cast<Surface*>(data)->pendingServerSide = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

void WaylandPresenter::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  static_cast<Surface*>(data)->presenter->OnPreferredScale(scale / 120.0);
}

void WaylandPresenter::PopupConfigure(void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

// The compositor took the tip away (it does so when its parent loses a grab it never
// had, or goes): it stays away until it is shown again.
void WaylandPresenter::PopupDone(void* data, xdg_popup*) {
  auto* s = static_cast<Surface*>(data);
  s->presenter->Unmap(*s);
}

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
  s->presenter = this;
  s->top = top;
  s->info = info;
  s->client = info.client;
  // A window gets our frame where the compositor offers none of its own (it is asked for
  // its own, and what it chooses comes with the first configure); a tip or other
  // borderless popup none.
  if (info.decorated) s->frame = WaylandFrame(info, IsAppThemed() != FALSE);
  s->framed = info.decorated && !decorationManager_;
  s->surface = wl_compositor_create_surface(compositor_);
  if (fractionalScaleManager_) {
    static const wp_fractional_scale_v1_listener scaleListener = {.preferred_scale = &WaylandPresenter::PreferredScale};
    s->fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScaleManager_, s->surface);
    wp_fractional_scale_v1_add_listener(s->fractionalScale, &scaleListener, s.get());
  }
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
  // The decoration goes before its toplevel, as the protocol wants.
  if (s.decoration) zxdg_toplevel_decoration_v1_destroy(s.decoration);
  if (s.toplevel) xdg_toplevel_destroy(s.toplevel);
  if (s.xdg) xdg_surface_destroy(s.xdg);
  if (s.viewport) wp_viewport_destroy(s.viewport);
  if (s.fractionalScale) wp_fractional_scale_v1_destroy(s.fractionalScale);
  if (s.frameCallback) wl_callback_destroy(s.frameCallback);
  for (auto& b : s.buffers) b.reset();
  wl_surface_destroy(s.surface);
  if (pointerTop_ == top) pointerTop_ = nullptr;
  if (keyboardTop_ == top) {
    keyboardTop_ = nullptr;
    textInput_->Focus(nullptr, nullptr, std::nullopt);
  }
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
      if (decorationManager_) {
        static const zxdg_toplevel_decoration_v1_listener decorationListener = {
            .configure = &WaylandPresenter::DecorationConfigure};
        s.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager_, s.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(s.decoration, &decorationListener, &s);
        zxdg_toplevel_decoration_v1_set_mode(s.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
      }
    }
    xdg_toplevel_set_title(s.toplevel, s.info.title.c_str());
    if (const Surface* owner = s.info.owner ? Find(s.info.owner) : nullptr; owner && owner->toplevel)
      xdg_toplevel_set_parent(s.toplevel, owner->toplevel);
    SetSizeBounds(s);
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

// Sizes here are the window geometry's: the whole surface, our frame included.
void WaylandPresenter::SetSizeBounds(Surface& s) {
  if (!s.toplevel) return;
  if (s.info.resizable) {
    // The minimum the window system computed is for the window with its frame as reported.
    xdg_toplevel_set_min_size(s.toplevel, std::max<int>(1, s.info.minTrack.cx), std::max<int>(1, s.info.minTrack.cy));
    xdg_toplevel_set_max_size(s.toplevel, 0, 0);
  } else {
    // A window the person may not resize says so by equal bounds.
    const SIZE outer = LogicalOuterSize(s);
    xdg_toplevel_set_min_size(s.toplevel, std::max<int>(1, outer.cx), std::max<int>(1, outer.cy));
    xdg_toplevel_set_max_size(s.toplevel, std::max<int>(1, outer.cx), std::max<int>(1, outer.cy));
  }
}

void WaylandPresenter::SetServerSide(Surface& s, bool serverSide) {
  const FrameExtents before = s.framed ? s.frame.Extents() : FrameExtents{};
  s.framed = !serverSide;
  const FrameExtents after = s.framed ? s.frame.Extents() : FrameExtents{};
  // The window system's minimum is for the window with the frame it was told of.
  s.info.minTrack.cx += after.left + after.right - before.left - before.right;
  s.info.minTrack.cy += after.top + after.bottom - before.top - before.bottom;
  s.hot = s.pressed = WaylandFrame::Part::Client;
  // Every buffer is painted whole again: its size, and where the client area lies in it, change.
  s.frameStale = {true, true};
  s.frameChanged = true;
  if (!s.kept.empty()) {
    const RECT all{0, 0, s.frameWidth, s.frameHeight};
    s.damage = all;
    s.stale = {all, all};
  }
  ApplyScale(s);
  SetSizeBounds(s);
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
    if (!s->info.resizable && s->shown) SetSizeBounds(*s);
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
  bool frameSwitched = false;
  if (s.pendingServerSide && s.info.decorated && *s.pendingServerSide == s.framed) {
    SetServerSide(s, *s.pendingServerSide);
    frameSwitched = true;
  }
  s.pendingServerSide.reset();
  if (s.toplevel) {
    // 0 leaves the size to us; a size is what the person or the compositor chose, for
    // the whole window, our frame included.
    // A compositor may ask for less than the window's minimum (weston's resize does): the
    // window stays at its minimum, as a window manager on X11 keeps it, and one the
    // person may not resize keeps its size.
    // Leaving the maximised state, a compositor leaves the size to the window (weston's
    // 0x0): it takes back the size it had before.
    const FrameExtents e = s.framed ? s.frame.Extents() : FrameExtents{};
    if (s.pendingMaximized && !s.maximized) s.restoredSize = SIZE{Width(s.client), Height(s.client)};
    int pendingWidth = s.pendingWidth, pendingHeight = s.pendingHeight;
    if (!s.pendingMaximized && s.maximized && (pendingWidth <= 0 || pendingHeight <= 0) && s.restoredSize.cx > 0) {
      pendingWidth = s.restoredSize.cx + e.left + e.right;
      pendingHeight = s.restoredSize.cy + e.top + e.bottom;
    }
    const int outerWidth = std::max<int>(pendingWidth, s.info.minTrack.cx);
    const int outerHeight = std::max<int>(pendingHeight, s.info.minTrack.cy);
    const int width = outerWidth - e.left - e.right, height = outerHeight - e.top - e.bottom;
    s.maximized = s.pendingMaximized;
    if (s.info.resizable && pendingWidth > 0 && pendingHeight > 0 &&
        (width != Width(s.client) || height != Height(s.client))) {
      s.client.right = s.client.left + std::max(1, width);
      s.client.bottom = s.client.top + std::max(1, height);
      ApplyScale(s);
      if (sink_) sink_->OnSurfaceConfigured(s.top, s.client);
    } else if (frameSwitched && sink_) {
      // The window system reads the new frame (GetFrameExtents) around the same client area.
      sink_->OnSurfaceConfigured(s.top, s.client);
    }
    if (s.pendingActivated != s.activated) {
      s.activated = s.pendingActivated;
      FrameChanged(s);
      if (sink_) sink_->OnFocusChange(s.top, s.activated);
    }
  }
  Commit(s);
}

}  // namespace platform
