/*
 * Keeps a small set of rectangles that neither overlap nor touch, by passing each newcomer through
 * Add, which merges it with whatever it meets.
 */
#include "base/RectSet.h"

#include "base/RectMath.h"

namespace platform {

namespace {

bool OverlapOrTouch(const RECT& a, const RECT& b) {
  // The bounds are inclusive, so spans 0 to 10 and 10 to 20 count as touching.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void RectSet::Add(const RECT& r) {
  if (IsEmpty(r)) return;
  RECT grown = r;
  // Whatever the new rectangle meets joins it, and what the grown one then meets, until
  // the rest lie apart from it.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < count_; ++i) {
      if (!OverlapOrTouch(rects_[i], grown)) continue;
      grown = Union(grown, rects_[i]);
      // The last rectangle fills the gap, so order is not kept. The scan then restarts, as the
      // grown one may meet those already passed.
      rects_[i] = rects_[--count_];
      merged = true;
      break;
    }
  }
  // With no slot free, everything collapses into one box.
  if (count_ == kMaxRects) {
    for (std::size_t i = 0; i < count_; ++i) grown = Union(grown, rects_[i]);
    count_ = 0;
  }
  rects_[count_++] = grown;
}

void RectSet::Add(const RectSet& other) {
  for (const RECT& r : other.Rects()) Add(r);
}

RECT RectSet::Bounds() const {
  RECT b{};
  for (const RECT& r : Rects()) b = Union(b, r);
  return b;
}

RectSet RectSet::Intersected(const RECT& limit) const {
  RectSet out;
  for (const RECT& r : Rects()) out.Add(Intersect(r, limit));
  return out;
}

RectSet RectSet::Offset(int dx, int dy) const {
  RectSet out = *this;
  // A common shift keeps the rectangles apart, so no merging is needed.
  for (std::size_t i = 0; i < out.count_; ++i) out.rects_[i] = platform::Offset(out.rects_[i], dx, dy);
  return out;
}

bool RectSet::Intersects(const RECT& r) const {
  for (const RECT& own : Rects()) {
    if (!IsEmpty(Intersect(own, r))) return true;
  }
  return false;
}

}  // namespace platform
