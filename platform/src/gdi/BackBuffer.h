#pragma once
// A top-level window's back buffer: its surface area (client plus any non-client part
// we draw) as one cairo image, with the part changed since the last present.  Sizes and
// the changed part are logical pixels; the image has device pixels, and its cairo device
// scale lets drawing give logical coordinates.

#include <cairo.h>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"
#include "gdi/DeviceScale.h"

namespace platform {

class BackBuffer {
 public:
  BackBuffer(int width, int height, DeviceScale scale = {});
  ~BackBuffer();
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // Keeps what fits of the old content; the rest is white.
  void Resize(int width, int height);
  cairo_surface_t* Surface() const { return surface_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const DeviceScale& Scale() const { return scale_; }
  PixelBuffer Pixels();   // device pixels

  void AddDirty(const RECT& rect);
  bool HasDirty() const { return dirty_.right > dirty_.left && dirty_.bottom > dirty_.top; }
  RECT TakeDirty();   // in device pixels of Pixels()

 private:
  DeviceScale scale_;
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  RECT dirty_;
};

}  // namespace platform
