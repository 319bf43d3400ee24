#pragma once
// What an HICON points to: LoadIconW makes one (HICON = IconData*), DrawIconEx draws it.

#include <cairo.h>

namespace platform {

struct IconData {
  cairo_surface_t* surface = nullptr;   // ARGB32, owned by the icon
};

}  // namespace platform
