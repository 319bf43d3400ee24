#pragma once
// What an HICON points to: LoadIconW makes one (HICON = IconData*), DrawIconEx draws it.
// An icon has one or more images of one picture at different sizes; the smallest is the
// icon's own size, the larger ones serve screens with more pixels per logical pixel.

#include <cairo.h>

#include <vector>

namespace platform {

struct IconData {
  std::vector<cairo_surface_t*> images;  // ARGB32, owned by the icon, narrowest first

  cairo_surface_t* Base() const { return images.empty() ? nullptr : images.front(); }
  // The narrowest image at least `width` pixels wide, or the widest there is.
  cairo_surface_t* ForWidth(int width) const {
    for (cairo_surface_t* image : images)
      if (cairo_image_surface_get_width(image) >= width) return image;
    return images.empty() ? nullptr : images.back();
  }
};

}  // namespace platform
