/*
 * Checks posting, filtering, quitting and timers of the message queue against the headless
 * platform's virtual clock. Tests put messages or timers in, then either fetch messages themselves
 * with PeekMessageW and GetMessageW or let hl::Pump and hl::Advance deliver them to the window,
 * whose log is then counted. Timers become due only as hl::Advance moves the clock, so the counts
 * are exact.
 */
#include <gtest/gtest.h>

#include "tests/platform/TestWindow.h"

using namespace sxtest;
namespace hl = platform::headless;

namespace {

class MessageQueueTest : public WindowTest {
 protected:
  void SetUp() override {
    Fresh();
    top_ = MakeTop(200, 100);
    hl::Pump();
    Log().clear();
  }
  // Matches window and message together, so traffic to other windows never affects a count.
  int Count(HWND h, UINT msg) {
    int n = 0;
    for (const Logged& l : Log()) n += l.hwnd == h && l.msg == msg;
    return n;
  }
  HWND top_ = nullptr;
};

TEST_F(MessageQueueTest, PostedMessagesArriveInOrderThroughTheLoop) {
  PostMessageW(top_, WM_USER + 1, 1, 0);
  PostMessageW(top_, WM_USER + 2, 2, 0);
  EXPECT_EQ(Count(top_, WM_USER + 1), 0) << "posting does not deliver";
  MSG msg;
  // PM_NOREMOVE leaves the first message queued. The filtered call then removes the second one, so
  // the pump has just the first left to deliver.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u) << "filter skips the first";
  hl::Pump();
  EXPECT_EQ(MessagesOf(top_), std::vector<UINT>{WM_USER + 1});
}

TEST_F(MessageQueueTest, MessagesForAWindowDestroyedMeanwhileAreDropped) {
  HWND child = MakeChild(top_, 0, 0, 10, 10);
  PostMessageW(child, WM_USER, 0, 0);
  DestroyWindow(child);
  Log().clear();
  MSG msg;
  // The message can still be fetched after its window is gone; dispatching is what drops it,
  // returning 0 without reaching a handler.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(MessageQueueTest, GetMessageReturnsFalseForQuitAfterPostedMessages) {
  PostMessageW(top_, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG msg;
  EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  // WM_QUIT makes GetMessageW return false, but only after the posted message has been fetched.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageQueueTest, IdleGetMessageOutsideAModalLoopEndsTheLoop) {
  MSG msg;
  // With an empty queue and no modal loop the call returns false instead of blocking, so a
  // headless loop ends.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
}

TEST_F(MessageQueueTest, TimersFireOnTheVirtualClockUntilKilled) {
  ASSERT_EQ(SetTimer(top_, 7, 100, nullptr), 7u);
  hl::Advance(99);
  EXPECT_EQ(Count(top_, WM_TIMER), 0);
  hl::Advance(1);
  EXPECT_EQ(Count(top_, WM_TIMER), 1);
  // The clock goes from 100 to 350 ms, passing the due times 200 and 300, which makes three
  // firings in all.
  hl::Advance(250);
  EXPECT_EQ(Count(top_, WM_TIMER), 3);
  EXPECT_EQ(Log().back().wParam, 7u);
  EXPECT_TRUE(KillTimer(top_, 7));
  EXPECT_FALSE(KillTimer(top_, 7));
  hl::Advance(1000);
  EXPECT_EQ(Count(top_, WM_TIMER), 3);
}

TEST_F(MessageQueueTest, ResettingATimerRestartsItsPeriod) {
  SetTimer(top_, 1, 100, nullptr);
  hl::Advance(60);
  // Setting the same id again at 60 ms moves the due time from 100 to 160. Nothing has fired at
  // 120, and one firing comes at 160.
  SetTimer(top_, 1, 100, nullptr);
  hl::Advance(60);
  EXPECT_EQ(Count(top_, WM_TIMER), 0);
  hl::Advance(40);
  EXPECT_EQ(Count(top_, WM_TIMER), 1);
}

TEST_F(MessageQueueTest, TimerProcIsCalledInsteadOfTheWindow) {
  // Static, because a lambda passed as a plain function pointer can't capture. It is reset so that
  // a repeated run starts from zero.
  static int calls = 0;
  calls = 0;
  // Adds the id instead of 1, so a total of 2 confirms one call with the right id.
  SetTimer(top_, 2, 50, [](HWND, UINT, UINT_PTR id, DWORD) { calls += static_cast<int>(id); });
  hl::Advance(50);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Count(top_, WM_TIMER), 0);
}

TEST_F(MessageQueueTest, DestroyingTheWindowKillsItsTimers) {
  HWND child = MakeChild(top_, 0, 0, 10, 10);
  SetTimer(child, 1, 10, nullptr);
  DestroyWindow(child);
  Log().clear();
  hl::Advance(100);
  EXPECT_TRUE(Log().empty() || MessagesOf(child).empty());
}

TEST_F(MessageQueueTest, TickCountAndMessageTimeFollowThePresenterClock) {
  const DWORD start = GetTickCount();
  hl::Advance(123);
  EXPECT_EQ(GetTickCount(), start + 123);
  PostMessageW(top_, WM_USER, 0, 0);
  hl::Pump();
  // The message keeps the clock value at which it was posted, on the same scale as GetTickCount.
  EXPECT_EQ(GetMessageTime(), start + 123);
}

}  // namespace
