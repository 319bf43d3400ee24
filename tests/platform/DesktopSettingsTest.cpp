// The desktop's settings: read from a settings daemon's list or the resource database,
// and followed live by what a person sees (double-click, caret, text rendering).
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/CommCtrl.h"
#include "platform/Testing.h"
#include "TestWindow.h"

namespace {

using platform::DesktopSettings;
using platform::FontRendering;
using platform::testing::SettingsFromResources;
using platform::testing::SettingsFromXSettings;

// A settings list as a daemon writes it, in either byte order.
class ListBuilder {
 public:
  // Writes the 12-byte header: the byte order in byte 0 with three bytes of padding, the serial at
  // 4 and the count at 8. The first setting therefore starts at 12, and the tests that damage a
  // list rely on these offsets.
  explicit ListBuilder(bool msbFirst = false) : msb_(msbFirst) {
    bytes_ = {static_cast<std::uint8_t>(msb_ ? 1 : 0), 0, 0, 0};
    U32(7);  // serial
    U32(0);  // count, patched as settings are added
  }
  ListBuilder& Int(const std::string& name, std::int32_t v) {
    Head(0, name);
    U32(static_cast<std::uint32_t>(v));
    return *this;
  }
  // The length written is that of the bare text; the padding Text adds is not counted.
  ListBuilder& Str(const std::string& name, const std::string& v) {
    Head(1, name);
    U32(static_cast<std::uint32_t>(v.size()));
    Text(v);
    return *this;
  }
  // Eight bytes of value in a type that none of the checked settings uses, so a reader has to step
  // over it correctly to find what follows.
  ListBuilder& Color(const std::string& name) {
    Head(2, name);
    for (int i = 0; i < 4; ++i) U16(0x8000);
    return *this;
  }
  std::vector<std::uint8_t> Bytes() const { return bytes_; }

 private:
  // Writes what all types share: type, a padding byte, the name's length, the padded name and a
  // serial. For "Net/DoubleClickTime" that is 4 + 20 + 4 = 28 bytes, the 19 letters being padded
  // to 20, and an Int value brings it to 32.
  void Head(std::uint8_t type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    U16(static_cast<std::uint16_t>(name.size()));
    Text(name);
    U32(0);  // last change
    ++count_;
    // The writers can only append, so the count is replaced by cutting the list back to 8 bytes,
    // writing the new count and putting back everything from byte 12 on.
    const std::vector<std::uint8_t> saved = bytes_;
    bytes_.resize(8);
    U32(count_);
    bytes_.insert(bytes_.end(), saved.begin() + 12, saved.end());
  }
  // Pads the whole list to a multiple of 4. That equals padding the text alone, because each text
  // starts at such a multiple. An empty text adds nothing.
  void Text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  // Writes the low n bytes of v in the chosen order: 7 in four bytes is 0 0 0 7 with the most
  // significant first and 7 0 0 0 otherwise.
  void Put(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      const int shift = msb_ ? 8 * (n - 1 - i) : 8 * i;
      bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  }
  bool msb_;
  std::uint32_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

TEST(DesktopSettingsTest, ASettingsListIsReadInEitherByteOrder) {
  for (bool msb : {false, true}) {
    // The colour sits among the settings that are checked, so miscounting its size would spoil all
    // that come after it.
    const auto s = SettingsFromXSettings(ListBuilder(msb)
                                             .Int("Net/DoubleClickTime", 250)
                                             .Color("Gtk/SomeColor")
                                             .Int("Net/CursorBlink", 0)
                                             .Int("Net/CursorBlinkTime", 800)
                                             .Str("Gtk/CursorThemeName", "DMZ-White")
                                             .Int("Gtk/CursorThemeSize", 32)
                                             .Int("Xft/Antialias", 0)
                                             .Int("Xft/Hinting", 1)
                                             .Str("Xft/HintStyle", "hintslight")
                                             .Str("Xft/RGBA", "bgr")
                                             .Bytes());
    ASSERT_TRUE(s) << (msb ? "MSB first" : "LSB first");
    EXPECT_EQ(s->doubleClickMs, 250u);
    EXPECT_FALSE(s->caretBlinks);
    EXPECT_EQ(s->caretBlinkMs, 400u) << "a phase is half the daemon's cycle";
    EXPECT_EQ(s->cursorTheme, "DMZ-White");
    EXPECT_EQ(s->cursorSize, 32);
    EXPECT_FALSE(s->fonts.antialias);
    EXPECT_TRUE(s->fonts.hinting);
    EXPECT_EQ(s->fonts.hintStyle, FontRendering::HintStyle::Slight);
    EXPECT_EQ(s->fonts.subpixel, FontRendering::Subpixel::Bgr);
  }
}

TEST(DesktopSettingsTest, WhatAListLacksOrHoldsOutOfRangeStaysAsItWas) {
  DesktopSettings base;
  // Both differ from the defaults, so a reader that fell back to the defaults instead of the base
  // would be caught.
  base.doubleClickMs = 321;
  base.cursorTheme = "mine";
  const struct {
    const char* what;
    std::vector<std::uint8_t> list;
  } cases[] = {
      {"an empty list", ListBuilder().Bytes()},
      {"a double-click of a minute", ListBuilder().Int("Net/DoubleClickTime", 60000).Bytes()},
      {"a negative one", ListBuilder().Int("Net/DoubleClickTime", -5).Bytes()},
      {"a setting of the wrong type", ListBuilder().Str("Net/DoubleClickTime", "250").Bytes()},
      {"antialiasing left to the default", ListBuilder().Int("Xft/Antialias", -1).Bytes()},
      {"an unknown hint style", ListBuilder().Str("Xft/HintStyle", "hintextreme").Bytes()},
  };
  for (const auto& c : cases) {
    // Each list is well formed, so reading succeeds; only the value is passed over.
    const auto s = SettingsFromXSettings(c.list, base);
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(*s, base) << c.what;
  }
}

TEST(DesktopSettingsTest, AGarbledListIsRefusedWhole) {
  const std::vector<std::uint8_t> good =
      ListBuilder().Str("Gtk/CursorThemeName", "Adwaita").Int("Net/DoubleClickTime", 250).Bytes();
  ASSERT_TRUE(SettingsFromXSettings(good));
  // Cut anywhere short of its end, the list never reads past what it has.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(SettingsFromXSettings(std::vector<std::uint8_t>(good.begin(), good.begin() + n))) << n << " bytes";
  std::vector<std::uint8_t> badOrder = good;
  // Byte 0 gives the byte order, for which the builder writes 0 or 1.
  badOrder[0] = 2;
  EXPECT_FALSE(SettingsFromXSettings(badOrder));
  std::vector<std::uint8_t> badType = good;
  // Byte 12 is the type of the first setting, and 9 is none of the types.
  badType[12] = 9;
  EXPECT_FALSE(SettingsFromXSettings(badType));
  std::vector<std::uint8_t> hugeCount = good;
  // Bytes 8 to 11 are the count. All ones reads the same in either byte order and promises far
  // more settings than the list holds.
  hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = 0xFF;
  EXPECT_FALSE(SettingsFromXSettings(hugeCount));
}

TEST(DesktopSettingsTest, TheResourceDatabaseServesADesktopWithoutADaemon) {
  const DesktopSettings s = SettingsFromResources(
      "Xft.antialias: false\nXft.hinting: 1\nXft.hintstyle: hintmedium\nXft.rgba: vrgb\n"
      "Xcursor.theme: Adwaita\nXcursor.size: 48\n*multiClickTime: 280\n");
  EXPECT_FALSE(s.fonts.antialias);
  EXPECT_TRUE(s.fonts.hinting);
  EXPECT_EQ(s.fonts.hintStyle, FontRendering::HintStyle::Medium);
  EXPECT_EQ(s.fonts.subpixel, FontRendering::Subpixel::Vrgb);
  EXPECT_EQ(s.cursorTheme, "Adwaita");
  EXPECT_EQ(s.cursorSize, 48);
  EXPECT_EQ(s.doubleClickMs, 280u);
  // Unreadable words and a time of zero leave the defaults, just as an empty database does.
  EXPECT_EQ(SettingsFromResources("Xft.antialias: maybe\nXcursor.size: big\n*multiClickTime: 0\n"), DesktopSettings{})
      << "values it cannot read";
  EXPECT_EQ(SettingsFromResources(""), DesktopSettings{});
}

class LiveSettingsTest : public sxtest::WindowTest {};

TEST_F(LiveSettingsTest, TheDoubleClickTimeIsTheDesktops) {
  const HWND top = sxtest::MakeTop(200, 200);
  platform::headless::Pump();
  // Clicks twice with the given gap and counts the double-clicks that arrive. The log is emptied
  // first, so that only this pair is counted.
  auto doubleClicks = [&](int gapMs) {
    sxtest::Log().clear();
    platform::headless::Click(top, 50, 50);
    platform::headless::Advance(gapMs);
    platform::headless::Click(top, 50, 50);
    const std::vector<UINT> m = sxtest::MessagesOf(top);
    // Lets the second click grow old, so that it cannot pair with the first click of the next
    // call.
    platform::headless::Advance(2000);
    return std::count(m.begin(), m.end(), WM_LBUTTONDBLCLK);
  };
  // A gap of 400 ms is a double-click by default, is too slow once the limit is 300, and 250 is
  // quick enough again.
  EXPECT_EQ(doubleClicks(400), 1);
  DesktopSettings s;
  s.doubleClickMs = 300;
  platform::headless::ChangeDesktopSettings(s);
  EXPECT_EQ(GetDoubleClickTime(), 300u);
  EXPECT_EQ(doubleClicks(400), 0);
  EXPECT_EQ(doubleClicks(250), 1);
}

TEST_F(LiveSettingsTest, TextIsDrawnAnewAsTheDesktopTurnsAntialiasingOff) {
  const HWND top = sxtest::MakeTop(300, 60, WS_POPUP | WS_VISIBLE);
  CreateWindowExW(0, WC_EDITW, L"Antialiased words", WS_CHILD | WS_VISIBLE, 5, 5, 280, 40, top, nullptr, nullptr,
                  nullptr);
  platform::headless::Pump();
  // The colours of the text's pixels: greys between ink and paper where it is smoothed.
  auto shades = [&] {
    // Collects the distinct pixel values over the edit box's area. Smoothed text adds in-between
    // shades, while plain text leaves two at most.
    std::set<std::uint32_t> seen;
    for (int y = 5; y < 45; ++y)
      for (int x = 5; x < 285; ++x) seen.insert(platform::headless::Pixel(top, x, y));
    return seen.size();
  };
  EXPECT_GT(shades(), 4u);
  DesktopSettings s;
  s.fonts.antialias = false;
  // The test neither invalidates nor pumps after the change, so a higher frame count means that
  // the change itself brought the repaint.
  const int before = platform::headless::FramesPresented(top);
  platform::headless::ChangeDesktopSettings(s);
  EXPECT_GT(platform::headless::FramesPresented(top), before);
  EXPECT_FALSE(platform::testing::CurrentFontRendering().antialias);
  EXPECT_LE(shades(), 2u) << "ink and paper only";
  // Back to the defaults, to show that the text follows the setting in both directions.
  platform::headless::ChangeDesktopSettings(DesktopSettings{});
  EXPECT_GT(shades(), 4u);
}

}  // namespace
