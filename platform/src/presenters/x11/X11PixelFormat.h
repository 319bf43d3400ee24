#pragma once
// How the X server wants the pixels of one visual laid out in an image: the colour masks,
// bits per pixel, row padding and byte order.  Frames arrive as cairo keeps them (32-bit
// x8r8g8b8 in host order) and are converted row by row into that layout.

#include <cstddef>
#include <cstdint>

namespace platform {

class X11PixelFormat {
 public:
  struct Layout {
    unsigned long redMask = 0;
    unsigned long greenMask = 0;
    unsigned long blueMask = 0;
    int depth = 0;
    int bitsPerPixel = 0;   // of the server's pixmap format for `depth`
    int scanlinePad = 32;   // bits each row is padded to
    bool msbFirst = false;  // the image's byte order
  };

  // Throws std::runtime_error for a layout that cannot hold true colour (fewer than 15
  // bits, 8 or fewer bits a pixel, no or overlapping masks).
  explicit X11PixelFormat(const Layout& layout);

  const Layout& Format() const { return layout_; }
  int BytesPerPixel() const { return bytesPerPixel_; }
  std::size_t RowBytes(int width) const;
  // Converts `width` x `height` source pixels (rows `srcStride` bytes apart) into `dst`.
  void Convert(const std::uint8_t* src, std::ptrdiff_t srcStride, int width, int height, std::uint8_t* dst,
               std::size_t dstStride) const;
  // The pixel value of one opaque 0x00RRGGBB colour.
  std::uint32_t Pixel(std::uint32_t rgb) const;

 private:
  struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;  // of the mask's lowest bit
    int bits = 0;
  };
  static Channel MakeChannel(unsigned long mask);
  static std::uint32_t Scale(std::uint32_t value8, const Channel& c);

  Layout layout_;
  int bytesPerPixel_ = 4;
  Channel red_, green_, blue_;
  bool identity_ = false;  // x8r8g8b8, little-endian: rows are copied
};

}  // namespace platform
