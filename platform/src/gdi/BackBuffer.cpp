#include "gdi/BackBuffer.h"

#include <algorithm>

#include "base/RectMath.h"

namespace platform {

namespace {

cairo_surface_t* MakeSurface(int width, int height, const DeviceScale& scale) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(scale.ToDevice(width), 1),
                                                  std::max(scale.ToDevice(height), 1));
  cairo_surface_set_device_scale(s, scale.Factor(), scale.Factor());
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

}  // namespace

BackBuffer::BackBuffer(int width, int height, DeviceScale scale)
    : scale_(scale),
      surface_(MakeSurface(width, height, scale_)), width_(std::max(width, 0)), height_(std::max(height, 0)) {}

BackBuffer::~BackBuffer() { cairo_surface_destroy(surface_); }

void BackBuffer::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  cairo_surface_t* fresh = MakeSurface(width, height, scale_);
  cairo_t* cr = cairo_create(fresh);
  // Both images have the same device scale, so this copies device pixel for device pixel.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, std::min(width, width_), std::min(height, height_));
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface_);
  surface_ = fresh;
  width_ = width;
  height_ = height;
  dirty_ = RECT{0, 0, width_, height_};
}

PixelBuffer BackBuffer::Pixels() {
  cairo_surface_flush(surface_);
  PixelBuffer p;
  p.data = cairo_image_surface_get_data(surface_);
  p.width = cairo_image_surface_get_width(surface_);
  p.height = cairo_image_surface_get_height(surface_);
  p.stride = cairo_image_surface_get_stride(surface_);
  return p;
}

void BackBuffer::AddDirty(const RECT& rect) { dirty_ = Union(dirty_, Intersect(rect, RECT{0, 0, width_, height_})); }

RECT BackBuffer::TakeDirty() {
  const RECT r = scale_.ToDevice(dirty_);
  dirty_ = RECT{};
  return r;
}

}  // namespace platform
