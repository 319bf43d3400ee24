/*
 * Checks focus, activation, tab order, keyboard cues and mouse capture on a small tree of windows.
 * The fixture puts two tab stops directly under a top-level window and two more inside a panel
 * between them, so that a walk must go down into the panel and out again. Tests call the window
 * functions and then read states or the shared message log. They clear the log right before the
 * step they look at, so that its first entry is the first message of that step.
 */
#include <gtest/gtest.h>

#include "tests/platform/TestWindow.h"

using namespace sxtest;
namespace hl = platform::headless;

namespace {

class FocusTest : public WindowTest {
 protected:
  void SetUp() override {
    Fresh();
    top_ = MakeTop(300, 200);
    a_ = MakeChild(top_, 0, 0, 50, 20, WS_TABSTOP, 0, L"a");
    // The panel has no WS_TABSTOP: it is passed over itself while its children take part.
    panel_ = MakeChild(top_, 0, 30, 200, 100, 0, 0, L"panel");
    b_ = MakeChild(panel_, 0, 0, 50, 20, WS_TABSTOP, 0, L"b");
    c_ = MakeChild(panel_, 60, 0, 50, 20, WS_TABSTOP, 0, L"c");
    d_ = MakeChild(top_, 0, 150, 50, 20, WS_TABSTOP, 0, L"d");
    hl::Pump();
  }
  static LRESULT HiddenCues(HWND h) {
    // A set bit means that the cue is hidden, so 0 stands for both cues shown. Other state bits
    // are masked out.
    return SendMessageW(h, WM_QUERYUISTATE, 0, 0) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
  }
  HWND top_, a_, panel_, b_, c_, d_;
};

TEST_F(FocusTest, KillFocusComesBeforeSetFocusAndNamesTheOther) {
  SetFocus(a_);
  Log().clear();
  EXPECT_EQ(SetFocus(b_), a_);
  // Exactly two messages: the log covers the whole tree, so a stray one to the parent or the panel
  // would fail here.
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].hwnd, a_);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(Log()[0].wParam, reinterpret_cast<WPARAM>(b_));
  EXPECT_EQ(Log()[1].hwnd, b_);
  EXPECT_EQ(Log()[1].msg, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(Log()[1].wParam, reinterpret_cast<WPARAM>(a_));
  EXPECT_EQ(GetFocus(), b_);
}

TEST_F(FocusTest, HiddenOrDisabledWindowsCannotTakeTheFocus) {
  SetFocus(a_);
  EnableWindow(b_, FALSE);
  EXPECT_EQ(SetFocus(b_), nullptr);
  ShowWindow(c_, SW_HIDE);
  EXPECT_EQ(SetFocus(c_), nullptr);
  EXPECT_EQ(GetFocus(), a_);
  EnableWindow(a_, FALSE);
  EXPECT_EQ(GetFocus(), nullptr) << "disabling the focus window takes the focus away";
}

TEST_F(FocusTest, ActivationRestoresTheLastFocusedChild) {
  HWND other = MakeTop(100, 100);
  SetFocus(c_);
  // Focusing a child activates its top-level window, although the other one was made later. The
  // test needs this as its starting point.
  ASSERT_EQ(GetActiveWindow(), top_);
  SetActiveWindow(other);
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_NE(GetFocus(), c_);
  Log().clear();
  SetActiveWindow(top_);
  EXPECT_EQ(GetFocus(), c_);
  EXPECT_EQ(MessagesOf(top_).front(), static_cast<UINT>(WM_NCACTIVATE));
}

TEST_F(FocusTest, DesktopFocusChangeDeactivatesAndReactivates) {
  SetFocus(b_);
  // Stands for the desktop taking the keyboard away from the program: no window is active or
  // focused until it comes back, and then the earlier child has the focus again.
  hl::SetSurfaceFocus(top_, false);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  hl::SetSurfaceFocus(top_, true);
  EXPECT_EQ(GetActiveWindow(), top_);
  EXPECT_EQ(GetFocus(), b_);
}

TEST_F(FocusTest, TabOrderWalksEnabledVisibleTabStopsInChildOrderAndWraps) {
  struct Step {
    // No starting window gives the first tab stop, and the panel, not a stop itself, gives the
    // first stop after it in the tree.
    HWND from;
    BOOL previous;
    HWND to;
  } steps[] = {{a_, FALSE, b_}, {b_, FALSE, c_}, {c_, FALSE, d_},      {d_, FALSE, a_},
               {a_, TRUE, d_},  {b_, TRUE, a_},  {nullptr, FALSE, a_}, {panel_, FALSE, b_}};
  for (const Step& s : steps) EXPECT_EQ(GetNextDlgTabItem(top_, s.from, s.previous), s.to);
  EnableWindow(c_, FALSE);
  ShowWindow(d_, SW_HIDE);
  // With c_ disabled and d_ hidden, nothing is left after b_, so the search wraps to a_.
  EXPECT_EQ(GetNextDlgTabItem(top_, b_, FALSE), a_);
}

TEST_F(FocusTest, IsDialogMessageMovesTheFocusOnTabUnlessTheControlWantsIt) {
  SetFocus(a_);
  MSG msg;
  msg.hwnd = a_;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_TAB;
  EXPECT_TRUE(IsDialogMessageW(top_, &msg));
  EXPECT_EQ(GetFocus(), b_);
  EXPECT_EQ(HiddenCues(c_), UISF_HIDEACCEL) << "Tab shows the focus cues";
  // Only this one query for b_ is answered here; an empty result leaves every other message to its
  // usual handling.
  CurrentHandler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == b_ && m == WM_GETDLGCODE) return DLGC_WANTTAB;
    return std::nullopt;
  };
  msg.hwnd = b_;
  // False tells the message loop to dispatch the key to the control itself.
  EXPECT_FALSE(IsDialogMessageW(top_, &msg));
  EXPECT_EQ(GetFocus(), b_);
  msg.message = WM_KEYDOWN;
  msg.wParam = 'A';
  EXPECT_FALSE(IsDialogMessageW(top_, &msg));
}

// The keyboard cues are one state per top-level window: a child's change goes up to its
// top-level window, which tells every window below it once the state really changes.
TEST_F(FocusTest, FocusCuesAreHiddenUntilTheKeyboardIsUsedPerTopLevelWindow) {
  auto hidden = &FocusTest::HiddenCues;
  const LRESULT both = UISF_HIDEFOCUS | UISF_HIDEACCEL;
  for (HWND h : {top_, a_, panel_, b_, d_}) EXPECT_EQ(hidden(h), both) << "no key pressed yet";

  Log().clear();
  // Sent to a child inside the panel, yet the whole tree must show the new state. Only the focus
  // cue is cleared; the accelerator cue stays hidden.
  SendMessageW(b_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  for (HWND h : {top_, a_, panel_, b_, c_, d_}) EXPECT_EQ(hidden(h), UISF_HIDEACCEL);
  std::vector<HWND> told;
  for (const Logged& l : Log())
    if (l.msg == WM_UPDATEUISTATE) told.push_back(l.hwnd);
  EXPECT_EQ(told.size(), 6u) << "every window of the tree hears of it once";

  Log().clear();
  // The flag is already clear, so the request ends without a broadcast.
  SendMessageW(c_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_TRUE(MessagesOf(a_).empty()) << "no change, no news";
  SendMessageW(a_, WM_CHANGEUISTATE, MAKEWPARAM(7, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(hidden(a_), UISF_HIDEACCEL) << "an unknown action changes nothing";

  const HWND other = MakeTop(100, 100);
  const HWND inOther = MakeChild(other, 0, 0, 50, 20);
  EXPECT_EQ(hidden(other), both) << "another top-level window keeps its own cues";
  EXPECT_EQ(hidden(inOther), both);
  SendMessageW(b_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(hidden(d_), both);

  // UIS_INITIALIZE follows the last input; so does a new top-level window.
  hl::Key(top_, 'A');
  // After a key press this action clears the flags it names; after a click it sets them. Below it
  // names only the focus flag, so the accelerator cue stays as the key press left it, while a new
  // window starts with both hidden.
  SendMessageW(a_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  EXPECT_EQ(hidden(d_), 0);
  EXPECT_EQ(hidden(MakeTop(100, 100)), 0) << "made after a key press";
  // The point lies outside all the children, so the click only changes what the last input was.
  hl::Click(top_, 250, 180);
  SendMessageW(a_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(hidden(d_), UISF_HIDEFOCUS);
  EXPECT_EQ(hidden(MakeTop(100, 100)), both) << "made after a click";
  SendMessageW(b_, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
  EXPECT_EQ(hidden(d_), UISF_HIDEFOCUS) << "Alt shows the accelerator cues";
}

TEST_F(FocusTest, ShiftTabThroughTheKeyboardGoesBackwards) {
  SetFocus(b_);
  // The test's message loop stands in for the program's.
  hl::KeyDown(top_, VK_SHIFT, MK_SHIFT);
  platform::KeyEvent e;
  MSG msg;
  PostMessageW(b_, WM_KEYDOWN, VK_TAB, 0);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(IsDialogMessageW(top_, &msg));
  EXPECT_EQ(GetFocus(), a_);
  hl::KeyUp(top_, VK_SHIFT);
}

TEST_F(FocusTest, CaptureChangeIsAnnounced) {
  EXPECT_EQ(SetCapture(a_), nullptr);
  Log().clear();
  EXPECT_EQ(SetCapture(b_), a_);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0].hwnd, a_);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_CAPTURECHANGED));
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  // A release is announced to the window that loses the capture, just as a handover to another
  // window is.
  EXPECT_EQ(MessagesOf(b_).back(), static_cast<UINT>(WM_CAPTURECHANGED));
}

}  // namespace
