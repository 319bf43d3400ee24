/*
 * Turns icon resources into cairo images and hands their pixels out in a plain format. LoadIconW
 * cuts the resource into PNG files with PngLength, decodes each through DecodePng, sorts them by
 * width and stores the result in the process-wide list behind Icons(). The handle is simply the
 * address of the stored IconData, so IsLiveIcon and DestroyIcon recognise it by comparing
 * addresses and never dereference an unknown one. IconPixels makes that check first, then copies
 * one image out, so its pixels outlive the icon.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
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
    for (cairo_surface_t* image : icon->images) cairo_surface_destroy(image);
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

// Cairo's read callback: it delivers exactly `length` bytes or fails, never a short read. The
// offset never passes the size, so the unsigned subtraction cannot wrap.
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->size - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// The length of the PNG file at the start of `data`: its signature and chunks up to and
// including IEND.  0 when no whole PNG is there.
std::size_t PngLength(const unsigned char* data, std::size_t size) {
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) return 0;
  std::size_t at = sizeof kSignature;
  // A chunk is 12 bytes (length, type, checksum) plus its data, so an empty IEND advances `at` by
  // 12. Testing the length against what remains keeps `at` within `size`.
  while (size - at >= 12) {
    const std::size_t length = (std::size_t{data[at]} << 24) | (std::size_t{data[at + 1]} << 16) |
                               (std::size_t{data[at + 2]} << 8) | std::size_t{data[at + 3]};
    if (length > size - at - 12) return 0;
    const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
    at += 12 + length;
    if (end) return at;
  }
  return 0;
}

cairo_surface_t* DecodePng(const unsigned char* data, std::size_t size) {
  PngReader reader{data, size};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  // Cairo reports failure through an error surface rather than null, so the status has to be
  // checked; callers get null instead.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

}  // namespace

namespace platform {

bool IsLiveIcon(HICON icon) {
  const auto& icons = Icons();
  return icon && std::any_of(icons.begin(), icons.end(),
                             [icon](const auto& p) { return reinterpret_cast<HICON>(p.get()) == icon; });
}

IconPixels::IconPixels(HICON icon, double scale) {
  if (!IsLiveIcon(icon)) return;
  const auto* images = reinterpret_cast<const IconData*>(icon);
  const int own = cairo_image_surface_get_width(images->Base());
  // The small subtraction stops a product a hair above 20 from being rounded up to 21 and picking
  // a larger image. Scales below 1 count as 1.
  cairo_surface_t* s = images->ForWidth(static_cast<int>(std::ceil(own * std::max(scale, 1.0) - 1e-9)));
  cairo_surface_flush(s);
  width_ = cairo_image_surface_get_width(s);
  height_ = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  argb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      std::uint32_t p = 0;
      std::memcpy(
          &p, data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x) * 4,
          4);
      const std::uint32_t a = p >> 24;
      auto channel = [&](int shift) {
        // Undoes premultiplication with rounding: alpha 128 and stored channel 64 give (64 * 255 +
        // 64) / 128 = 128. Zero alpha would divide by zero, so it yields 0.
        const std::uint32_t c = (p >> shift) & 0xFF;
        return a == 0 ? 0u : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
      };
      argb_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
          (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
  }
}

// The result points into argb_, so this object must outlive it. With no pixels it stays
// default-made.
IconImage IconPixels::Image() const {
  IconImage image;
  if (argb_.empty()) return image;
  image.width = width_;
  image.height = height_;
  image.argb = argb_.data();
  return image;
}

}  // namespace platform

// The resource holds the icon's images as PNG files one after the other; any that does
// not decode fails the whole icon.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  HRSRC res = FindResourceW(instance, name, RT_ICON_PNG);
  if (!res) return nullptr;
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(instance, res)));
  const std::size_t size = SizeofResource(instance, res);
  if (!data || size == 0) return nullptr;
  std::unique_ptr<platform::IconData, IconDeleter> icon(std::make_unique<platform::IconData>().release());
  // A zero length leaves `image` null and returns, so every further pass advances. Stray bytes
  // after the last PNG also fail the icon, and the deleter then releases the images already
  // decoded.
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = PngLength(data + at, size - at);
    cairo_surface_t* image = length ? DecodePng(data + at, length) : nullptr;
    if (!image) return nullptr;
    icon->images.push_back(image);
    at += length;
  }
  // Base() and ForWidth() rely on this order.
  std::stable_sort(icon->images.begin(), icon->images.end(), [](cairo_surface_t* a, cairo_surface_t* b) {
    return cairo_image_surface_get_width(a) < cairo_image_surface_get_width(b);
  });
  HICON handle = reinterpret_cast<HICON>(icon.get());
  // Growing the list moves only the owning pointers, so handles given out earlier stay valid.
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
