#pragma once
// A top-level window's back buffer: its surface area (client plus any non-client part
// we draw), with the part changed since the last present.  Only the part that can be
// seen (on the screen) has memory, so that a window far larger than the screen costs
// no more than the screen.  Sizes, the backed part and the changed part are logical
// pixels; the image has device pixels, and its cairo device scale lets drawing give
// logical coordinates.

#include <cairo.h>

#include <cstddef>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"
#include "base/RectSet.h"
#include "gdi/DeviceScale.h"

namespace platform {

class BackBuffer {
 public:
  // A surface of width x height of which `backed` (surface coordinates) has memory.
  // Throws std::bad_alloc when the memory cannot be had.
  BackBuffer(int width, int height, const RECT& backed, DeviceScale scale = {});
  ~BackBuffer();
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // Keeps what stays backed of the old content; the rest is white.  True when part of
  // the new backed area held nothing before and needs painting.  On std::bad_alloc the
  // buffer is as it was.
  bool Resize(int width, int height, const RECT& backed);
  cairo_surface_t* Surface() const { return surface_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const DeviceScale& Scale() const { return scale_; }
  // The surface position of the image's first pixel, and the part of the surface it holds.
  POINT Origin() const { return {backed_.left, backed_.top}; }
  const RECT& Backed() const { return backed_; }
  std::size_t Bytes() const;
  PixelBuffer Pixels();  // device pixels

  // Surface coordinates.
  void AddDirty(const RECT& rect);
  void AddDirty(const RectSet& area);
  bool HasDirty() const { return !dirty_.Empty(); }
  RectSet TakeDirty();  // in device pixels of the surface, within Pixels()

 private:
  DeviceScale scale_;
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  RECT backed_{};
  RectSet dirty_;
};

}  // namespace platform
