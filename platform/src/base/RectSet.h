#pragma once
// An area made of a few rectangles: what a window must paint again, what of a frame must
// reach the screen.  Two rows far apart stay two rectangles, so that the rows between
// them are neither drawn nor copied; rectangles that overlap or touch become their
// bounding box, and past kMaxRects everything does, which is always safe to paint.

#include <array>
#include <cstddef>
#include <span>

#include "platform/WinTypes.h"

namespace platform {

class RectSet {
 public:
  static constexpr std::size_t kMaxRects = 4;

  RectSet() = default;
  explicit RectSet(const RECT& r) { Add(r); }

  void Add(const RECT& r);
  void Add(const RectSet& other);
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }
  RECT Bounds() const;
  // Each rectangle cut to `limit`; the empty ones dropped.
  RectSet Intersected(const RECT& limit) const;
  RectSet Offset(int dx, int dy) const;
  bool Intersects(const RECT& r) const;
  std::span<const RECT> Rects() const { return {rects_.data(), count_}; }

 private:
  std::array<RECT, kMaxRects> rects_{};
  std::size_t count_ = 0;
};

}  // namespace platform
