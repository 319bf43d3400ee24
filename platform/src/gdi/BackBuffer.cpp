/*
 * Holds a cairo image, white at first, for the backed part of a surface, and the area changed
 * since TakeDirty last emptied it. Resize carries over the overlap of the old and new backed parts
 * and marks the whole new part as changed. Pixels and TakeDirty both answer in device pixels of
 * the surface, so Pixels' x and y must come off a taken rectangle to index the image.
 */
#include "gdi/BackBuffer.h"

#include <algorithm>
#include <new>

#include "base/RectMath.h"

namespace platform {

namespace {

RECT Clamp(int width, int height, const RECT& backed) {
  const RECT r = Intersect(backed, RECT{0, 0, width, height});
  // Empty overlaps all become the same zero rectangle, so Resize finds two of them equal and keeps
  // the image.
  return IsEmpty(r) ? RECT{} : r;
}

cairo_surface_t* MakeSurface(const RECT& backed, const DeviceScale& scale) {
  // At least 1 x 1, so there is an image to draw on even when nothing is backed.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(scale.ToDevice(Width(backed)), 1),
                                                  std::max(scale.ToDevice(Height(backed)), 1));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw std::bad_alloc();
  }
  cairo_surface_set_device_scale(s, scale.Factor(), scale.Factor());
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

}  // namespace

BackBuffer::BackBuffer(int width, int height, const RECT& backed, DeviceScale scale)
    : scale_(scale), width_(std::max(width, 0)), height_(std::max(height, 0)), backed_(Clamp(width_, height_, backed)) {
  surface_ = MakeSurface(backed_, scale_);
}

BackBuffer::~BackBuffer() { cairo_surface_destroy(surface_); }

bool BackBuffer::Resize(int width, int height, const RECT& backed) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const RECT next = Clamp(width, height, backed);
  if (width == width_ && height == height_ && next == backed_) return false;
  const RECT kept = Intersect(Intersect(next, backed_), RECT{0, 0, std::min(width, width_), std::min(height, height_)});
  if (!(next == backed_)) {
    // Made before any member changes, so a throw leaves the old image and sizes in place.
    cairo_surface_t* fresh = MakeSurface(next, scale_);
    if (!IsEmpty(kept)) {
      cairo_t* cr = cairo_create(fresh);
      // Both images have the same device scale, so this copies device pixel for device pixel.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      // Going from backed {0,0,100,80} to {50,0,150,80} the offset is -50: old column 50 lands in
      // new column 0.
      cairo_set_source_surface(cr, surface_, backed_.left - next.left, backed_.top - next.top);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_rectangle(cr, kept.left - next.left, kept.top - next.top, platform::Width(kept), platform::Height(kept));
      cairo_fill(cr);
      cairo_destroy(cr);
    }
    cairo_surface_destroy(surface_);
    surface_ = fresh;
  }
  // False when the new part lies within the old one, as on shrinking: nothing in it needs
  // painting.
  const bool uncovered = !IsEmpty(next) && !(kept == next);
  width_ = width;
  height_ = height;
  backed_ = next;
  dirty_ = RectSet(backed_);
  return uncovered;
}

std::size_t BackBuffer::Bytes() const {
  return static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) *
         static_cast<std::size_t>(cairo_image_surface_get_height(surface_));
}

PixelBuffer BackBuffer::Pixels() {
  // Finishes cairo's pending drawing before the memory is used directly.
  cairo_surface_flush(surface_);
  PixelBuffer p;
  p.data = cairo_image_surface_get_data(surface_);
  p.x = scale_.ToDevice(backed_.left);
  p.y = scale_.ToDevice(backed_.top);
  if (!IsEmpty(backed_)) {
    p.width = cairo_image_surface_get_width(surface_);
    p.height = cairo_image_surface_get_height(surface_);
  }
  p.stride = cairo_image_surface_get_stride(surface_);
  return p;
}

void BackBuffer::AddDirty(const RECT& rect) { dirty_.Add(Intersect(rect, backed_)); }

void BackBuffer::AddDirty(const RectSet& area) {
  for (const RECT& r : area.Rects()) AddDirty(r);
}

RectSet BackBuffer::TakeDirty() {
  RectSet device;
  for (const RECT& r : dirty_.Rects()) device.Add(scale_.ToDevice(r));
  dirty_.Clear();
  return device;
}

}  // namespace platform
