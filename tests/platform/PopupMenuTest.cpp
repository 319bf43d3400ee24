// The popup menu: its items through the menu functions, TrackPopupMenu's answers and
// notifications, and the menu as it is seen in both looks and at every scale.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/WinUser.h"

namespace {

namespace hl = platform::headless;

// What the owner was told, in order. It is global because a window procedure has no access to the
// fixture; SetUp clears it, and so do tests that track more than once.
std::vector<std::pair<UINT, WPARAM>> g_heard;

// Records the choice and the notice that the menu is about to open; everything still gets the
// default handling.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND || msg == WM_INITMENUPOPUP) g_heard.emplace_back(msg, wParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Open, Save (disabled), a separator, Close.
class PopupMenuTest : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    hl::Options options;
    options.scale = GetParam();
    hl::Use(options);
    g_heard.clear();
    WNDCLASSW wc;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = L"PopupMenuOwner";
    RegisterClassW(&wc);
    owner = CreateWindowExW(0, L"PopupMenuOwner", L"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
    // The owner's surface has the keyboard focus, and tests send keys to the owner while the menu
    // is open: the menu has to take them from there.
    hl::SetSurfaceFocus(owner, true);
    hl::Pump();
    menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, L"&Open");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 11, L"&Save");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 12, L"&Close");
  }
  void TearDown() override {
    hl::SetModalHook(nullptr);
    DestroyMenu(menu);
    // The override is static and would otherwise carry over into the next test.
    platform::testing::Theme::SetManifestOverride(std::nullopt);
    hl::Use();
  }

  // Tracks the menu at (150, 150) with `flags`; `act` gets the menu window once it is up.
  BOOL Track(UINT flags, const std::function<void(HWND)>& act) {
    shown = nullptr;
    hl::SetModalHook([&](HWND modal) {
      // The hook is called on each round of the menu's loop, but acts only on the first, so that
      // the loop can then take the input.
      if (shown) return;
      shown = modal;
      act(modal);
    });
    const BOOL result = TrackPopupMenu(menu, flags, 150, 150, 0, owner, nullptr);
    // The hook refers to act, which is gone once this returns.
    hl::SetModalHook(nullptr);
    return result;
  }
  // From logical units to device pixels: 40 becomes 80 at scale 2.
  int Scaled(int logical) const { return static_cast<int>(std::lround(logical * GetParam())); }

  HWND owner = nullptr;
  HMENU menu = nullptr;
  HWND shown = nullptr;
};

TEST_P(PopupMenuTest, ItemsAreKeptAndChangedByTheMenuFunctions) {
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 2), 0u) << "a separator";
  MENUITEMINFOW info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE;
  info.fType = MFT_STRING;
  info.wID = 20;
  info.dwTypeData = const_cast<wchar_t*>(L"&Print");
  // FALSE means that 12 is an item's id. Close is at index 3, so the new item takes that index and
  // Close moves to 4.
  ASSERT_TRUE(InsertMenuItemW(menu, 12, FALSE, &info)) << "before the item of id 12";
  EXPECT_EQ(GetMenuItemID(menu, 3), 20u);
  wchar_t text[16] = {};
  MENUITEMINFOW read;
  read.fMask = MIIM_STRING | MIIM_STATE;
  read.dwTypeData = text;
  read.cch = 16;
  // TRUE means by position, and 1 is Save. cch gives the room in the buffer on the way in.
  ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &read));
  EXPECT_STREQ(text, L"&Save");
  EXPECT_EQ(read.fState, MFS_GRAYED);
  // The result is the state before the call, or -1 when there is no such item.
  EXPECT_EQ(EnableMenuItem(menu, 11, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), static_cast<UINT>(-1));

  // A destroyed menu is refused by each of the calls below, and tracking it returns without
  // opening anything.
  const HMENU gone = CreatePopupMenu();
  ASSERT_TRUE(DestroyMenu(gone));
  EXPECT_FALSE(IsMenu(gone));
  EXPECT_FALSE(AppendMenuW(gone, MF_STRING, 1, L"x"));
  EXPECT_FALSE(TrackPopupMenu(gone, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
}

TEST_P(PopupMenuTest, TheChoiceIsReturnedOrPostedToTheOwner) {
  // The letter after & in "&Close" picks that item, and TPM_RETURNCMD makes its id the result.
  EXPECT_EQ(Track(TPM_RETURNCMD, [](HWND) { hl::Type(GetActiveWindow(), "c"); }), 12);
  // Pumped before the check, so that a WM_COMMAND posted by mistake would have arrived.
  hl::Pump();
  EXPECT_EQ(g_heard, (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu)}}))
      << "returned, not posted";

  g_heard.clear();
  // The first Down selects Open, id 10. Without TPM_RETURNCMD the result only says that tracking
  // worked, and the id comes as WM_COMMAND.
  EXPECT_EQ(Track(0, [&](HWND) { hl::Key(owner, VK_DOWN), hl::Key(owner, VK_RETURN); }), TRUE);
  hl::Pump();
  EXPECT_EQ(g_heard, (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu)},
                                                           {WM_COMMAND, 10}}));

  g_heard.clear();
  // A disabled item's letter chooses nothing, so the menu is still open for Escape, which gives 0.
  // TPM_NONOTIFY also holds back WM_INITMENUPOPUP.
  EXPECT_EQ(Track(TPM_RETURNCMD | TPM_NONOTIFY,
                  [&](HWND) {
                    hl::Type(owner, "s");
                    hl::Key(owner, VK_ESCAPE);
                  }),
            0)
      << "Save is disabled";
  EXPECT_TRUE(g_heard.empty());
}

TEST_P(PopupMenuTest, TheRightButtonChoosesOnlyWhereTheMenuTakesIt) {
  for (const UINT flags : {0u, static_cast<UINT>(TPM_RIGHTBUTTON)}) {
    bool stillOpen = false;
    int round = 0;
    // Track acts in the first round only, while this test needs a second one to see whether the
    // click left the menu open.
    hl::SetModalHook([&](HWND m) {
      if (++round == 1) {
        hl::Click(m, Scaled(40), Scaled(12), platform::MouseButton::Right);  // on Open
        return;
      }
      stillOpen = IsWindow(m) != FALSE;
      // Reached when the right button chose nothing; without Escape the loop would not end.
      hl::Key(owner, VK_ESCAPE);
    });
    const BOOL chosen = TrackPopupMenu(menu, flags | TPM_RETURNCMD, 150, 150, 0, owner, nullptr);
    hl::SetModalHook(nullptr);
    if (flags & TPM_RIGHTBUTTON) {
      EXPECT_EQ(chosen, 10);
    } else {
      EXPECT_EQ(chosen, 0);
      EXPECT_TRUE(stillOpen);
    }
  }
}

TEST_P(PopupMenuTest, TheMenuIsPlacedAtThePointOrFlippedOffTheScreensEdge) {
  RECT at{};
  // The rectangle is read in the hook because the menu's window is there only during tracking.
  Track(TPM_RETURNCMD, [&](HWND m) {
    GetWindowRect(m, &at);
    hl::Key(owner, VK_ESCAPE);
  });
  EXPECT_EQ(at.left, 150);
  EXPECT_EQ(at.top, 150);

  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  const int screenH = GetSystemMetrics(SM_CYSCREEN);
  RECT flipped{};
  // Track has a fixed point, so this case sets its own hook.
  hl::SetModalHook([&](HWND m) {
    GetWindowRect(m, &flipped);
    hl::Key(owner, VK_ESCAPE);
  });
  // Only 5 pixels are left to the right and below, so the menu opens the other way and its far
  // corner lies on the point.
  TrackPopupMenu(menu, TPM_RETURNCMD, screenW - 5, screenH - 5, 0, owner, nullptr);
  EXPECT_EQ(flipped.right, screenW - 5) << "to the left of the point";
  EXPECT_EQ(flipped.bottom, screenH - 5) << "above it";
}

TEST_P(PopupMenuTest, BothLooksShowTheFaceAndTheHotItem) {
  for (const bool themed : {true, false}) {
    platform::testing::Theme::SetManifestOverride(themed);
    const COLORREF face = themed ? platform::testing::Theme::kMenuFace : GetSysColor(COLOR_MENU);
    const COLORREF hot = themed ? platform::testing::Theme::kMenuHot : GetSysColor(COLOR_HIGHLIGHT);
    COLORREF inside = 0, hotCell = 0;
    int width = 0, deviceWidth = 0;
    Track(TPM_RETURNCMD, [&](HWND m) {
      hl::Key(owner, VK_DOWN);  // Open is hot
      RECT r;
      GetClientRect(m, &r);
      width = r.right;
      // The hook runs before the loop takes the key: the picture of the next round.
      hl::SetModalHook([&, m, r](HWND) {
        // Near the right edge, clear of the text: first the bottom row, Close, which is not hot,
        // then the top row, Open, which is.
        inside = hl::PixelColor(m, Scaled(r.right - 6), Scaled(r.bottom - 5));
        hotCell = hl::PixelColor(m, Scaled(r.right - 6), Scaled(6));
        // Steps right until a pixel has its top byte set, which marks the end of the picture; the
        // count is its width in device pixels, twice the logical width at scale 2.
        for (deviceWidth = 0; !(hl::Pixel(m, deviceWidth, Scaled(6)) & 0xFF000000u);) ++deviceWidth;
        hl::Key(owner, VK_ESCAPE);
      });
    });
    EXPECT_EQ(inside, face) << (themed ? "themed" : "classic");
    EXPECT_EQ(hotCell, hot) << (themed ? "themed" : "classic");
    EXPECT_EQ(deviceWidth, Scaled(width)) << "drawn for the device's pixels";
  }
}

// Names the cases by percentage, since a test name cannot contain the dot of 1.0.
INSTANTIATE_TEST_SUITE_P(Scales, PopupMenuTest, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& p) { return p.param == 1.0 ? "x100" : "x200"; });

}  // namespace
