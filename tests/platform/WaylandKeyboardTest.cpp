// The Wayland presenter's keyboard as a compositor feeds it (evdev codes, the keymap
// and modifiers through xkbcommon): the virtual key and text of each key, a dead key
// composed, and the key repeat it makes itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Testing.h"
#include "platform/WinUser.h"

namespace pt = platform::testing;

namespace {

// evdev codes
constexpr std::uint32_t kEsc = 1, k1 = 2, kBackspace = 14, kE = 18, kReturn = 28, kCtrl = 29, kA = 30, kApostrophe = 40,
                        kShift = 42, kAlt = 56, kNumLock = 69, kKp1 = 79, kUp = 103, kDelete = 111;

struct KeyCase {
  const char* name;
  const char* variant;
  std::vector<std::uint32_t> before;  // pressed and released first, in order (a dead key, a lock)
  std::vector<std::uint32_t> held;    // held down around the key
  std::uint32_t key;
  UINT vk;
  std::string text;
  unsigned modifiers;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class WaylandKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WaylandKeyTest, GivesTheKeysVirtualKeyTheTextAndTheModifiers) {
  const KeyCase& c = GetParam();
  // The compose table is the locale's, as a person's session sets it.
  setenv("LC_ALL", "en_US.UTF-8", 1);
  pt::WaylandKeyboardFeed feed("us", c.variant);
  unsetenv("LC_ALL");
  DWORD now = 1000;
  for (std::uint32_t k : c.before) {
    feed.Key(k, true, now++);
    feed.Key(k, false, now++);
  }
  for (std::uint32_t k : c.held) feed.Key(k, true, now++);
  const std::optional<platform::KeyEvent> down = feed.Key(c.key, true, now++);
  ASSERT_TRUE(down.has_value());
  EXPECT_TRUE(down->down);
  EXPECT_FALSE(down->repeat);
  EXPECT_EQ(down->vk, c.vk);
  EXPECT_EQ(down->text, c.text);
  EXPECT_EQ(down->modifiers, c.modifiers);
  const std::optional<platform::KeyEvent> up = feed.Key(c.key, false, now++);
  ASSERT_TRUE(up.has_value());
  EXPECT_FALSE(up->down);
  EXPECT_EQ(up->vk, c.vk);
  EXPECT_EQ(up->text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaylandKeyTest,
    ::testing::Values(KeyCase{"Letter", "", {}, {}, kA, 'A', "a", 0},
                      KeyCase{"ShiftedLetter", "", {}, {kShift}, kA, 'A', "A", MK_SHIFT},
                      // The key's code, not the character's: Shift+1 is still '1'.
                      KeyCase{"ShiftedDigit", "", {}, {kShift}, k1, '1', "!", MK_SHIFT},
                      KeyCase{"ControlLetter", "", {}, {kCtrl}, kA, 'A', "\x01", MK_CONTROL},
                      KeyCase{"AltLetter", "", {}, {kAlt}, kA, 'A', "a", platform::kModAlt},
                      KeyCase{"Return", "", {}, {}, kReturn, VK_RETURN, "\r", 0},
                      KeyCase{"Backspace", "", {}, {}, kBackspace, VK_BACK, "\b", 0},
                      KeyCase{"Escape", "", {}, {}, kEsc, VK_ESCAPE, "\x1b", 0},
                      // DEL is no text to insert.
                      KeyCase{"Delete", "", {}, {}, kDelete, VK_DELETE, "", 0},
                      KeyCase{"Arrow", "", {}, {}, kUp, VK_UP, "", 0},
                      // Num Lock off: the keypad's 1 is End.
                      KeyCase{"KeypadWithoutNumLock", "", {}, {}, kKp1, VK_END, "", 0},
                      KeyCase{"KeypadWithNumLock", "", {kNumLock}, {}, kKp1, VK_NUMPAD0 + 1, "1", 0},
                      // The international layout's apostrophe is a dead acute.
                      KeyCase{"DeadKeyComposed", "intl", {kApostrophe}, {}, kE, 'E', "\xc3\xa9", 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(WaylandKeyRepeatTest, RepeatsAHeldKeyAfterTheDelayAtTheRateUntilItIsReleased) {
  pt::WaylandKeyboardFeed feed("us");
  feed.SetRepeat(25, 600);  // every 40 ms after 600 ms
  feed.Key(kA, true, 1000);
  EXPECT_EQ(feed.MsUntilRepeat(1000), 600);
  EXPECT_EQ(feed.MsUntilRepeat(1500), 100);
  EXPECT_TRUE(feed.TakeRepeats(1599).empty());
  const std::vector<platform::KeyEvent> first = feed.TakeRepeats(1600);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].repeat);
  EXPECT_TRUE(first[0].down);
  EXPECT_EQ(first[0].vk, static_cast<UINT>('A'));
  EXPECT_EQ(first[0].text, "a");
  EXPECT_EQ(feed.MsUntilRepeat(1600), 40);
  EXPECT_EQ(feed.TakeRepeats(1680).size(), 2u);
  feed.Key(kA, false, 1690);
  EXPECT_EQ(feed.MsUntilRepeat(1690), -1);
  EXPECT_TRUE(feed.TakeRepeats(5000).empty());
}

TEST(WaylandKeyRepeatTest, ModifiersDoNotRepeatAndAHeldShiftShiftsTheRepeats) {
  pt::WaylandKeyboardFeed feed("us");
  feed.SetRepeat(25, 600);
  feed.Key(kShift, true, 1000);
  EXPECT_EQ(feed.MsUntilRepeat(1000), -1);
  feed.Key(kA, true, 1100);
  const std::vector<platform::KeyEvent> repeats = feed.TakeRepeats(1700);
  ASSERT_EQ(repeats.size(), 1u);
  EXPECT_EQ(repeats[0].text, "A");
  EXPECT_EQ(repeats[0].modifiers, static_cast<unsigned>(MK_SHIFT));
}

TEST(WaylandKeyRepeatTest, AStalledLoopCatchesUpByAFewRepeatsNotByAllItMissed) {
  pt::WaylandKeyboardFeed feed("us");
  feed.SetRepeat(25, 600);
  feed.Key(kA, true, 1000);
  const std::size_t caught = feed.TakeRepeats(61000).size();
  EXPECT_GE(caught, 1u);
  EXPECT_LE(caught, 8u);
  EXPECT_EQ(feed.MsUntilRepeat(61000), 40);
}

TEST(WaylandKeyRepeatTest, ARateOfZeroMeansNoRepeat) {
  pt::WaylandKeyboardFeed feed("us");
  feed.SetRepeat(0, 600);
  feed.Key(kA, true, 1000);
  EXPECT_EQ(feed.MsUntilRepeat(1000), -1);
  EXPECT_TRUE(feed.TakeRepeats(9000).empty());
}

}  // namespace
