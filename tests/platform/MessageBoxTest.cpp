/*
 * Opens real message boxes on the headless platform and checks how they look, how they close and
 * what they leave behind. MessageBoxW blocks in its own modal loop, so a test acts on the box from
 * the modal hook, which that loop calls. What must be seen while the box exists is copied out in
 * the hook and compared after the call returns. The owner created in SetUp is also the active
 * window, which matters when a box is given no owner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/Presenter.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"

namespace {

using platform::headless::PixelColor;

// The margins let through the blended pixels near the edge of the icon, but neither white nor
// grey.
bool IsStopRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; }

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Use();
    WNDCLASSW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"MessageBoxTestOwner";
    RegisterClassW(&wc);
    owner = CreateWindowExW(0, L"MessageBoxTestOwner", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 400, 300,
                            nullptr, nullptr, nullptr, nullptr);
    // The box without an owner falls back to the active window, and the closing test expects this
    // window to be active again.
    SetActiveWindow(owner);
    platform::headless::Pump();
  }
  void TearDown() override {
    // A hook left by a test refers to that test's locals, so it goes before the windows do.
    platform::headless::SetModalHook(nullptr);
    platform::headless::Use();  // destroys the windows, and with them the controls' state
  }

  // Shows a box whose modal loop hands control to `act` once; returns MessageBoxW's result.
  int Show(const std::function<void(HWND)>& act, HWND boxOwner) {
    int calls = 0;
    // The hook runs once for each round of the modal loop. The first round acts, and the later
    // ones do nothing so that the loop can work through the input. Past 20 rounds the test is
    // failed and the box closed by force, so that a box that ignores its input does not hang the
    // run.
    platform::headless::SetModalHook([&](HWND box) {
      if (++calls == 1) {
        seenBox = box;
        ownerEnabledWhileOpen = IsWindowEnabled(owner) != FALSE;
        act(box);
      } else if (calls > 20) {
        ADD_FAILURE() << "the box did not close";
        platform::headless::RequestClose(box);
      }
    });
    return MessageBoxW(boxOwner, L"Something went wrong.", L"Sxdemo", MB_OK | MB_ICONSTOP);
  }

  // Takes the first child of the box to be its button. The rectangle comes in screen coordinates
  // and is turned into the box's client coordinates, which Click expects.
  static POINT ButtonCentre(HWND box) {
    HWND button = GetWindow(box, GW_CHILD);
    RECT r;
    GetWindowRect(button, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(box, &p);
    return p;
  }

  HWND owner = nullptr;
  HWND seenBox = nullptr;
  // Starts as true, so a hook that never ran fails the check for a disabled owner.
  bool ownerEnabledWhileOpen = true;
};

TEST_F(MessageBoxTest, EveryWayOfClosingReturnsOk) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
  };
  const Case cases[] = {
      {"Enter", [](HWND box) { platform::headless::Key(box, VK_RETURN); }},
      {"Escape", [](HWND box) { platform::headless::Key(box, VK_ESCAPE); }},
      {"Space", [](HWND box) { platform::headless::Key(box, VK_SPACE); }},
      {"Alt+F4", [](HWND box) { platform::headless::Key(box, VK_F4, platform::kModAlt); }},
      {"close box", [](HWND box) { platform::headless::RequestClose(box); }},
      {"click on OK",
       [](HWND box) {
         POINT p = ButtonCentre(box);
         platform::headless::Click(box, p.x, p.y);
       }},
  };
  for (const Case& c : cases) {
    // Reset so that the box of the round before cannot stand in for one that never opened.
    seenBox = nullptr;
    EXPECT_EQ(Show(c.act, owner), IDOK) << c.name;
    EXPECT_NE(seenBox, nullptr) << c.name;
    EXPECT_FALSE(IsWindow(seenBox)) << c.name;
    EXPECT_FALSE(ownerEnabledWhileOpen) << c.name;
    // The owner is disabled only while the box is up; afterwards it must take input and be active
    // again.
    EXPECT_TRUE(IsWindowEnabled(owner)) << c.name;
    EXPECT_EQ(GetActiveWindow(), owner) << c.name;
    EXPECT_EQ(platform::testing::LastMessageBox().result, IDOK) << c.name;
  }
}

TEST_F(MessageBoxTest, ShowsCaptionTextStopIconAndOkButton) {
  std::wstring caption;
  int red = 0;
  int whiteInsideIcon = 0;
  int darkText = 0;
  HWND button = nullptr;
  HWND focus = nullptr;
  std::wstring label;
  DWORD buttonStyle = 0;
  RECT boxRect{};
  // The pixels and the button can be read only while the box is open, so all the measuring is done
  // in the hook before Enter closes it.
  Show(
      [&](HWND box) {
        wchar_t buffer[64] = {};
        GetWindowTextW(box, buffer, 64);
        caption = buffer;
        GetWindowRect(box, &boxRect);
        button = GetWindow(box, GW_CHILD);
        focus = GetFocus();
        wchar_t text[8] = {};
        GetWindowTextW(button, text, 8);
        label = text;
        buttonStyle = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
        RECT client;
        GetClientRect(box, &client);
        // Searches the left third of the client for red and keeps the rightmost red column, which
        // then bounds the icon for the two scans below.
        int iconRight = 0;
        for (int y = 0; y < client.bottom; ++y)
          for (int x = 0; x < client.right / 3; ++x)
            if (IsStopRed(PixelColor(box, x, y))) {
              ++red;
              iconRight = std::max(iconRight, x);
            }
        // The white cross sits in the middle of the red disc.
        for (int y = 0; y < client.bottom; ++y) {
          // White counts only between the first and last red pixel of the same row, so a white
          // background beside the icon adds nothing. In a row without red, first stays -1 and the
          // inner loop does not run.
          int first = -1;
          int last = -1;
          for (int x = 0; x <= iconRight; ++x)
            if (IsStopRed(PixelColor(box, x, y))) {
              if (first < 0) first = x;
              last = x;
            }
          for (int x = first + 1; first >= 0 && x < last; ++x)
            if (PixelColor(box, x, y) == RGB(255, 255, 255)) ++whiteInsideIcon;
        }
        // Looks right of the icon and in the upper half, away from the button. A low red channel
        // is enough to tell dark text from the light background.
        for (int y = 0; y < client.bottom / 2; ++y)
          for (int x = iconRight + 2; x < client.right; ++x)
            if (GetRValue(PixelColor(box, x, y)) < 80) ++darkText;
        platform::headless::Key(box, VK_RETURN);
      },
      owner);
  EXPECT_EQ(caption, L"Sxdemo");
  // A full disc of 32 pixels has an area of about 804; the limit leaves room for the cross and
  // blended edges.
  EXPECT_GT(red, 300) << "a red disc of about 32 pixels across";
  EXPECT_GT(whiteInsideIcon, 20) << "a white cross on it";
  EXPECT_GT(darkText, 30) << "the text beside the icon";
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(focus, button);
  EXPECT_EQ(label, L"OK");
  // The low four bits of a button's style hold its type.
  EXPECT_EQ(buttonStyle & 0xF, BS_DEFPUSHBUTTON);

  RECT ownerRect;
  GetWindowRect(owner, &ownerRect);
  // Centres in whole pixels: the division is meant to be an integer one.
  // NOLINTBEGIN(bugprone-integer-division)
  EXPECT_NEAR((boxRect.left + boxRect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
  EXPECT_NEAR((boxRect.top + boxRect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
  // NOLINTEND(bugprone-integer-division)

  platform::testing::MessageBoxInfo info = platform::testing::LastMessageBox();
  // The record of the last box outlives the box, and only its window handle is cleared.
  EXPECT_EQ(info.caption, L"Sxdemo");
  EXPECT_EQ(info.text, L"Something went wrong.");
  EXPECT_TRUE(info.stopIcon);
  EXPECT_EQ(info.owner, owner);
  EXPECT_EQ(info.hwnd, nullptr) << "closed";
}

TEST_F(MessageBoxTest, WithoutOwnerTheActiveWindowOwnsTheBox) {
  HWND openBox = nullptr;
  Show(
      [&](HWND box) {
        // Read while the box is open, as the handle in the record is null after it closes.
        openBox = platform::testing::LastMessageBox().hwnd;
        platform::headless::Key(box, VK_RETURN);
      },
      nullptr);
  EXPECT_EQ(openBox, seenBox);
  EXPECT_EQ(platform::testing::LastMessageBox().owner, owner);
  EXPECT_FALSE(ownerEnabledWhileOpen);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxTest, LongTextWrapsWithinAReasonableWidth) {
  std::wstring text;
  // 200 characters without a line break, so the box can stay within 560 pixels only by wrapping,
  // which in turn makes it taller.
  for (int i = 0; i < 40; ++i) text += L"word ";
  RECT boxRect{};
  // Sets its own hook, as Show has a fixed text.
  platform::headless::SetModalHook([&](HWND box) {
    GetWindowRect(box, &boxRect);
    platform::headless::RequestClose(box);
  });
  MessageBoxW(owner, text.c_str(), L"Sxdemo", MB_OK | MB_ICONSTOP);
  EXPECT_LE(boxRect.right - boxRect.left, 560);
  EXPECT_GT(boxRect.bottom - boxRect.top, 100);
}

TEST_F(MessageBoxTest, QuitInsideIsPostedAgainAfterTheBox) {
  // A quit message ends the box's loop as well. The box still answers IDOK and posts the quit
  // again with its exit code, so that the caller's own loop ends too.
  EXPECT_EQ(Show([](HWND) { PostQuitMessage(3); }, owner), IDOK);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageBoxTest, ClassicLookCentresTheButtonOnTheFace) {
  // Set before the box is created and removed after it has closed, since the environment is shared
  // by the tests that follow in this process.
  setenv("SX_THEME", "classic", 1);
  POINT centre{};
  RECT client{};
  COLORREF top = 0;
  Show(
      [&](HWND box) {
        centre = ButtonCentre(box);
        GetClientRect(box, &client);
        // A point in the top right corner, clear of icon, text and button, shows the bare
        // background.
        top = PixelColor(box, client.right - 3, 3);
        platform::headless::Key(box, VK_RETURN);
      },
      owner);
  unsetenv("SX_THEME");
  EXPECT_NEAR(centre.x, client.right / 2, 1);  // NOLINT(bugprone-integer-division): a whole pixel
  EXPECT_EQ(top, GetSysColor(COLOR_BTNFACE));
}

}  // namespace
