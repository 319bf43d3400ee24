#pragma once
// The state of one of a window's two standard scroll bars, its geometry along the bar
// and its drawing in both looks.

#include <cstdint>

#include "platform/WinTypes.h"

namespace platform {

class DeviceContext;

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Positions along the bar, in pixels from its start.  thumbLength 0: no thumb shown.
struct ScrollGeometry {
  int arrow = 0;
  int thumbStart = 0;
  int thumbLength = 0;
  int length = 0;
};

class ScrollBar {
 public:
  int SetInfo(const SCROLLINFO& info);  // returns the position after clamping
  void GetInfo(SCROLLINFO* info) const;
  int Pos() const { return pos_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  UINT Page() const { return page_; }
  // True when the range fits the page or was never set: drawn disabled, no thumb.
  bool Fits() const;
  bool Enabled() const { return !Fits(); }

  ScrollGeometry Measure(int length) const;
  ScrollPart HitPart(int along, int length) const;
  // The position a thumb whose top is at `thumbStart` stands for.
  int PosFromThumb(int thumbStart, int length) const;

  void Draw(DeviceContext& dc, const RECT& rect, bool vertical, bool themed, ScrollPart pressed) const;
  static void DrawCorner(DeviceContext& dc, const RECT& rect);

  int trackPos = 0;
  bool tracking = false;
  ScrollPart hot = ScrollPart::None;  // the arrow or thumb under the pointer

 private:
  int ClampPos(int pos) const;
  std::int64_t Range() const;      // the number of positions from min to max
  std::int64_t Positions() const;  // the steps from the first thumb position to the last

  int min_ = 0;
  int max_ = 0;
  UINT page_ = 0;
  int pos_ = 0;
  bool rangeSet_ = false;
};

}  // namespace platform
