/*
 * Splits a visual's three colour masks into shift and width once, at construction, then rewrites
 * host-order 32-bit frames in the server's layout. The constructor refuses what the other methods
 * cannot handle, so they shift and divide without checks of their own. A colour goes through Scale
 * once per channel and the parts are joined in Pixel; Convert does this pixel by pixel, unless the
 * layouts agree and whole rows can be copied.
 */
#include "presenters/x11/X11PixelFormat.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

// Mask 0xF800 gives shift 11 and 5 bits. A zero mask, one beyond 32 bits or one with a gap
// (0x0F0F: 4 bits counted, but more set above them) comes back with bits 0, which the constructor
// refuses.
X11PixelFormat::Channel X11PixelFormat::MakeChannel(unsigned long mask) {
  Channel c;
  if (mask > 0xFFFFFFFFul) return c;
  c.mask = static_cast<std::uint32_t>(mask);
  for (std::uint32_t m = c.mask; m && !(m & 1u); m >>= 1) ++c.shift;
  for (std::uint32_t m = c.mask >> c.shift; m & 1u; m >>= 1) ++c.bits;
  // A mask with a gap is not a channel.
  if (c.bits == 0 || ((c.mask >> c.shift) != ((c.bits == 32) ? 0xFFFFFFFFu : ((1u << c.bits) - 1)))) c = Channel{};
  return c;
}

X11PixelFormat::X11PixelFormat(const Layout& layout)
    : layout_(layout),
      red_(MakeChannel(layout.redMask)),
      green_(MakeChannel(layout.greenMask)),
      blue_(MakeChannel(layout.blueMask)) {
  const auto refuse = [&](const char* why) {
    throw std::runtime_error("the X screen's visual (depth " + std::to_string(layout.depth) + ", " +
                             std::to_string(layout.bitsPerPixel) + " bits a pixel) cannot show true colour: " + why);
  };
  if (layout.depth < 15) refuse("a depth of at least 15 bits is needed");
  if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 24 && layout.bitsPerPixel != 32)
    refuse("only 16, 24 and 32 bits a pixel are supported");
  if (!red_.bits || !green_.bits || !blue_.bits) refuse("its colour masks are not contiguous");
  if ((red_.mask & green_.mask) || (red_.mask & blue_.mask) || (green_.mask & blue_.mask))
    refuse("its colour masks overlap");
  const std::uint64_t limit = layout.bitsPerPixel == 32 ? 0xFFFFFFFFull : ((1ull << layout.bitsPerPixel) - 1);
  if ((red_.mask | green_.mask | blue_.mask) > limit) refuse("its colour masks do not fit a pixel");
  if (layout.scanlinePad != 8 && layout.scanlinePad != 16 && layout.scanlinePad != 32)
    refuse("its rows are padded to an unsupported width");
  bytesPerPixel_ = layout.bitsPerPixel / 8;
  // Copying needs the same bytes in memory, not just equal masks, hence the test of both the
  // host's and the image's byte order.
  identity_ = std::endian::native == std::endian::little && bytesPerPixel_ == 4 && !layout.msbFirst &&
              red_.mask == 0xFF0000u && green_.mask == 0xFF00u && blue_.mask == 0xFFu;
}

std::size_t X11PixelFormat::RowBytes(int width) const {
  const std::size_t bits =
      static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(layout_.bitsPerPixel);
  const auto pad = static_cast<std::size_t>(layout_.scanlinePad);
  // Rounds up to whole pad units: 3 pixels of 24 bits are 72 bits, padded to 32 they take 96, so
  // 12 bytes.
  return (bits + pad - 1) / pad * pad / 8;
}

std::uint32_t X11PixelFormat::Scale(std::uint32_t value8, const Channel& c) {
  std::uint32_t v;
  if (c.bits < 8) {
    const std::uint32_t top = (1u << c.bits) - 1;
    // For 5 bits, 128 gives (3968 + 127) / 255 = 16, where plain division would give 15.
    v = (value8 * top + 127) / 255;  // the nearest step, not the one below
  } else if (c.bits == 8) {
    v = value8;
  } else {
    // Repeats the high bits into the low ones, so that full intensity stays full.
    v = 0;
    // For 10 bits, 0x80 first fills 8 bits, then its top two bits (binary 10) follow: 0x202. 0xFF
    // becomes 0x3FF.
    int filled = 0;
    while (filled < c.bits) {
      const int take = c.bits - filled < 8 ? c.bits - filled : 8;
      v = (v << take) | (value8 >> (8 - take));
      filled += take;
    }
  }
  return (v << c.shift) & c.mask;
}

std::uint32_t X11PixelFormat::Pixel(std::uint32_t rgb) const {
  return Scale((rgb >> 16) & 0xFFu, red_) | Scale((rgb >> 8) & 0xFFu, green_) | Scale(rgb & 0xFFu, blue_);
}

// The source stride is signed, so rows may also run upwards in memory. Padding at the end of a
// destination row is left as it was.
void X11PixelFormat::Convert(const std::uint8_t* src, std::ptrdiff_t srcStride, int width, int height,
                             std::uint8_t* dst, std::size_t dstStride) const {
  if (width <= 0 || height <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y, src += srcStride, dst += dstStride) {
    if (identity_) {
      std::memcpy(dst, src, w * 4);
      continue;
    }
    std::uint8_t* out = dst;
    for (std::size_t x = 0; x < w; ++x, out += bytesPerPixel_) {
      std::uint32_t argb;
      std::memcpy(&argb, src + x * 4, 4);
      const std::uint32_t p = Pixel(argb & 0xFFFFFFu);
      for (int b = 0; b < bytesPerPixel_; ++b) {
        // Bytes are placed one by one, which suits 3-byte pixels and any host order: 0xF800 in 16
        // bits, most significant first, is stored as F8 00.
        const int byte = layout_.msbFirst ? bytesPerPixel_ - 1 - b : b;
        out[byte] = static_cast<std::uint8_t>(p >> (8 * b));
      }
    }
  }
}

}  // namespace platform
