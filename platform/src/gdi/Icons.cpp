#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Resources.h"
#include "platform/WinUser.h"
#include "gdi/IconData.h"
#include "gdi/IconPixels.h"

namespace {

struct IconDeleter {
  void operator()(platform::IconData* icon) const {
    if (icon->surface) cairo_surface_destroy(icon->surface);
    std::default_delete<platform::IconData>()(icon);
  }
};

std::vector<std::unique_ptr<platform::IconData, IconDeleter>>& Icons() {
  static std::vector<std::unique_ptr<platform::IconData, IconDeleter>> icons;
  return icons;
}

struct PngReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->size - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// The cursor handles are tokens: the desktop shows its own pointer.
HCURSOR CursorToken(LPCWSTR name) {
  static const int kArrow = 0;
  static const int kIBeam = 0;
  static const int kSizeWE = 0;
  if (name == IDC_IBEAM) return reinterpret_cast<HCURSOR>(const_cast<int*>(&kIBeam));
  if (name == IDC_SIZEWE) return reinterpret_cast<HCURSOR>(const_cast<int*>(&kSizeWE));
  return reinterpret_cast<HCURSOR>(const_cast<int*>(&kArrow));
}

HCURSOR g_cursor = nullptr;

}  // namespace

namespace platform {

bool IsLiveIcon(HICON icon) {
  const auto& icons = Icons();
  return icon && std::any_of(icons.begin(), icons.end(),
                             [icon](const auto& p) { return reinterpret_cast<HICON>(p.get()) == icon; });
}

IconPixels::IconPixels(HICON icon) {
  if (!IsLiveIcon(icon)) return;
  cairo_surface_t* s = reinterpret_cast<IconData*>(icon)->surface;
  cairo_surface_flush(s);
  width_ = cairo_image_surface_get_width(s);
  height_ = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  argb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      std::uint32_t p = 0;
      std::memcpy(&p, data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x) * 4, 4);
      const std::uint32_t a = p >> 24;
      auto channel = [&](int shift) {
        const std::uint32_t c = (p >> shift) & 0xFF;
        return a == 0 ? 0u : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
      };
      argb_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
          (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
  }
}

IconImage IconPixels::Image() const {
  IconImage image;
  if (argb_.empty()) return image;
  image.width = width_;
  image.height = height_;
  image.argb = argb_.data();
  return image;
}

}  // namespace platform

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  HRSRC res = FindResourceW(instance, name, RT_ICON_PNG);
  if (!res) return nullptr;
  PngReader reader{static_cast<const unsigned char*>(LockResource(LoadResource(instance, res))),
                   SizeofResource(instance, res)};
  if (!reader.data) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  std::unique_ptr<platform::IconData, IconDeleter> icon(std::make_unique<platform::IconData>().release());
  icon->surface = surface;
  HICON handle = reinterpret_cast<HICON>(icon.get());
  Icons().push_back(std::move(icon));
  return handle;
}

BOOL DestroyIcon(HICON icon) {
  auto& icons = Icons();
  auto it = std::find_if(icons.begin(), icons.end(),
                         [icon](const auto& p) { return reinterpret_cast<HICON>(p.get()) == icon; });
  if (it == icons.end()) return FALSE;
  icons.erase(it);
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) { return CursorToken(name); }

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR old = g_cursor;
  g_cursor = cursor;
  return old;
}

void MessageBeep(UINT) {}
