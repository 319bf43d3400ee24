#pragma once
// Brushes and pens are values packed into the handle itself, so creating one allocates
// nothing and a handle can never dangle.  Layout of the pointer value (64-bit):
//   bits 60-63  tag (kBrushTag / kPenTag)
//   bits 40-47  pen width (pens only)
//   bits 32-35  pen style (pens only)
//   bits  0-23  COLORREF
// A brush value 1..31 is the original's (HBRUSH)(COLOR_x + 1) shorthand for a system
// colour.  Fonts are real objects (FontCache), never packed.

#include <cstdint>

#include "platform/WinGdi.h"
#include "platform/WinTypes.h"
#include "platform/WinUser.h"

namespace platform {

static_assert(sizeof(void*) == 8, "GDI handles pack their value into a 64-bit pointer");

inline constexpr std::uint64_t kGdiTagMask = 0xFull << 60;
inline constexpr std::uint64_t kBrushTag = 0x5ull << 60;
inline constexpr std::uint64_t kPenTag = 0x6ull << 60;
inline constexpr std::uint64_t kNullBrushTag = 0x7ull << 60;
inline constexpr std::uint64_t kNullPenTag = 0x8ull << 60;

inline std::uint64_t GdiBits(const void* handle) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

inline HGDIOBJ GdiFromBits(std::uint64_t bits) { return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(bits)); }

inline HBRUSH MakeBrushHandle(COLORREF color) { return GdiFromBits(kBrushTag | (color & 0xFFFFFFu)); }

inline HBRUSH NullBrushHandle() { return GdiFromBits(kNullBrushTag); }

inline HPEN MakePenHandle(int style, int width, COLORREF color) {
  if (style == PS_NULL) return GdiFromBits(kNullPenTag);
  const std::uint64_t w = static_cast<std::uint64_t>(width < 1 ? 1 : (width > 255 ? 255 : width));
  const std::uint64_t s = static_cast<std::uint64_t>(style) & 0xF;
  return GdiFromBits(kPenTag | (w << 40) | (s << 32) | (color & 0xFFFFFFu));
}

inline bool IsBrushHandle(HGDIOBJ object) {
  const std::uint64_t bits = GdiBits(object);
  return (bits & kGdiTagMask) == kBrushTag || bits == kNullBrushTag || (bits >= 1 && bits <= 31);
}

inline bool IsPenHandle(HGDIOBJ object) {
  const std::uint64_t bits = GdiBits(object);
  return (bits & kGdiTagMask) == kPenTag || bits == kNullPenTag;
}

// The brush's colour; false for the null brush and for anything that is not a brush.
// System-colour brushes (1..31) are resolved through GetSysColor at the time of use.
inline bool DecodeBrush(HBRUSH brush, COLORREF* color) {
  const std::uint64_t bits = GdiBits(brush);
  if ((bits & kGdiTagMask) == kBrushTag) {
    if (color) *color = static_cast<COLORREF>(bits & 0xFFFFFFu);
    return true;
  }
  if (bits >= 1 && bits <= 31) {
    if (color) *color = GetSysColor(static_cast<int>(bits) - 1);
    return true;
  }
  return false;
}

struct PenInfo {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

// False for anything that is not a pen; the null pen decodes with style PS_NULL.
inline bool DecodePen(HPEN pen, PenInfo* info) {
  const std::uint64_t bits = GdiBits(pen);
  if (bits == kNullPenTag) {
    if (info) *info = PenInfo{PS_NULL, 0, 0};
    return true;
  }
  if ((bits & kGdiTagMask) != kPenTag) return false;
  if (info) {
    info->color = static_cast<COLORREF>(bits & 0xFFFFFFu);
    info->style = static_cast<int>((bits >> 32) & 0xF);
    info->width = static_cast<int>((bits >> 40) & 0xFF);
  }
  return true;
}

}  // namespace platform
