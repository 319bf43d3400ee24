/*
 * Copies a window's changed pixels into the surface's kept copy and sends them to the compositor
 * when it is ready for them. Keep notes a change in damage, which the compositor has yet to be
 * told of, and in stale, which holds for each of the two buffers what it still lacks. Commit picks
 * a free buffer, brings it up to date and submits it, then waits for the frame callback. Changes
 * that come meanwhile gather until OnFrameDone calls Commit again.
 */
#include "presenters/wayland/WaylandPresenter.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "base/ProgramName.h"
#include "base/RectMath.h"
#include "platform/WinUser.h"

// The presenter's frames: the kept copy, the two shared-memory buffers it is copied into
// as the compositor gives them back, the frame we draw around a window, frame callbacks.

namespace platform {

const wl_callback_listener WaylandPresenter::kFrameListener = {
    .done =
        [](void* data, wl_callback* callback, std::uint32_t) {
          auto* s = static_cast<Surface*>(data);
          wl_callback_destroy(callback);
          // Cleared before OnFrameDone, since Commit sends nothing while a callback is set.
          s->frameCallback = nullptr;
          s->presenter->OnFrameDone(*s);
        },
};

void WaylandPresenter::Present(HWND top, const PixelBuffer& frame, const RECT& dirty) {
  if (Surface* s = Keep(top, frame, dirty)) Commit(*s);
}

void WaylandPresenter::PresentAreas(HWND top, const PixelBuffer& frame, std::span<const RECT> dirty) {
  Surface* kept = nullptr;
  // All areas are copied before the one commit; committing after the first would leave the others
  // waiting for the next frame callback.
  for (const RECT& area : dirty)
    if (Surface* s = Keep(top, frame, area)) kept = s;
  if (kept) Commit(*kept);
}

WaylandPresenter::Surface* WaylandPresenter::Keep(HWND top, const PixelBuffer& frame, const RECT& dirty) {
  Surface* s = Find(top);
  if (!s || !frame.data || frame.width <= 0 || frame.height <= 0) return nullptr;
  const std::size_t stride = static_cast<std::size_t>(frame.width) * 4;
  RECT area = Offset(dirty, -frame.x, -frame.y);
  // A new size drops the old pixels, so the whole frame is copied whatever dirty says, and both
  // buffers count as wholly stale.
  if (s->frameWidth != frame.width || s->frameHeight != frame.height) {
    s->frameWidth = frame.width;
    s->frameHeight = frame.height;
    std::vector<std::uint8_t>(stride * static_cast<std::size_t>(frame.height)).swap(s->kept);
    area = RECT{0, 0, frame.width, frame.height};
    s->damage = area;
    s->stale = {area, area};
  }
  area = Intersect(area, RECT{0, 0, frame.width, frame.height});
  if (IsEmpty(area)) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(Width(area)) * 4;
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(s->kept.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(area.left) * 4,
                frame.data + static_cast<std::ptrdiff_t>(y) * frame.stride + area.left * 4, bytes);
  s->damage = Union(s->damage, area);
  // The buffers take turns, so a change sent in one is still missing from the other and stays in
  // its stale area until that buffer is filled.
  for (RECT& stale : s->stale) stale = Union(stale, area);
  return s;
}

void WaylandPresenter::Commit(Surface& s) {
  // A call turned away here loses nothing: damage and frameChanged stay set for the next one.
  // xdg-shell forbids attaching a buffer before the first configure.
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
      // A new buffer holds neither client pixels nor a painted frame, whatever was sent before.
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
  // The stale area covers the damage and may cover more: what this buffer missed while the other
  // was in use.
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
  // The callback is requested before the commit because it is part of the state that the commit
  // submits.
  s.frameCallback = wl_surface_frame(s.surface);
  wl_callback_add_listener(s.frameCallback, &kFrameListener, &s);
  wl_surface_commit(s.surface);
  buffer.SetBusy();
  wl_display_flush(display_);
}

void WaylandPresenter::FrameChanged(Surface& s) {
  if (!s.framed) return;
  // Each buffer holds its own painted frame, so both need it again; frameChanged lets Commit pass
  // with no client damage.
  s.frameStale = {true, true};
  s.frameChanged = true;
  Commit(s);
}

void WaylandPresenter::OnFrameDone(Surface& s) {
  if (!s.presented) {
    s.presented = true;
    // Tips have no toplevel, so their first frame does not end the program.
    if (exitAfterFirstFrame_ && s.toplevel) {
      // Ends the message loop rather than the process, so that the program shuts down
      // exactly as when its window is closed.
      exitAfterFirstFrame_ = false;
      PostQuitMessage(0);
    }
  }
  Commit(s);
}

}  // namespace platform
