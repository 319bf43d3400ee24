/*
 * Drives the headless platform with synthetic mouse, keyboard, wheel and resize input and checks
 * which window hears what. The window procedure's messages land in Log(), which each window
 * shares, so a test clears it, sends input through the hl functions and then filters it with Of().
 * Input is addressed to the top-level window in its client coordinates, and routing to the child
 * is what the tests observe. Time moves only through hl::Advance, which makes the double-click and
 * hover limits exact.
 */
#include <gtest/gtest.h>

#include "platform/Testing.h"
#include "tests/platform/TestWindow.h"

using namespace sxtest;
namespace hl = platform::headless;

namespace {

// The child's corner is at (50, 50) in a 300 x 200 parent and it is 100 x 60, so (60, 70) in the
// parent is (10, 20) in the child and (10, 10) is beside it. Most tests use these two points.
class InputTest : public WindowTest {
 protected:
  void SetUp() override {
    Fresh();
    top_ = MakeTop(300, 200);
    child_ = MakeChild(top_, 50, 50, 100, 60);
    // Pumped before the log is cleared, so that messages still queued from creation are not
    // mistaken for the test's own.
    hl::Pump();
    Log().clear();
  }
  // Both ends are inclusive and the order of arrival is kept. The result is a copy, so it stays
  // valid when the log is cleared afterwards.
  std::vector<Logged> Of(UINT first, UINT last) {
    std::vector<Logged> out;
    for (const Logged& l : Log()) {
      if (l.msg >= first && l.msg <= last) out.push_back(l);
    }
    return out;
  }
  HWND top_, child_;
};

TEST_F(InputTest, MouseGoesToTheWindowUnderThePointInItsClientCoordinates) {
  hl::Click(top_, 60, 70);
  auto clicks = Of(WM_LBUTTONDOWN, WM_LBUTTONUP);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].hwnd, child_);
  EXPECT_EQ(clicks[0].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(clicks[0].wParam & MK_LBUTTON, MK_LBUTTON);
  // wParam tells the buttons held after the event, so the release no longer carries MK_LBUTTON.
  EXPECT_EQ(clicks[1].wParam & MK_LBUTTON, 0u);
  Log().clear();
  hl::Click(top_, 10, 10);
  EXPECT_EQ(Of(WM_LBUTTONDOWN, WM_LBUTTONDOWN).at(0).hwnd, top_);
}

TEST_F(InputTest, CaptureGetsTheMouseEverywhere) {
  SetCapture(child_);
  hl::MouseMove(top_, 5, 5);
  auto moves = Of(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, child_);
  // The point lies left of the child: 5 - 50 = -45. GET_X_LPARAM keeps the sign, where LOWORD
  // would give 65491.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -45);
}

TEST_F(InputTest, DoubleClickNeedsTheClassStyleTimeAndDistance) {
  hl::DoubleClick(top_, 60, 70);
  EXPECT_EQ(Of(WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK).size(), 1u);
  Log().clear();
  // Keeps the next click from pairing with the double click just made.
  hl::Advance(1000);
  hl::Click(top_, 60, 70);
  // The position is the same, so only the elapsed 501 ms can refuse the pair.
  hl::Advance(501);
  hl::Click(top_, 60, 70);
  EXPECT_TRUE(Of(WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK).empty()) << "too slow";
  hl::Advance(1000);
  Log().clear();
  hl::Click(top_, 60, 70);
  // No time passes here, so only the distance of 3 pixels can refuse the pair.
  hl::Click(top_, 63, 70);
  EXPECT_TRUE(Of(WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK).empty()) << "too far";
}

TEST_F(InputTest, KeysGoToTheFocusWithOneCharPerCodePoint) {
  SetFocus(child_);
  Log().clear();
  hl::Key(top_, 'A', MK_SHIFT);
  // The text is UTF-8: five bytes holding U+00E9 and U+20AC, hence two WM_CHAR messages. Only the
  // press is sent, which leaves 'E' down for the GetKeyState check.
  hl::KeyDown(top_, 'E', 0, "\u00e9\u20ac");
  // WM_KEYDOWN, WM_KEYUP and WM_CHAR are consecutive numbers, so this range takes in all three.
  auto keys = Of(WM_KEYDOWN, WM_CHAR);
  std::vector<std::pair<UINT, WPARAM>> seen;
  for (const Logged& l : keys) {
    EXPECT_EQ(l.hwnd, child_);
    seen.emplace_back(l.msg, l.wParam);
  }
  const std::vector<std::pair<UINT, WPARAM>> expected{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'},  {WM_KEYUP, 'A'},
                                                      {WM_KEYDOWN, 'E'}, {WM_CHAR, 0xE9}, {WM_CHAR, 0x20AC}};
  EXPECT_EQ(seen, expected);
  // The high bit of the 16-bit state means that the key is down.
  EXPECT_TRUE(GetKeyState('E') & 0x8000);
  hl::KeyUp(top_, 'E');
  EXPECT_FALSE(GetKeyState('E') & 0x8000);
}

TEST_F(InputTest, AltF4ClosesTheTopLevel) {
  // The child has the focus, yet the window to be closed is the top-level one above it.
  SetFocus(child_);
  hl::Key(top_, VK_F4, platform::kModAlt);
  EXPECT_FALSE(IsWindow(top_));
}

TEST_F(InputTest, CloseRequestDestroysThroughWmClose) {
  hl::RequestClose(top_);
  EXPECT_FALSE(IsWindow(top_));
}

// A wheel message left unhandled by the child goes on to its parent, so one notch is logged twice,
// as {1, 0}. Focus plays no part in the choice of the first receiver, but capture does: (10, 10)
// is beside the child and still starts there.
TEST_F(InputTest, WheelGoesToTheWindowUnderThePointerAndBubblesToTheParent) {
  struct Case {
    const char* what;
    bool focusChild;
    bool captureChild;
    POINT at;
    bool horizontal;
    std::vector<int> expected;  // 0: the top-level window, 1: the child
  };
  const Case cases[] = {
      {"over the child, focus elsewhere", false, false, {60, 70}, false, {1, 0}},
      {"beside the child that has the focus", true, false, {10, 10}, false, {0}},
      {"tilted over the child", false, false, {60, 70}, true, {1, 0}},
      {"while the child has the capture", false, true, {10, 10}, false, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFocus(c.focusChild ? child_ : top_);
    if (c.captureChild) SetCapture(child_);
    // Cleared after the focus and capture changes, whose own messages are not under test.
    Log().clear();
    if (c.horizontal) {
      hl::HWheel(top_, c.at.x, c.at.y, 1);
    } else {
      hl::Wheel(top_, c.at.x, c.at.y, -1);
    }
    if (c.captureChild) ReleaseCapture();
    const UINT msg = c.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
    const auto wheels = Of(msg, msg);
    // Fatal on a mismatch, because the lines below index both vectors by this size.
    ASSERT_EQ(wheels.size(), c.expected.size());
    for (std::size_t i = 0; i < wheels.size(); ++i) EXPECT_EQ(wheels[i].hwnd, c.expected[i] ? child_ : top_);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), c.horizontal ? WHEEL_DELTA : -WHEEL_DELTA);
    // Wheel messages carry screen coordinates, unlike button messages. The cast to WORD keeps the
    // low 16 bits, as MAKELPARAM packs them.
    POINT screen = c.at;
    ClientToScreen(top_, &screen);
    EXPECT_EQ(wheels[0].lParam, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)))
        << "screen coordinates";
  }
}

TEST_F(InputTest, InputToOtherWindowsIsDroppedWhileAModalWindowExists) {
  HWND box = MakeTop(100, 50);
  {
    // The box counts as modal for the life of this object; the end of the block lifts that, and
    // the same click then gets through.
    platform::testing::ModalWindowScope modal(box);
    hl::Click(top_, 60, 70);
    EXPECT_TRUE(Of(WM_LBUTTONDOWN, WM_LBUTTONUP).empty());
    hl::Click(box, 10, 10);
    EXPECT_EQ(Of(WM_LBUTTONDOWN, WM_LBUTTONDOWN).size(), 1u);
  }
  Log().clear();
  hl::Click(top_, 60, 70);
  EXPECT_EQ(Of(WM_LBUTTONDOWN, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(InputTest, MouseLeaveAndHoverAreReportedOnce) {
  // The pointer has to be over the child before tracking starts, or the leave would be due at
  // once.
  hl::MouseMove(top_, 60, 70);
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_LEAVE | TME_HOVER;
  tme.hwndTrack = child_;
  tme.dwHoverTime = HOVER_DEFAULT;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  // HOVER_DEFAULT asks for the system's hover time, 400 ms here: nothing at 399, the message one
  // millisecond later.
  hl::Advance(399);
  EXPECT_TRUE(Of(WM_MOUSEHOVER, WM_MOUSEHOVER).empty());
  hl::Advance(1);
  EXPECT_EQ(Of(WM_MOUSEHOVER, WM_MOUSEHOVER).size(), 1u);
  hl::MouseMove(top_, 10, 10);
  // A second move outside the child shows that the first leave used up the request.
  hl::MouseMove(top_, 11, 10);
  auto leaves = Of(WM_MOUSELEAVE, WM_MOUSELEAVE);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].hwnd, child_);
}

// A popup shown under the resting pointer: the presenter reports a Leave on the surface
// below and an Enter on the popup, as the X server does.  An ordinary popup takes the
// pointer, so the window below hears it leave; one that answers HTTRANSPARENT, as a tip
// does, passes the pointer on to the window below, which keeps it.
TEST_F(InputTest, APopupShownUnderThePointerTakesItUnlessItIsTransparent) {
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent popup" : "ordinary popup");
    // Each round starts with the pointer back over the child and a new tracking request, since a
    // leave reported in the round before ends the old one.
    hl::MouseMove(top_, 60, 70);
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = child_;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    POINT at{55, 65};
    ClientToScreen(top_, &at);
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTestClass, L"popup", WS_POPUP,
                                 at.x, at.y, 50, 30, top_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Set once the popup exists, because the handler compares against its handle. Returning
    // nullopt leaves a message to the normal handling.
    CurrentHandler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (transparent && hwnd == popup && msg == WM_NCHITTEST) return HTTRANSPARENT;
      return std::nullopt;
    };
    Log().clear();
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    hl::Pump();
    auto leaves = Of(WM_MOUSELEAVE, WM_MOUSELEAVE);
    if (transparent) {
      EXPECT_TRUE(leaves.empty()) << "the tip was taken for the pointer leaving";
      hl::MouseMove(top_, 62, 71);
      auto moves = Of(WM_MOUSEMOVE, WM_MOUSEMOVE);
      ASSERT_FALSE(moves.empty());
      EXPECT_EQ(moves.back().hwnd, child_) << "a move over the tip reaches the window below it";
      EXPECT_EQ(moves.back().lParam, MAKELPARAM(12, 21));
    } else {
      ASSERT_EQ(leaves.size(), 1u);
      EXPECT_EQ(leaves[0].hwnd, child_);
      auto moves = Of(WM_MOUSEMOVE, WM_MOUSEMOVE);
      ASSERT_EQ(moves.size(), 1u) << "the popup hears of the pointer over it";
      EXPECT_EQ(moves[0].hwnd, popup);
      // The pointer rests at (60, 70) and the popup's corner is at (55, 65), which leaves (5, 5).
      EXPECT_EQ(moves[0].lParam, MAKELPARAM(5, 5));
    }
    // The handler refers to this round's locals, and destroying the popup sends messages, so it is
    // removed first.
    CurrentHandler() = nullptr;
    DestroyWindow(popup);
    hl::Pump();
  }
}

TEST_F(InputTest, SurfaceResizeResizesTheTopLevel) {
  hl::ResizeSurface(top_, 400, 250);
  EXPECT_EQ(ClientOf(top_), (RECT{0, 0, 400, 250}));
  bool sized = false;
  // Accumulated with |=, so a later message that does not match cannot undo a match.
  for (const Logged& l : Log()) sized |= l.hwnd == top_ && l.msg == WM_SIZE && l.lParam == MAKELPARAM(400, 250);
  EXPECT_TRUE(sized);
}

}  // namespace
