#pragma once
// What the compositor's scroll events come to as wheel turns of whole notches
// (MouseEvent::wheelDelta, multiples of WHEEL_DELTA), per axis: a high-resolution wheel's
// value120 (wl_pointer 8) in 120ths of a notch, kept until they make a notch; else the
// notches the compositor counts (axis_discrete); else a scroll without notches (a touch
// pad) by its distance, 10 units a notch.  A pointer of version 5 or later groups its
// events in frames, and the frame's end says what they came to; an older one is taken
// event by event.

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class WaylandWheel {
 public:
  struct Turn {
    bool vertical = true;
    int delta = 0;  // multiples of WHEEL_DELTA: positive away from the user, or to the right
  };

  // `axis` as wl_pointer tells it: 0 vertical, 1 horizontal; others are ignored.
  // `value`: surface units, positive down or right.
  void Axis(std::uint32_t axis, double value);
  void Discrete(std::uint32_t axis, std::int32_t steps);
  void Value120(std::uint32_t axis, std::int32_t value120);
  // A scroll without notches ended: what it left toward a notch is dropped.
  void Stop(std::uint32_t axis);
  // What the events since the last call came to, vertical first.
  std::vector<Turn> Take();

 private:
  struct Pending {
    double distance = 0;  // told by axis since the last Take
    bool moved = false;
    std::int32_t steps = 0;  // axis_discrete
    bool stepped = false;
    std::int32_t value120 = 0;
    bool fine = false;
  };
  std::array<Pending, 2> pending_{};
  std::array<double, 2> distance_{};  // toward a notch, surface units
  std::array<int, 2> value120_{};     // toward a notch, 120ths
};

}  // namespace platform
