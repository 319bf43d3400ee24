/*
 * Drives a push button in a headless window system and checks it from three sides: the pixels it
 * paints, the WM_COMMAND messages its parent receives, and its answers to messages. The fixture
 * opens a host with two buttons, a test sends input in the host's client coordinates, and Pump
 * runs before painted results are read back through PixelColor. Commands reach the tests through a
 * global list that the host's window procedure fills. The look depends on the SX_THEME variable
 * and a manifest override, both process-wide, so Open sets them before it creates the windows and
 * TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"

namespace {

using platform::headless::PixelColor;

// One WM_COMMAND taken apart: the control's id is the low word of wParam, the notification code
// the high word, and the sender's handle is lParam.
struct Command {
  WORD id;
  WORD code;
  HWND from;
};
// Global because a window procedure is a plain function with no way to the fixture. Open empties
// it, so a test that opens the window a second time counts from there.
std::vector<Command> g_commands;

// Only listens: the command is noted and still goes on to DefWindowProcW like every other message.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The button covers x 20 to 99 and y 10 to 39 of the host. The point (5, 80) that the tests use as
// "outside" misses both this button and the other one, which starts at x 120.
constexpr int kLeft = 20;
constexpr int kTop = 10;
constexpr int kWidth = 80;
constexpr int kHeight = 30;
constexpr WORD kId = 42;

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(true); }
  void TearDown() override {
    platform::headless::Use();  // destroys the windows, and with them the controls' state
    platform::testing::Theme::SetManifestOverride(std::nullopt);
    unsetenv("SX_THEME");
  }

  // SetUp has already opened a themed window when a test body starts. A test that needs another
  // look or a creation style calls this again, which replaces all three handles.
  void Open(bool themed, DWORD style = BS_PUSHBUTTON) {
    if (themed) unsetenv("SX_THEME");
    else setenv("SX_THEME", "classic", 1);
    // The manifest is claimed to be there in both looks, so that the variable alone decides
    // between themed and classic.
    platform::testing::Theme::SetManifestOverride(true);
    platform::headless::Use();
    g_commands.clear();
    WNDCLASSW wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"ButtonTestHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"ButtonTestHost", L"Host", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr,
                           nullptr, nullptr);
    other = CreateWindowExW(0, WC_BUTTONW, L"Other", WS_CHILD | WS_VISIBLE, 120, 60, 60, 25, host,
                            reinterpret_cast<void*>(UINT_PTR{7}), nullptr, nullptr);
    button = CreateWindowExW(0, WC_BUTTONW, L"&Button1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, kLeft, kTop,
                             kWidth, kHeight, host, reinterpret_cast<void*>(UINT_PTR{kId}), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    // The button under test starts without the focus, because a focused button has a different
    // border and would spoil the checks of the normal look.
    SetFocus(other);
    platform::headless::Pump();
  }

  // A point on the face clear of the caption and the focus rectangle.
  COLORREF Face() { return PixelColor(host, kLeft + 2, kTop + kHeight / 2); }
  // The outermost column at half height, (20, 25), clear of the corners.
  COLORREF Border() { return PixelColor(host, kLeft, kTop + kHeight / 2); }
  // The rectangle is dotted, so one pixel proves nothing and whole rows are searched, from x 26 to
  // 93 to keep the button's own border out. One dark red channel in either of the two rows is
  // enough.
  bool HasFocusRect() {
    for (int x = kLeft + 6; x < kLeft + kWidth - 6; ++x) {
      COLORREF c3 = PixelColor(host, x, kTop + 3);
      COLORREF c4 = PixelColor(host, x, kTop + 4);
      if (GetRValue(c3) < 128 || GetRValue(c4) < 128) return true;
    }
    return false;
  }
  // The darkest channel value found on the caption row band.
  int DarkestCaptionPixel() {
    // Starts at the brightest value and takes the minimum of all three channels, so coloured ink
    // counts as dark too. The band is x 28 to 91 and y 18 to 31, which leaves out the border and
    // the focus rectangle. Without a caption the result is the smallest channel of the face.
    int darkest = 255;
    for (int y = kTop + 8; y < kTop + kHeight - 8; ++y)
      for (int x = kLeft + 8; x < kLeft + kWidth - 8; ++x) {
        COLORREF c = PixelColor(host, x, y);
        darkest = std::min({darkest, int{GetRValue(c)}, int{GetGValue(c)}, int{GetBValue(c)}});
      }
    return darkest;
  }
  // Id, code and sender must all match, so a click on the other button (id 7) or another
  // notification code does not count.
  int Clicks() {
    int n = 0;
    for (const Command& c : g_commands)
      if (c.id == kId && c.code == BN_CLICKED && c.from == button) ++n;
    return n;
  }

  HWND host = nullptr;
  HWND button = nullptr;
  HWND other = nullptr;
};

TEST_F(ButtonTest, ThemedStatesShowTheirFaceAndBorder) {
  using namespace platform::testing::Theme;
  EXPECT_EQ(Face(), kButtonFace);
  EXPECT_EQ(Border(), kButtonBorder);

  // The steps build on each other: the pointer must be over the button before the press, and the
  // press must still be held for the drag that follows.
  platform::headless::MouseMove(host, kLeft + 10, kTop + 10);
  platform::headless::Pump();
  EXPECT_EQ(Face(), kButtonHotFace);
  EXPECT_EQ(Border(), kButtonHotBorder);

  platform::headless::MouseDown(host, kLeft + 10, kTop + 10);
  platform::headless::Pump();
  EXPECT_EQ(Face(), kButtonPressedFace);
  EXPECT_EQ(Border(), kButtonPressedBorder);

  // Held and dragged off, the button shows unpressed.
  platform::headless::MouseMove(host, 5, 80);
  platform::headless::Pump();
  EXPECT_EQ(Face(), kButtonFace);

  // Released outside, the press clicks nothing, but the focus it brought stays, and a focused
  // button wears the default button's border.
  platform::headless::MouseUp(host, 5, 80);
  platform::headless::Pump();
  EXPECT_EQ(Border(), kButtonDefaultBorder) << "focused after the click";
}

TEST_F(ButtonTest, HotLookEndsWhenTheMouseLeaves) {
  platform::headless::MouseMove(host, kLeft + 10, kTop + 10);
  platform::headless::MouseMove(host, 5, 80);
  platform::headless::Pump();
  EXPECT_EQ(Face(), platform::testing::Theme::kButtonFace);
  // The state bit is asked for as well as the colour, since each could go wrong without the other.
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_HOT, 0);
}

TEST_F(ButtonTest, DefaultButtonHasTheAccentBorder) {
  // The style is given at creation, hence the new window. Open leaves the focus on the other
  // button, so the accent seen here comes from the style and not from the focus.
  Open(true, BS_DEFPUSHBUTTON);
  EXPECT_EQ(Border(), platform::testing::Theme::kButtonDefaultBorder);
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

// The dotted rectangle shows only on the focused button, and only once the keyboard has
// been used in its window; a mouse press alone leaves it hidden.
TEST_F(ButtonTest, FocusRectangleOnlyWhileFocusedAndAfterTheKeyboard) {
  for (const bool themed : {true, false}) {
    SCOPED_TRACE(themed ? "themed" : "classic");
    Open(themed);
    platform::headless::Click(host, kLeft + 10, kTop + 10);
    ASSERT_EQ(GetFocus(), button);
    EXPECT_FALSE(HasFocusRect()) << "focused by the mouse";
    if (themed) {
      EXPECT_EQ(Border(), platform::testing::Theme::kButtonDefaultBorder) << "the focus still shows";
    }
    // Stands in for the use of the keyboard: clearing UISF_HIDEFOCUS is how a window is told to
    // show its focus cues.
    SendMessageW(button, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    platform::headless::Pump();
    EXPECT_TRUE(HasFocusRect()) << "the keyboard was used";
    SetFocus(other);
    platform::headless::Pump();
    EXPECT_FALSE(HasFocusRect());
    SetFocus(button);
    platform::headless::Pump();
    EXPECT_TRUE(HasFocusRect()) << "the cues stay shown in the window";
  }
}

TEST_F(ButtonTest, DisabledCaptionIsGrey) {
  // The two limits lie apart, below 60 when enabled and above 100 when disabled, so a caption that
  // does not change cannot pass both.
  EXPECT_LT(DarkestCaptionPixel(), 60);
  EnableWindow(button, FALSE);
  platform::headless::Pump();
  EXPECT_GT(DarkestCaptionPixel(), 100);
  EXPECT_EQ(Face(), platform::testing::Theme::kButtonDisabledFace);
}

TEST_F(ButtonTest, ClassicLookIsARaisedEdge) {
  Open(false);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(Face(), face);
  EXPECT_GT(GetRValue(Border()), GetRValue(face)) << "lit from the top left";
  EXPECT_LT(GetRValue(PixelColor(host, kLeft + kWidth - 1, kTop + kHeight / 2)), GetRValue(face));

  // Hovering changes nothing in the classic look.
  platform::headless::MouseMove(host, kLeft + 10, kTop + 10);
  platform::headless::Pump();
  EXPECT_EQ(Face(), face);

  // Pressed, the edge turns dark: column 20 is black and column 21 has the shadow colour.
  platform::headless::MouseDown(host, kLeft + 10, kTop + 10);
  platform::headless::Pump();
  EXPECT_EQ(Border(), RGB(0, 0, 0));
  EXPECT_EQ(PixelColor(host, kLeft + 1, kTop + kHeight / 2), GetSysColor(COLOR_BTNSHADOW));
  platform::headless::MouseUp(host, kLeft + 10, kTop + 10);
}

TEST_F(ButtonTest, ClassicDefaultButtonHasABlackFrame) {
  Open(false, BS_DEFPUSHBUTTON);
  EXPECT_EQ(Border(), RGB(0, 0, 0));
  // The black frame takes column 20 and moves the lit edge one pixel inwards, to column 21.
  EXPECT_GT(GetRValue(PixelColor(host, kLeft + 1, kTop + kHeight / 2)), GetRValue(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(ButtonTest, ClassicLookFollowsTheEnvironmentAtTheNextPaint) {
  setenv("SX_THEME", "classic", 1);
  // Changing an environment variable sends no message, so the test asks for the repaint itself.
  // The window is the one opened as themed, which shows that the look is not fixed at creation.
  InvalidateRect(button, nullptr, FALSE);
  platform::headless::Pump();
  EXPECT_EQ(Face(), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonTest, WithoutTheManifestTheLookIsClassic) {
  // Open has unset SX_THEME, so the override is the only thing that asks for the classic look
  // here.
  platform::testing::Theme::SetManifestOverride(false);
  InvalidateRect(button, nullptr, FALSE);
  platform::headless::Pump();
  EXPECT_EQ(Face(), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonTest, ClickNeedsPressAndReleaseInside) {
  struct Case {
    const char* name;
    POINT release;
    int clicks;
  };
  // The right edge is exclusive: 20 + 80 = 100 is already past the button, while 99 is its last
  // column. The "outside" release at (60, 60) lies below the button.
  const Case cases[] = {
      {"inside", {kLeft + 40, kTop + 15}, 1},
      {"outside", {kLeft + 40, kTop + kHeight + 20}, 0},
      {"just past the right edge", {kLeft + kWidth, kTop + 15}, 0},
      {"on the last column", {kLeft + kWidth - 1, kTop + 15}, 1},
  };
  for (const Case& c : cases) {
    // Each case counts its own clicks only.
    g_commands.clear();
    platform::headless::MouseMove(host, kLeft + 40, kTop + 15);
    platform::headless::MouseDown(host, kLeft + 40, kTop + 15);
    platform::headless::MouseMove(host, c.release.x, c.release.y);
    platform::headless::MouseUp(host, c.release.x, c.release.y);
    platform::headless::Pump();
    EXPECT_EQ(Clicks(), c.clicks) << c.name;
  }
}

TEST_F(ButtonTest, ReleaseInsideAfterAPressOutsideIsNoClick) {
  platform::headless::MouseDown(host, 5, 80);
  platform::headless::MouseMove(host, kLeft + 40, kTop + 15);
  platform::headless::MouseUp(host, kLeft + 40, kTop + 15);
  platform::headless::Pump();
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(ButtonTest, DraggedOffAndBackStillClicks) {
  platform::headless::MouseDown(host, kLeft + 40, kTop + 15);
  platform::headless::MouseMove(host, 5, 80);
  // Still held, so coming back must restore the pressed face, and the whole detour ends in one
  // click.
  platform::headless::MouseMove(host, kLeft + 30, kTop + 15);
  platform::headless::Pump();
  EXPECT_EQ(Face(), platform::testing::Theme::kButtonPressedFace);
  platform::headless::MouseUp(host, kLeft + 30, kTop + 15);
  platform::headless::Pump();
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonTest, SpacePressesAndClicksOnRelease) {
  SetFocus(button);
  platform::headless::KeyDown(host, VK_SPACE, 0, " ");
  platform::headless::Pump();
  // The key going down only pushes the button; the command has to wait for the key to come up.
  EXPECT_EQ(Clicks(), 0);
  EXPECT_EQ(Face(), platform::testing::Theme::kButtonPressedFace);
  EXPECT_NE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  platform::headless::KeyUp(host, VK_SPACE);
  platform::headless::Pump();
  EXPECT_EQ(Clicks(), 1);
  EXPECT_EQ(Face(), platform::testing::Theme::kButtonFace);
}

TEST_F(ButtonTest, EnterClicksTheFocusedButtonOnly) {
  // The other button has the focus here, and whatever it sends is left out by Clicks.
  platform::headless::Key(host, VK_RETURN);
  platform::headless::Pump();
  EXPECT_EQ(Clicks(), 0);
  SetFocus(button);
  platform::headless::Key(host, VK_RETURN);
  platform::headless::Pump();
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonTest, ClickMessageAndStateMessages) {
  // No Pump is needed before the count, since SendMessageW returns only after the message has been
  // handled.
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(), 1);
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  platform::headless::Pump();
  EXPECT_EQ(Face(), platform::testing::Theme::kButtonPressedFace);
  SendMessageW(button, BM_SETSTATE, FALSE, 0);
  platform::headless::Pump();
  EXPECT_EQ(Face(), platform::testing::Theme::kButtonFace);
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

  EnableWindow(button, FALSE);
  SendMessageW(button, BM_CLICK, 0, 0);
  // The count is still the 1 from the first BM_CLICK, so the two BM_SETSTATE messages did not
  // click either.
  EXPECT_EQ(Clicks(), 1) << "a disabled button does not click";
}

TEST_F(ButtonTest, FontDefaultsToTheGuiFont) {
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Sans");
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), font);
  // The button does not own its font, so it is given the default again before the font is deleted.
  SendMessageW(button, WM_SETFONT, 0, TRUE);
  DeleteObject(font);
}

TEST_F(ButtonTest, NewCaptionIsPainted) {
  int before = DarkestCaptionPixel();
  SetWindowTextW(button, L"");
  platform::headless::Pump();
  EXPECT_LT(before, 60);
  // The darkest value is a minimum over three channels, so comparing it with the red one relies on
  // a face whose green and blue are no darker than its red.
  EXPECT_EQ(DarkestCaptionPixel(), GetRValue(platform::testing::Theme::kButtonFace));
}

}  // namespace
