#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/controls/Application.h"
#include "main_window/Unit1.h"
#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/WinUser.h"
#include "tree_view/sxTreeView.h"

namespace hl = platform::headless;
namespace pt = platform::testing;

namespace {

// The main window on a headless desktop of a given scale, as a person sees it: pixels
// and pointer positions are the desktop's device pixels.
class ScaledWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Application->DestroyComponents();
    Form1 = nullptr;
    unsetenv("SX_THEME");
    hl::Use();
  }

  static void Start(double scale, hl::Options options = {}) {
    Application->DestroyComponents();
    options.scale = scale;
    hl::Use(options);
    Application->CreateForm(ClassOf<TForm1>(), Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    hl::Pump();
  }
  static HWND Top() { return Form1->Handle(); }
  static HWND Tree() { return Form1->TreeView1->Handle(); }

  struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  };
  // The whole presented frame of the form, which at `scale` is 203 x 259 scaled.
  static Frame Capture(double scale) {
    Frame f;
    f.width = pt::ScaleToDevice(scale, 203);
    f.height = pt::ScaleToDevice(scale, 259);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) f.pixels.push_back(hl::Pixel(Top(), x, y));
    return f;
  }

  static std::vector<HTREEITEM> VisibleItems() {
    std::vector<HTREEITEM> items;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item))))
      items.push_back(item);
    return items;
  }
  // An item's label in the form's client area (logical pixels).
  static RECT LabelRect(HTREEITEM item) {
    alignas(HTREEITEM) RECT r{};
    std::memcpy(static_cast<void*>(&r), &item, sizeof item);
    SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(Tree(), Top(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static HTREEITEM Selected() {
    return reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  }
  static RECT ToDevice(double scale, const RECT& r) {
    return {pt::ScaleToDevice(scale, r.left), pt::ScaleToDevice(scale, r.top), pt::ScaleToDevice(scale, r.right),
            pt::ScaleToDevice(scale, r.bottom)};
  }
  // A click apart in time from the one before, so that none makes a double click; the
  // pointer then rests on the panel (right of the button at every scale here), so that
  // what is left drawn is no hover.
  static void Click(int x, int y) {
    hl::Advance(1000);
    hl::Click(Top(), x, y);
    hl::MouseMove(Top(), 190, 20);
  }
  static bool BarsShown() { return (static_cast<DWORD>(GetWindowLongW(Tree(), GWL_STYLE)) & WS_VSCROLL) != 0; }
};

class EveryScaleTest : public ScaledWindowTest, public ::testing::WithParamInterface<double> {};

std::string ScaleName(const ::testing::TestParamInfo<double>& p) {
  return "x" + std::to_string(static_cast<int>(p.param * 100));
}

// What the program and the class library can see of the window system, in logical pixels.
struct LogicalView {
  std::string windows;
  std::vector<int> metrics;
  LONG fontHeight = 0;
  LONG fontAscent = 0;
  LONG textWidth = 0;
  bool operator==(const LogicalView&) const = default;
};

LogicalView Seen(HWND tree) {
  LogicalView v;
  v.windows = hl::DumpWindowTree(GetAncestor(tree, GA_ROOT));
  for (int m : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CXEDGE, SM_CXICON, SM_CXSCREEN, SM_CYSCREEN})
    v.metrics.push_back(GetSystemMetrics(m));
  HDC dc = GetDC(tree);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tree, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE text{};
  GetTextExtentPoint32W(dc, L"00003-00001-0000000001", 22, &text);
  ReleaseDC(tree, dc);
  v.fontHeight = tm.tmHeight;
  v.fontAscent = tm.tmAscent;
  v.textWidth = text.cx;
  return v;
}

TEST_P(EveryScaleTest, TheProgramSeesTheSameLogicalWindowAsAtOne) {
  const double scale = GetParam();
  hl::Options logical;  // the scaled desktop's screen, in logical pixels
  logical.screenWidth = pt::ScaleToLogical(scale, 2560);
  logical.screenHeight = pt::ScaleToLogical(scale, 1600);
  Start(1.0, logical);
  const LogicalView atOne = Seen(Tree());
  hl::Options options;
  options.screenWidth = 2560;
  options.screenHeight = 1600;
  Start(scale, options);
  const LogicalView scaled = Seen(Tree());
  EXPECT_EQ(scaled.windows, atOne.windows);
  EXPECT_EQ(scaled.metrics, atOne.metrics);
  EXPECT_TRUE(scaled == atOne);

  // The frame is the logical size in device pixels, nothing outside it.
  const int w = pt::ScaleToDevice(scale, 203), h = pt::ScaleToDevice(scale, 259);
  EXPECT_EQ(hl::Pixel(Top(), w - 1, h - 1) & 0xFF000000u, 0u);
  EXPECT_NE(hl::Pixel(Top(), w, h - 1) & 0xFF000000u, 0u);
  EXPECT_NE(hl::Pixel(Top(), w - 1, h) & 0xFF000000u, 0u);
  EXPECT_EQ(hl::IconWidth(Top()), 96) << "the icon's larger image";
}

TEST_P(EveryScaleTest, OpensCentredOnTheDeviceScreen) {
  const double scale = GetParam();
  hl::Options options;
  options.frame = {2, 30, 2, 2};  // device pixels, as the desktop's window manager draws them
  Start(scale, options);
  RECT client;
  GetClientRect(Top(), &client);
  MapWindowPoints(Top(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  const RECT onScreen = platform::CurrentPresenter().ToDeviceScreen(Top(), client);
  EXPECT_EQ(onScreen.right - onScreen.left, pt::ScaleToDevice(scale, 203));
  EXPECT_EQ(onScreen.bottom - onScreen.top, pt::ScaleToDevice(scale, 259));
  // The outer window's centre is the screen's, to the rounding of a logical pixel.
  const double centreX = (onScreen.left - 2 + onScreen.right + 2) / 2.0;
  const double centreY = (onScreen.top - 30 + onScreen.bottom + 2) / 2.0;
  EXPECT_NEAR(centreX, 1280 / 2.0, scale + 1);
  EXPECT_NEAR(centreY, 1024 / 2.0, scale + 1);
}

// Where a person clicks on the screen is where the program takes the click: at the
// first and last device row of each node's label, and just past it.
TEST_P(EveryScaleTest, ClicksPickTheNodeDrawnUnderThePointer) {
  const double scale = GetParam();
  Start(scale);
  const std::vector<HTREEITEM> items = VisibleItems();
  ASSERT_GE(items.size(), 8u);
  for (std::size_t i = 1; i + 1 < 8; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const RECT label = ToDevice(scale, LabelRect(items[i]));
    const RECT next = ToDevice(scale, LabelRect(items[i + 1]));
    const int x = label.left + 3;
    for (const int y : {static_cast<int>(label.top), static_cast<int>(label.bottom) - 1}) {
      Click(x, y);
      EXPECT_EQ(Selected(), items[i]) << "device row " << y;
      EXPECT_NE(hl::PixelColor(Top(), x, y), GetSysColor(COLOR_WINDOW)) << "its highlight is under the pointer";
    }
    if (next.top == label.bottom && next.left <= x && x < next.right) {
      Click(x, label.bottom);
      EXPECT_EQ(Selected(), items[i + 1]) << "the device row after the label is the next node's";
    }
  }
}

TEST_P(EveryScaleTest, Button1AtItsCentreTogglesTheBarsAndItsEdgesAreExact) {
  const double scale = GetParam();
  Start(scale);
  ASSERT_TRUE(BarsShown());
  Click(pt::ScaleToDevice(scale, 85), pt::ScaleToDevice(scale, 15));
  EXPECT_TRUE(BarsShown()) << "the first device column right of the button is the panel";
  Click(static_cast<int>(47.5 * scale), static_cast<int>(15.5 * scale));
  EXPECT_FALSE(BarsShown());
  Click(pt::ScaleToDevice(scale, 85) - 1, pt::ScaleToDevice(scale, 28) - 1);
  EXPECT_TRUE(BarsShown()) << "the button's last device pixel is the button";
}

TEST_P(EveryScaleTest, TheWheelScrollsAsAtOne) {
  const double scale = GetParam();
  Start(scale);
  const RECT label = ToDevice(scale, LabelRect(VisibleItems()[2]));
  hl::Wheel(Top(), label.left, label.top, -1);
  const std::vector<HTREEITEM> scrolled = VisibleItems();
  Start(1.0);
  const RECT label1 = LabelRect(VisibleItems()[2]);
  hl::Wheel(Top(), label1.left, label1.top, -1);
  ASSERT_FALSE(scrolled.empty());
  EXPECT_EQ(VisibleItems().size(), scrolled.size());
  EXPECT_NE(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0),
            SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

// Text is drawn for the device, yet where the logical layout put it: its row's ink lies
// within its label, none spills past either end.
TEST_P(EveryScaleTest, EachLabelsTextStaysInsideItsLabel) {
  const double scale = GetParam();
  Start(scale);
  const Frame frame = Capture(scale);
  for (HTREEITEM item : VisibleItems()) {
    const RECT logical = LabelRect(item);
    if (logical.bottom > 32 + 206) continue;  // partly under the horizontal bar
    const RECT label = ToDevice(scale, logical);
    int inside = 0;
    for (int y = label.top; y < label.bottom; ++y)
      for (int x = std::max(0, static_cast<int>(label.left) - 3); x < std::min<int>(frame.width, label.right + 6);
           ++x) {
        const std::uint32_t p = frame.At(x, y);
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= 3 * 128) continue;  // not ink
        const bool in = x >= label.left && x < label.right && y >= label.top && y < label.bottom;
        EXPECT_TRUE(in) << "ink at " << x << "," << y << " outside the label " << label.left << "," << label.top << "-"
                        << label.right << "," << label.bottom;
        if (!in) return;
        ++inside;
      }
    EXPECT_GT(inside, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, EveryScaleTest, ::testing::Values(1.25, 1.5, 2.0), ScaleName);

class CrispTest : public ScaledWindowTest, public ::testing::WithParamInterface<bool> {};

// At 2x, everything but text is the 1x picture with each pixel made 2 x 2: one-pixel
// lines (the panel's bevel, the tree's lines and edges, glyphs, focus dots) cover exactly
// two device pixels of full colour, no half-tones.  Text is drawn anew for the device.
TEST_P(CrispTest, AtTwoLinesAreTwoDevicePixelsOfFullColourAndTextIsDrawnAnew) {
  if (!GetParam()) setenv("SX_THEME", "classic", 1);
  Start(1.0);
  const Frame one = Capture(1.0);
  std::vector<RECT> text;
  for (HTREEITEM item : VisibleItems()) text.push_back(LabelRect(item));
  text.push_back(RECT{13, 6, 82, 25});  // Button1's caption, inside its frame
  const RECT node = LabelRect(VisibleItems()[1]);
  Start(2.0);
  const Frame two = Capture(2.0);

  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const auto rgb = [](COLORREF c) -> std::uint32_t {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  };
  for (int x = 2; x < 404; ++x) {
    SCOPED_TRACE("device column " + std::to_string(x));
    EXPECT_EQ(two.At(x, 0), rgb(light));
    EXPECT_EQ(two.At(x, 1), rgb(light));
    if (x < 20 || x > 170) {  // beside the button
      EXPECT_EQ(two.At(x, 2), rgb(face));
      EXPECT_EQ(two.At(x, 61), rgb(face));
    }
    EXPECT_EQ(two.At(x, 62), rgb(shadow));
    EXPECT_EQ(two.At(x, 63), rgb(shadow));
  }

  const auto inText = [&](int x, int y) {
    return std::any_of(text.begin(), text.end(), [&](const RECT& r) {
      return x >= 2 * r.left && x < 2 * r.right && y >= 2 * r.top && y < 2 * r.bottom;
    });
  };
  int outside = 0;
  for (int y = 0; y < two.height; ++y)
    for (int x = 0; x < two.width; ++x)
      if (!inText(x, y) && two.At(x, y) != one.At(x / 2, y / 2)) ++outside;
  EXPECT_EQ(outside, 0) << "device pixels outside text that are not their logical pixel's colour";

  // A node's text: glyph outlines of their own, not blocks of four like pixels.
  int blocks = 0, mixed = 0, differ = 0;
  for (int y = 2 * node.top; y < 2 * node.bottom; y += 2)
    for (int x = 2 * node.left; x < 2 * node.right; x += 2) {
      ++blocks;
      const std::uint32_t a = two.At(x, y);
      if (two.At(x + 1, y) != a || two.At(x, y + 1) != a || two.At(x + 1, y + 1) != a) ++mixed;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          if (two.At(x + dx, y + dy) != one.At(x / 2, y / 2)) ++differ;
    }
  EXPECT_GT(mixed, blocks / 20) << mixed << " of " << blocks << " blocks have detail finer than a logical pixel";
  EXPECT_GT(differ, 4 * blocks / 20) << "the text differs from a nearest-neighbour upscale of the 1x text";
}

INSTANTIATE_TEST_SUITE_P(Looks, CrispTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "themed" : "classic"; });

}  // namespace
