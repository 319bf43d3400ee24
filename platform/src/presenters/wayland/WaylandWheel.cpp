#include "presenters/wayland/WaylandWheel.h"

#include "platform/WinUser.h"

namespace platform {

namespace {

// The distance of a notch where the compositor counts none, as weston and libinput
// report a wheel's click.
constexpr double kNotchDistance = 10.0;
constexpr int kNotch120 = 120;

}  // namespace

void WaylandWheel::Axis(std::uint32_t axis, double value) {
  if (axis > 1) return;
  pending_[axis].distance += value;
  pending_[axis].moved = true;
}

void WaylandWheel::Discrete(std::uint32_t axis, std::int32_t steps) {
  if (axis > 1) return;
  pending_[axis].steps += steps;
  pending_[axis].stepped = true;
}

void WaylandWheel::Value120(std::uint32_t axis, std::int32_t value120) {
  if (axis > 1) return;
  pending_[axis].value120 += value120;
  pending_[axis].fine = true;
}

void WaylandWheel::Stop(std::uint32_t axis) {
  if (axis > 1) return;
  distance_[axis] = 0;
}

std::vector<WaylandWheel::Turn> WaylandWheel::Take() {
  std::vector<Turn> turns;
  for (std::uint32_t axis = 0; axis < 2; ++axis) {
    Pending p = pending_[axis];
    pending_[axis] = Pending{};
    int notches = 0;
    if (p.fine) {
      // The distance that comes with it is the same turn in surface units.
      value120_[axis] += p.value120;
      notches = value120_[axis] / kNotch120;
      value120_[axis] -= notches * kNotch120;
    } else if (p.stepped) {
      notches = p.steps;
    } else if (p.moved) {
      distance_[axis] += p.distance;
      notches = static_cast<int>(distance_[axis] / kNotchDistance);
      distance_[axis] -= notches * kNotchDistance;
    }
    if (notches == 0) continue;
    const bool vertical = axis == 0;
    // Down is toward the user, which a wheel message counts as negative.
    turns.push_back(Turn{vertical, (vertical ? -notches : notches) * WHEEL_DELTA});
  }
  return turns;
}

}  // namespace platform
