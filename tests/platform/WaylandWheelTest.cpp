// The Wayland presenter's wheel as a compositor's pointer frames feed it: a
// high-resolution wheel's 120ths kept until they make a notch, the compositor's own
// notches, a scroll without notches by its distance, on both axes.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/Testing.h"

namespace pt = platform::testing;

namespace {

constexpr std::uint32_t kV = 0, kH = 1;

struct Event {
  char kind;  // 'a' axis, 'd' discrete, 'v' value120, 's' stop
  std::uint32_t axis;
  double value;
};
using Turns = std::vector<std::pair<bool, int>>;  // (vertical, delta)

struct WheelCase {
  const char* name;
  std::vector<std::vector<Event>> frames;
  std::vector<Turns> turns;  // what each frame comes to
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class WaylandWheelTest : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WaylandWheelTest, TurnsFramesIntoWholeNotches) {
  const WheelCase& c = GetParam();
  ASSERT_EQ(c.frames.size(), c.turns.size());
  pt::WaylandWheelFeed feed;
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    for (const Event& e : c.frames[i]) {
      switch (e.kind) {
        case 'a': feed.Axis(e.axis, e.value); break;
        case 'd': feed.Discrete(e.axis, static_cast<std::int32_t>(e.value)); break;
        case 'v': feed.Value120(e.axis, static_cast<std::int32_t>(e.value)); break;
        case 's': feed.Stop(e.axis); break;
      }
    }
    EXPECT_EQ(feed.Frame(), c.turns[i]) << "frame " << i;
  }
}

// Down (positive values) is toward the user: a negative wheel delta.
INSTANTIATE_TEST_SUITE_P(
    Frames, WaylandWheelTest,
    ::testing::Values(
        WheelCase{"a notch the compositor counts", {{{'d', kV, 1}, {'a', kV, 15}}}, {{{true, -120}}}},
        WheelCase{"quarter notches make one on the fourth",
                  {{{'v', kV, 30}, {'a', kV, 2.5}},
                   {{'v', kV, 30}, {'a', kV, 2.5}},
                   {{'v', kV, 30}, {'a', kV, 2.5}},
                   {{'v', kV, 30}, {'a', kV, 2.5}}},
                  {{}, {}, {}, {{true, -120}}}},
        WheelCase{"two notches up in one event", {{{'v', kV, -240}, {'a', kV, -20}}}, {{{true, 240}}}},
        WheelCase{"a notch and a half leaves the half for the next",
                  {{{'v', kV, 180}}, {{'v', kV, 60}}},
                  {{{true, -120}}, {{true, -120}}}},
        WheelCase{
            "half a notch and back is nothing", {{{'v', kV, 60}}, {{'v', kV, -60}}, {{'v', kV, 60}}}, {{}, {}, {}}},
        WheelCase{"to the right is positive", {{{'v', kH, 90}}, {{'v', kH, 90}}}, {{}, {{false, 120}}}},
        WheelCase{"both axes in one frame", {{{'v', kV, 120}, {'v', kH, -120}}}, {{{true, -120}, {false, -120}}}},
        WheelCase{"a touch pad by distance, its stop drops the rest",
                  {{{'a', kV, 6}}, {{'a', kV, 6}}, {{'s', kV, 0}}, {{'a', kV, 8}}},
                  {{}, {{true, -120}}, {}, {}}}));

}  // namespace
