/*
 * Arithmetic on half-open rectangles, where left and top lie inside and right and bottom just
 * outside, each result being a new value.
 */
#pragma once
// Small rectangle helpers for the window system's own code.

#include <algorithm>

#include "platform/WinTypes.h"

namespace platform {

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }

inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet would give an inverted one, such as left 20 and right 10; it
  // becomes all zeros.
  return IsEmpty(r) ? RECT{} : r;
}

inline RECT Union(const RECT& a, const RECT& b) {
  // An empty rectangle adds nothing; a zero one would otherwise stretch the result to the origin.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

inline RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

inline bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace platform
