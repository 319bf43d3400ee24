/*
 * Shows a tracking tooltip above a host window on a headless desktop and checks its size, place,
 * colours and visibility, and that focus stays with the host. Each test goes through ShowAt, which
 * sets the text and the point before it activates the tip and lets pending messages run. The
 * fixture starts in the classic look; the themed test switches over before it shows the tip.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"

namespace {

using platform::headless::PixelColor;

class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SX_THEME", "classic", 1);
    platform::headless::Use();
    WNDCLASSW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"TooltipTestHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"TooltipTestHost", L"Host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                           nullptr, nullptr);
    SetActiveWindow(host);
    SetFocus(host);
    // Created hidden and with no size: the tip works out its own size from its text.
    tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, host,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    platform::headless::Pump();
  }
  void TearDown() override {
    platform::headless::Use();  // destroys the windows, and with them the controls' state
    unsetenv("SX_THEME");
  }

  void ShowAt(const wchar_t* text, int x, int y) {
    SetWindowTextW(tip, text);
    // The point is in screen coordinates and travels as two 16-bit halves of one LPARAM.
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, 0);
    platform::headless::Pump();
  }
  // Measures without a window, in DEFAULT_GUI_FONT; the expected sizes hold only while the tip
  // draws its text in that same font.
  static SIZE TextSize(const char* utf8) {
    auto dc = platform::testing::TestDeviceContext::Measuring();
    dc->Select(GetStockObject(DEFAULT_GUI_FONT));
    return dc->MeasureUtf8(utf8);
  }

  HWND host = nullptr;
  HWND tip = nullptr;
};

TEST_F(TooltipTest, SizesItselfToTheTextAtTheTrackedPoint) {
  // One pixel of frame plus the padding, on both sides.
  const int kExtra = 2 * (1 + platform::testing::kTooltipPadding);
  struct Case {
    const wchar_t* text;
    const char* utf8;
  };
  // The second text is set while the tip still shows the first, so it has to grow as well.
  for (const Case& c : {Case{L"Hi", "Hi"}, Case{L"A much longer info tip text", "A much longer info tip text"}}) {
    ShowAt(c.text, 300, 200);
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r;
    GetWindowRect(tip, &r);
    SIZE text = TextSize(c.utf8);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, text.cx + kExtra) << c.utf8;
    EXPECT_EQ(r.bottom - r.top, text.cy + kExtra) << c.utf8;
  }
}

TEST_F(TooltipTest, StaysOnTheScreen) {
  int screenW = GetSystemMetrics(SM_CXSCREEN);
  ShowAt(L"Near the edge", screenW - 5, 10);
  RECT r;
  GetWindowRect(tip, &r);
  // Only 5 px are left of the screen at the asked point, so the tip moves left until its right
  // edge meets the screen's.
  EXPECT_EQ(r.right, screenW);
}

TEST_F(TooltipTest, NeverTakesFocusOrActivation) {
  ShowAt(L"Tip", 40, 40);
  EXPECT_EQ(GetFocus(), host);
  EXPECT_EQ(GetActiveWindow(), host);
  EXPECT_EQ(SendMessageW(tip, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(host), 0), MA_NOACTIVATE);
  // A real click, in case activation comes about by another way than the answer to
  // WM_MOUSEACTIVATE.
  platform::headless::Click(tip, 3, 3);
  EXPECT_EQ(GetFocus(), host);
  EXPECT_EQ(GetActiveWindow(), host);
}

TEST_F(TooltipTest, InfoColoursAndFrame) {
  ShowAt(L"Tip", 40, 40);
  EXPECT_EQ(PixelColor(tip, 0, 0), GetSysColor(COLOR_INFOTEXT));
  EXPECT_EQ(PixelColor(tip, 1, 1), GetSysColor(COLOR_INFOBK));
  RECT r;
  GetClientRect(tip, &r);
  EXPECT_EQ(PixelColor(tip, r.right - 1, r.bottom - 1), GetSysColor(COLOR_INFOTEXT));
  bool ink = false;
  // The 4 px margin keeps the frame out of the search, so any other colour than the background
  // must come from the text.
  for (int x = 4; x < r.right - 4 && !ink; ++x)
    for (int y = 4; y < r.bottom - 4 && !ink; ++y) ink = PixelColor(tip, x, y) != GetSysColor(COLOR_INFOBK);
  EXPECT_TRUE(ink) << "the text is drawn";
}

TEST_F(TooltipTest, ThemedFrame) {
  unsetenv("SX_THEME");
  platform::testing::Theme::SetManifestOverride(true);
  ShowAt(L"Tip", 40, 40);
  EXPECT_EQ(PixelColor(tip, 0, 0), platform::testing::Theme::kTooltipFrame);
  EXPECT_EQ(PixelColor(tip, 1, 1), platform::testing::Theme::kTooltipBackground);
  // TearDown resets just SX_THEME, so the override is taken back here.
  platform::testing::Theme::SetManifestOverride(std::nullopt);
}

TEST_F(TooltipTest, HidesOnDeactivateAndPop) {
  // FALSE as wParam is what makes TTM_TRACKACTIVATE hide the tip. The second round also shows that
  // a hidden tip can be shown again.
  for (UINT hide : {TTM_TRACKACTIVATE, TTM_POP}) {
    ShowAt(L"Tip", 40, 40);
    ASSERT_TRUE(IsWindowVisible(tip));
    SendMessageW(tip, hide, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(tip)) << hide;
  }
}

TEST_F(TooltipTest, NewTextWhileShownResizes) {
  ShowAt(L"Hi", 40, 40);
  RECT before;
  GetWindowRect(tip, &before);
  // No new activation and no Pump follow: the text change alone must resize the tip at once, with
  // its left edge kept.
  SetWindowTextW(tip, L"Something a lot wider");
  RECT after;
  GetWindowRect(tip, &after);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.left, 40);
}

}  // namespace
