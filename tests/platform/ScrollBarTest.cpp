/*
 * Drives a window's vertical scroll bar with simulated mouse input and a simulated clock, then
 * checks the WM_VSCROLL codes it sends, the position it ends at and the pixels it paints. The
 * fixture's handler plays the program: it records each code and moves the position, which in turn
 * moves the thumb that the next mouse step meets. The look tests build on the same fixture, choose
 * the classic or the themed look, and must repaint before they read pixels. Probe points are fixed
 * numbers, so they depend on the window sizes set up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Testing.h"
#include "tests/platform/TestWindow.h"

using namespace sxtest;
namespace hl = platform::headless;

namespace {

// A 100 x 100 child at (50, 50) with a vertical bar: arrows 17 px, track 66 px.  The
// window acts on the codes as a program would, so the thumb follows.
class ScrollBarTest : public WindowTest {
 protected:
  // Fresh clears the current handler, so the handler is installed after it. It captures this, and
  // WindowTest's TearDown drops it before the fixture goes away.
  void SetUp() override {
    Fresh();
    top_ = MakeTop(300, 200);
    view_ = MakeChild(top_, 50, 50, 100, 100, WS_VSCROLL);
    SetRange(0, 99, 10);
    CurrentHandler() = [this](HWND h, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      // Everything else goes to the default handling, including the mouse messages from which the
      // bar makes its WM_VSCROLL.
      if (h != view_ || msg != WM_VSCROLL) return std::nullopt;
      const int code = LOWORD(w);
      codes_.push_back(code);
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, SB_VERT, &si);
      // The position is read from SCROLLINFO because WM_VSCROLL has just 16 bits for it in wParam.
      if (code == SB_THUMBTRACK) tracks_.push_back(si.nTrackPos);
      int pos = si.nPos;
      if (code == SB_LINEDOWN) ++pos;
      if (code == SB_LINEUP) --pos;
      if (code == SB_PAGEDOWN) pos += static_cast<int>(si.nPage);
      if (code == SB_PAGEUP) pos -= static_cast<int>(si.nPage);
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) pos = si.nTrackPos;
      SetScrollPos(h, SB_VERT, pos, TRUE);
      return 0;
    };
    hl::Pump();
  }
  // Also puts the position back to min. The greatest position is max - page + 1, so 0, 99, 10
  // allows 0 to 90.
  void SetRange(int min, int max, UINT page) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = min;
    si.nMax = max;
    si.nPage = page;
    si.nPos = min;
    SetScrollInfo(view_, SB_VERT, &si, TRUE);
  }
  // A point on the bar, `y` pixels from its top, in the top-level's coordinates.
  int BarX() const { return 50 + 90; }
  int BarY(int y) const { return 50 + y; }
  int Pos() const { return GetScrollPos(view_, SB_VERT); }

  HWND top_ = nullptr;
  HWND view_ = nullptr;
  std::vector<int> codes_;
  std::vector<int> tracks_;
};

TEST_F(ScrollBarTest, ClicksOnArrowsAndTrackSendLineAndPageCodes) {
  // At position 0 the thumb covers rows 17 to 24, so 70 is below it. At position 90 it has moved
  // down 58 px to rows 75 to 82, so 20 is above it.
  struct Case {
    const char* name;
    int y;
    int startPos;
    std::vector<int> codes;
    int endPos;
  } cases[] = {
      {"down arrow", 95, 0, {SB_LINEDOWN, SB_ENDSCROLL}, 1},
      {"up arrow", 5, 5, {SB_LINEUP, SB_ENDSCROLL}, 4},
      {"track below thumb", 70, 0, {SB_PAGEDOWN, SB_ENDSCROLL}, 10},
      {"track above thumb", 20, 90, {SB_PAGEUP, SB_ENDSCROLL}, 80},
  };
  for (const Case& c : cases) {
    SetScrollPos(view_, SB_VERT, c.startPos, TRUE);
    codes_.clear();
    hl::Click(top_, BarX(), BarY(c.y));
    EXPECT_EQ(codes_, c.codes) << c.name;
    EXPECT_EQ(Pos(), c.endPos) << c.name;
  }
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAfterADelay) {
  hl::MouseDown(top_, BarX(), BarY(95));
  // The press itself scrolls once. The first repeat comes after 400 ms and the next ones every 50
  // ms, so the 100 ms further down add two.
  EXPECT_EQ(Pos(), 1);
  hl::Advance(399);
  EXPECT_EQ(Pos(), 1);
  hl::Advance(1);
  EXPECT_EQ(Pos(), 2);
  hl::Advance(50);
  EXPECT_EQ(Pos(), 3);
  hl::Advance(100);
  EXPECT_EQ(Pos(), 5);
  hl::MouseUp(top_, BarX(), BarY(95));
  // Well past the repeat delay, to show that the release stopped the repeating.
  hl::Advance(500);
  EXPECT_EQ(Pos(), 5);
  EXPECT_EQ(codes_.back(), SB_ENDSCROLL);
}

TEST_F(ScrollBarTest, HoldingTheTrackPagesUntilTheThumbReachesThePointer) {
  hl::MouseDown(top_, BarX(), BarY(60));
  hl::Advance(2000);
  hl::MouseUp(top_, BarX(), BarY(60));
  // The thumb (8 px over a 58 px span for 90 positions) stops under the pointer.
  EXPECT_GT(Pos(), 30);
  // At position 60 the thumb's top is near 17 + 60 * 58 / 90 = 55, so its 8 px cover row 60 and
  // paging ends. Without that stop, 2000 ms of paging would run on to 90.
  EXPECT_LT(Pos(), 90);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithThePosition) {
  // Thumb: 8 px at 17 (position 0).
  hl::MouseDown(top_, BarX(), BarY(21));
  // The press was 4 px into the thumb, and only the distance moved counts: 29 of 58 px is half of
  // the 90 positions, 45, and the full 58 px give 90.
  hl::MouseMove(top_, BarX(), BarY(21 + 29));
  hl::MouseMove(top_, BarX() + 30, BarY(21 + 58));  // sideways does not matter
  hl::MouseUp(top_, BarX() + 30, BarY(21 + 58));
  const std::vector<int> expectedCodes{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL};
  EXPECT_EQ(codes_, expectedCodes);
  EXPECT_EQ(tracks_, (std::vector<int>{45, 90}));
  EXPECT_EQ(Pos(), 90);
}

TEST_F(ScrollBarTest, TrackPositionKeepsAllThirtyTwoBits) {
  SetRange(0, 999999, 1000);
  hl::MouseDown(top_, BarX(), BarY(21));
  // 39 of 58 px over 999000 positions is about 672000, far more than 16 bits hold.
  hl::MouseMove(top_, BarX(), BarY(60));
  hl::MouseUp(top_, BarX(), BarY(60));
  ASSERT_FALSE(tracks_.empty());
  EXPECT_GT(tracks_.front(), 65535);
}

TEST_F(ScrollBarTest, ABarWhoseRangeFitsThePageIgnoresTheMouse) {
  // Ten positions and a page of ten leave 9 - 10 + 1 = 0 as the one possible position, so there is
  // nothing to scroll.
  SetRange(0, 9, 10);
  hl::Click(top_, BarX(), BarY(95));
  hl::Click(top_, BarX(), BarY(50));
  EXPECT_TRUE(codes_.empty());
}

TEST_F(ScrollBarTest, ScrollInfoIsClampedToRangeAndPage) {
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = 500;
  // The return value is the position after clamping, not the 500 asked for.
  EXPECT_EQ(SetScrollInfo(view_, SB_VERT, &si, FALSE), 90);
  si.fMask = SIF_PAGE;
  si.nPage = 1000;
  // The page is cut to the 100 positions of the range. That leaves 0 as the greatest position, so
  // the position falls from 90 although only the page was set.
  SetScrollInfo(view_, SB_VERT, &si, FALSE);
  si.fMask = SIF_ALL;
  GetScrollInfo(view_, SB_VERT, &si);
  EXPECT_EQ(si.nPage, 100u);
  EXPECT_EQ(si.nPos, 0);
}

// Screen tests: what a person sees of the bar in both looks.
class ScrollBarLookTest : public ScrollBarTest {
 protected:
  // The environment variable and the override outlive the fixture, so they are reset here or later
  // tests would paint in this look.
  void TearDown() override {
    unsetenv("SX_THEME");
    platform::testing::Theme::SetManifestOverride(std::nullopt);
    ScrollBarTest::TearDown();
  }
  // Takes y first, since most probes run down the bar; both count from the child's top left
  // corner. Column 92 lies within the bar's columns 83 to 99.
  COLORREF At(int y, int x = 92) { return hl::PixelColor(top_, 50 + x, 50 + y); }
  void Repaint() {
    // The bar is outside the client area, so RDW_FRAME is needed to have it painted again after a
    // change of look.
    RedrawWindow(view_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
    hl::Pump();
  }
};

TEST_F(ScrollBarLookTest, ClassicLookHasRaisedButtonsAndAGreyTrack) {
  setenv("SX_THEME", "classic", 1);
  Repaint();
  EXPECT_EQ(At(60), RGB(200, 200, 200)) << "COLOR_SCROLLBAR track";
  EXPECT_EQ(At(20), GetSysColor(COLOR_BTNFACE)) << "thumb face";
  EXPECT_EQ(At(99), GetSysColor(COLOR_3DDKSHADOW)) << "arrow button's outer shadow";
  // Row 8, column 91 is the middle of the 17 px up arrow button.
  EXPECT_EQ(At(8, 91), RGB(0, 0, 0)) << "black arrow glyph";
}

TEST_F(ScrollBarLookTest, ThemedLookIsFlat) {
  platform::testing::Theme::SetManifestOverride(true);
  unsetenv("SX_THEME");
  Repaint();
  EXPECT_EQ(At(60), RGB(240, 240, 240));
  EXPECT_EQ(At(20), RGB(205, 205, 205));
  EXPECT_EQ(At(99), RGB(240, 240, 240)) << "no 3D edge";
}

TEST_F(ScrollBarLookTest, DisabledBarStaysButShowsNoThumb) {
  setenv("SX_THEME", "classic", 1);
  SetRange(0, 9, 10);
  Repaint();
  EXPECT_EQ(At(20), RGB(200, 200, 200)) << "track where the thumb would be";
  EXPECT_NE(At(8, 91), RGB(0, 0, 0)) << "greyed arrow";
  // 100 px less the bar's 17.
  EXPECT_EQ(ClientOf(view_).right, 83) << "room still reserved";
}

// The themed bar lights up the arrow or the thumb under the pointer, and goes back to
// normal when the pointer moves on, into the client area or out of the window.
TEST_F(ScrollBarLookTest, ThemedArrowsAndThumbLightUpUnderThePointer) {
  namespace th = platform::testing::Theme;
  platform::testing::Theme::SetManifestOverride(true);
  unsetenv("SX_THEME");
  Repaint();
  // Rows 2 and 97 are near the outer ends of the arrows, clear of their glyphs, so they show the
  // plain face colour.
  auto normal = [&] {
    EXPECT_EQ(At(2), th::kScrollTrack) << "up arrow";
    EXPECT_EQ(At(21), th::kScrollThumb);
    EXPECT_EQ(At(97), th::kScrollTrack) << "down arrow";
  };
  normal();
  struct Step {
    const char* what;
    int y;
    int litY;  // a pixel of the lit part, -1: nothing lit
    COLORREF lit;
  };
  const Step steps[] = {
      {"over the up arrow", 5, 2, th::kScrollArrowHot},
      {"over the thumb", 20, 21, th::kScrollThumbHot},
      {"over the track below the thumb", 60, -1, 0},
      {"over the down arrow", 95, 97, th::kScrollArrowHot},
  };
  // The steps build on each other: each move must also put out the part that the step before had
  // lit.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    hl::MouseMove(top_, BarX(), BarY(step.y));
    hl::Pump();
    if (step.litY < 0) {
      normal();
      continue;
    }
    EXPECT_EQ(At(step.litY), step.lit);
    for (const int other : {2, 21, 97}) {
      if (other != step.litY) {
        EXPECT_NE(At(other), step.lit) << "only one part is lit, not the one at " << other;
      }
    }
  }
  hl::MouseMove(top_, BarX(), BarY(8));
  bool blackGlyph = false;
  for (int x = 86; x < 98; ++x)
    for (int y = 4; y < 13; ++y) blackGlyph = blackGlyph || At(y, x) == th::kScrollGlyphHot;
  EXPECT_TRUE(blackGlyph) << "the lit arrow's glyph darkens";
  hl::MouseMove(top_, 50 + 40, 50 + 40);
  normal();
  // Light the thumb again first, so that the next move has something to put out.
  hl::MouseMove(top_, BarX(), BarY(20));
  ASSERT_EQ(At(21), th::kScrollThumbHot);
  hl::MouseMove(top_, 10, 10);
  normal();
}

TEST_F(ScrollBarTest, NonClientLeaveIsReportedOnceWhenThePointerMovesOn) {
  auto leaves = [this] {
    int n = 0;
    for (const Logged& l : Log()) n += l.hwnd == view_ && l.msg == WM_NCMOUSELEAVE;
    return n;
  };
  hl::MouseMove(top_, BarX(), BarY(5));
  hl::MouseMove(top_, BarX(), BarY(50));
  // Drops what the moves within the bar logged, so that the count starts at zero.
  Log().clear();
  hl::MouseMove(top_, 50 + 40, 50 + 40);
  EXPECT_EQ(leaves(), 1) << "into the client area";
  hl::MouseMove(top_, 50 + 30, 50 + 40);
  EXPECT_EQ(leaves(), 1) << "no second report";
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE | TME_NONCLIENT;
  track.hwndTrack = view_;
  TrackMouseEvent(&track);
  hl::Pump();
  EXPECT_EQ(leaves(), 2) << "asked while not over the non-client area: reported at once";
}

// Squeezed below what its arrows need, a bar drops its thumb first, then shrinks both
// arrows to half its length each; their glyphs stay inside their own arrow and apart.
TEST_F(ScrollBarLookTest, ASqueezedBarDropsItsThumbThenShrinksItsArrows) {
  platform::testing::Theme::SetManifestOverride(true);
  unsetenv("SX_THEME");
  const COLORREF glyph = RGB(96, 96, 96);
  const COLORREF thumb = RGB(205, 205, 205);
  // 42 is the shortest bar with a thumb: two arrows of 17 and a thumb of 8. At 41 the thumb is
  // gone, at 34 the arrows fill the bar, and below that they shrink: 20 gives 10 each, 11 gives 5
  // each with a row to spare, and 1 gives none.
  for (const int length : {60, 42, 41, 34, 20, 11, 8, 6, 5, 3, 1}) {
    SCOPED_TRACE("bar length " + std::to_string(length));
    DestroyWindow(view_);
    view_ = MakeChild(top_, 50, 50, 100, length, WS_VSCROLL);
    SetRange(0, 99, 10);
    Repaint();
    const int arrow = std::min(17, length / 2);
    std::vector<int> glyphRows;
    bool thumbSeen = false;
    // The scan starts 3 rows above the bar and ends 3 below it, to catch a glyph painted outside.
    // Rows are visited in ascending order, so comparing with the last entry is enough to list each
    // row once.
    for (int y = -3; y < length + 3; ++y)
      for (int x = 83; x < 100; ++x) {
        const COLORREF c = At(y, x);
        if (c == glyph && (glyphRows.empty() || glyphRows.back() != y)) glyphRows.push_back(y);
        if (c == thumb && y >= 0 && y < length) thumbSeen = true;
      }
    EXPECT_EQ(thumbSeen, length >= 2 * 17 + 8) << "the thumb goes first";
    const auto top = std::count_if(glyphRows.begin(), glyphRows.end(), [&](int y) { return y >= 0 && y < arrow; });
    const auto bottom =
        std::count_if(glyphRows.begin(), glyphRows.end(), [&](int y) { return y >= length - arrow && y < length; });
    // The two arrow ranges cannot overlap, as an arrow is at most half the length; a glyph row
    // outside both makes the sum too small.
    EXPECT_EQ(static_cast<std::size_t>(top + bottom), glyphRows.size()) << "every glyph row inside its arrow";
    EXPECT_LE(top, std::max(arrow / 2, 1)) << "a glyph takes at most half its arrow";
    EXPECT_EQ(top, bottom);
    if (arrow >= 3) {
      EXPECT_GT(top, 0) << "an arrow with room shows its glyph";
    }
    if (top > 0) {
      // The rows are sorted, so index top - 1 is the upper glyph's last row and index top the
      // lower glyph's first. A difference of 2 means one empty row between them.
      const auto gap = glyphRows[static_cast<std::size_t>(top)] - glyphRows[static_cast<std::size_t>(top) - 1];
      EXPECT_GE(gap, 2) << "the two glyphs do not touch";
    }
  }
}

}  // namespace
