/*
 * Checks what reaches the screen when windows are invalidated, moved, restacked or recreated: the
 * pixels, the number of frames and the areas presented. The fixture's handler paints each window
 * that has an entry in colors_ with its one colour, so a pixel tells which window owns it.
 * Painting is pending until hl::Pump or UpdateWindow runs it, so tests change things first, pump,
 * and then look.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/Testing.h"
#include "tests/platform/TestWindow.h"

using namespace sxtest;
namespace hl = platform::headless;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

// Each window fills its whole client, not just the area it is asked to paint: the
// window manager's clipping must keep it inside what the window shows.
class PaintingTest : public WindowTest {
 protected:
  void SetUp() override {
    Fresh();
    // Installed before the first window is made. A window without a colour is left to the default
    // handling, which the test of the class background relies on.
    CurrentHandler() = [this](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg != WM_PAINT) return std::nullopt;
      auto it = colors_.find(h);
      if (it == colors_.end()) return std::nullopt;
      ++paints_[h];
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      // Deliberately the whole client and not ps.rcPaint, so that a fault in the clipping would
      // show as a wrong colour.
      RECT all = ClientOf(h);
      FillRect(dc, &all, CreateSolidBrush(it->second));
      EndPaint(h, &ps);
      return 0;
    };
    // Made without WS_VISIBLE, so nothing is presented before a test shows it and the frame count
    // starts at zero.
    top_ = MakeTop(200, 150, WS_OVERLAPPED);
  }
  // Only records the colour; the window shows it at its next WM_PAINT. Returns the handle so that
  // the call can wrap MakeChild.
  HWND Paint(HWND h, COLORREF c) {
    colors_[h] = c;
    return h;
  }
  // Coordinates are those of the top-level client, also for points covered by a child.
  COLORREF At(int x, int y) { return hl::PixelColor(top_, x, y); }

  HWND top_ = nullptr;
  std::map<HWND, COLORREF> colors_;
  std::map<HWND, int> paints_;
};

TEST_F(PaintingTest, ChildrenClipTheParentAndUpperSiblingsClipLowerOnes) {
  Paint(top_, kGreen);
  HWND upper = Paint(MakeChild(top_, 20, 20, 60, 60), kRed);
  HWND lower = Paint(MakeChild(top_, 50, 50, 60, 60), kBlue);  // created later: below
  (void)upper;
  (void)lower;
  ShowWindow(top_, SW_SHOW);
  hl::Pump();
  // The siblings overlap from (50, 50) up to (80, 80), so (60, 60) shows which of them is on top.
  EXPECT_EQ(At(5, 5), kGreen);
  EXPECT_EQ(At(30, 30), kRed);
  EXPECT_EQ(At(60, 60), kRed) << "overlap belongs to the upper sibling";
  EXPECT_EQ(At(100, 100), kBlue);
  EXPECT_EQ(At(150, 120), kGreen);
  // Repainting the lower sibling alone must not reach into the upper one.
  InvalidateRect(lower, nullptr, TRUE);
  hl::Pump();
  EXPECT_EQ(At(60, 60), kRed);
  // Bringing it to the top changes the overlap.
  SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  hl::Pump();
  EXPECT_EQ(At(60, 60), kBlue);
  EXPECT_EQ(GetWindow(top_, GW_CHILD), lower);
}

TEST_F(PaintingTest, AllPendingPaintsOfATopLevelReachTheScreenAsOneFrame) {
  Paint(top_, kGreen);
  HWND a = Paint(MakeChild(top_, 0, 0, 50, 50), kRed);
  HWND b = Paint(MakeChild(top_, 60, 0, 50, 50), kBlue);
  ShowWindow(top_, SW_SHOW);
  hl::Pump();
  // Three windows painted, one frame: the count follows the pump, not the number of WM_PAINT
  // messages.
  EXPECT_EQ(hl::FramesPresented(top_), 1);
  InvalidateRect(a, nullptr, TRUE);
  InvalidateRect(b, nullptr, TRUE);
  hl::Pump();
  EXPECT_EQ(hl::FramesPresented(top_), 2);
  hl::Pump();
  EXPECT_EQ(hl::FramesPresented(top_), 2) << "nothing new, nothing presented";
}

// Parts apart are painted and presented apart, what lies between them left as it was;
// parts that meet, and more than a few parts, go as the box around them.
TEST_F(PaintingTest, InvalidPartsApartArePaintedAndPresentedApart) {
  Paint(top_, kGreen);
  ShowWindow(top_, SW_SHOW);
  hl::Pump();
  // Rectangles exclude their right and bottom edges. The touching pair shares the edge y = 30 and
  // is joined into one box; five separate squares become the single box from 0 to 85, gaps
  // included.
  const struct {
    const char* what;
    std::vector<RECT> invalid;
    std::vector<RECT> presented;
    POINT unchanged;  // {-1, -1}: none to look at
  } cases[] = {
      {"two apart", {{10, 10, 50, 30}, {10, 100, 50, 120}}, {{10, 10, 50, 30}, {10, 100, 50, 120}}, {30, 60}},
      {"two touching", {{10, 10, 50, 30}, {10, 30, 50, 50}}, {{10, 10, 50, 50}}, {30, 60}},
      {"two overlapping", {{10, 10, 50, 30}, {40, 20, 90, 60}}, {{10, 10, 90, 60}}, {30, 80}},
      {"five apart",
       {{0, 0, 5, 5}, {20, 0, 25, 5}, {40, 0, 45, 5}, {60, 0, 65, 5}, {80, 0, 85, 5}},
       {{0, 0, 85, 5}},
       {-1, -1}},
  };
  COLORREF color = kRed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The colour alternates, so each round's paint differs from what the round before left, and an
    // untouched point can be told by not having the new colour.
    color = color == kRed ? kBlue : kRed;
    Paint(top_, color);
    for (const RECT& r : c.invalid) InvalidateRect(top_, &r, FALSE);
    hl::Pump();
    EXPECT_EQ(hl::LastFrameAreas(top_), c.presented);
    for (const RECT& r : c.invalid) EXPECT_EQ(At(r.left, r.top), color);
    if (c.unchanged.x >= 0) {
      EXPECT_NE(At(c.unchanged.x, c.unchanged.y), color);
    }
  }
}

TEST_F(PaintingTest, AWindowRecreatedInsideAHandlerIsNeverSeenHalfWay) {
  Paint(top_, kGreen);
  HWND panel = Paint(MakeChild(top_, 0, 0, 100, 100), kBlue);
  HWND inner = Paint(MakeChild(panel, 10, 10, 50, 50), kRed);
  ShowWindow(top_, SW_SHOW);
  hl::Pump();
  const int frames = hl::FramesPresented(top_);
  // A copy of the fixture's handler, to which the new one passes whatever it does not handle
  // itself.
  auto previous = CurrentHandler();
  HWND recreated = nullptr;
  CurrentHandler() = [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_USER && h == panel) {
      // From here until the new child is painted, the panel has a hole where the red square was.
      DestroyWindow(inner);
      UpdateWindow(panel);  // paints the gap into the back buffer, must not present it
      EXPECT_EQ(hl::FramesPresented(top_), frames);
      recreated = MakeChild(panel, 10, 10, 50, 50);
      colors_[recreated] = kRed;
      return 0;
    }
    return previous(h, msg, w, l);
  };
  // Posted and not sent, so that the handler runs inside the pump, which presents only once the
  // pending paints are done.
  PostMessageW(panel, WM_USER, 0, 0);
  hl::Pump();
  // One frame for the whole exchange. (20, 20) lies in the recreated child and (80, 80) in the
  // panel beside it.
  EXPECT_EQ(hl::FramesPresented(top_), frames + 1);
  EXPECT_EQ(At(20, 20), kRed);
  EXPECT_EQ(At(80, 80), kBlue);
}

TEST_F(PaintingTest, UpdateWindowOfTheTopLevelPresentsAtOnce) {
  Paint(top_, kGreen);
  ShowWindow(top_, SW_SHOW);
  // Showing the window only makes it due for painting.
  EXPECT_EQ(hl::FramesPresented(top_), 0);
  UpdateWindow(top_);
  EXPECT_EQ(hl::FramesPresented(top_), 1);
  EXPECT_EQ(At(1, 1), kGreen);
}

TEST_F(PaintingTest, SetRedrawFalseHoldsPaintingBack) {
  Paint(top_, kGreen);
  HWND a = Paint(MakeChild(top_, 0, 0, 50, 50), kRed);
  ShowWindow(top_, SW_SHOW);
  hl::Pump();
  const int frames = hl::FramesPresented(top_);
  SendMessageW(a, WM_SETREDRAW, FALSE, 0);
  // The new colour is not painted by this line, so a blue pixel would betray a paint that got
  // through.
  colors_[a] = kBlue;
  InvalidateRect(a, nullptr, TRUE);
  hl::Pump();
  EXPECT_EQ(hl::FramesPresented(top_), frames);
  EXPECT_EQ(At(10, 10), kRed);
  SendMessageW(a, WM_SETREDRAW, TRUE, 0);
  // Invalidated again once redraw is back on, as Win32 asks of the caller.
  InvalidateRect(a, nullptr, TRUE);
  hl::Pump();
  EXPECT_EQ(At(10, 10), kBlue);
}

TEST_F(PaintingTest, ClassBackgroundErasesAndMovingUncoversTheParent) {
  // The top-level window gets no colour here, so its background comes from the class brush.
  HWND a = MakeChild(top_, 0, 0, 50, 50);
  Paint(a, kRed);
  ShowWindow(top_, SW_SHOW);
  hl::Pump();
  EXPECT_EQ(At(100, 100), RGB(255, 255, 255)) << "COLOR_WINDOW + 1 class brush";
  MoveWindow(a, 100, 80, 50, 50, TRUE);
  hl::Pump();
  // The child's old place must be erased again, though nobody invalidated the parent by hand.
  EXPECT_EQ(At(10, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(110, 90), kRed);
}

}  // namespace

// The headless screen is 1280 x 1024; a frame of the whole window would be 1 GB.
TEST_F(PaintingTest, AWindowFarLargerThanTheScreenKeepsMemoryForWhatIsSeenOnly) {
  // The answer for a point with no presented pixel. RGB leaves the top byte zero, so no real
  // colour equals it.
  constexpr COLORREF kNothing = 0xFFFFFFFF;
  constexpr std::size_t kScreenBytes = 1280u * 1024u * 4u;
  Paint(top_, kRed);
  ShowWindow(top_, SW_SHOW);
  hl::Pump();
  struct Step {
    const char* what;
    int x, y, width, height;
    POINT seen;    // client point on the screen: painted
    POINT unseen;  // client point off the screen: never presented
    std::size_t maxBytes;
  };
  // In the first step (1100, 900) is at (1200, 1000) on the screen and (5000, 5000) far outside
  // it. In the second, (600, 500) is at (100, 100) while (100, 100) is at (-400, -300). The last
  // step's unseen point is just past the 200 x 150 client, and the buffer has to shrink to 120000
  // bytes.
  const Step steps[] = {
      {"grown to 16000 x 16000", 100, 100, 16000, 16000, {1100, 900}, {5000, 5000}, kScreenBytes},
      {"moved up and left", -500, -400, 16000, 16000, {600, 500}, {100, 100}, kScreenBytes},
      {"shrunk again", 100, 100, 200, 150, {190, 140}, {200, 150}, 200u * 150u * 4u},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(SetWindowPos(top_, nullptr, s.x, s.y, s.width, s.height, SWP_NOZORDER | SWP_NOACTIVATE));
    hl::Pump();
    EXPECT_LE(platform::testing::BackBufferBytes(top_), s.maxBytes);
    EXPECT_EQ(At(s.seen.x, s.seen.y), kRed);
    EXPECT_EQ(At(s.unseen.x, s.unseen.y), kNothing);
  }
}
