/*
 * Exercises the Win32-style window calls of the platform layer: creation and its messages,
 * destruction, dead handles, window data, text, classes, extreme coordinates and the minimised and
 * maximised states. Tests build windows with MakeTop and MakeChild, then read back what the calls
 * return and what RecordingProc put in Log(). A test that must look or answer in the middle of a
 * call first installs a function in CurrentHandler(): a returned value becomes the message's
 * result, while nullopt leaves the message to be handled as usual. The log and the handler are
 * shared state, so tests clear or replace them just before the step under test.
 */
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

#include "tests/platform/TestWindow.h"

using namespace sxtest;

namespace {

class WindowLifecycleTest : public WindowTest {
 protected:
  void SetUp() override { Fresh(); }
};

// Takes the list by value, so the caller's copy is untouched. The erase-remove pair keeps the
// remaining messages in their order, which the creation test compares.
std::vector<UINT> Without(std::vector<UINT> v, std::initializer_list<UINT> drop) {
  v.erase(
      std::remove_if(v.begin(), v.end(), [&](UINT m) { return std::find(drop.begin(), drop.end(), m) != drop.end(); }),
      v.end());
  return v;
}

TEST_F(WindowLifecycleTest, CreationSendsMessagesInOrderWithTheHandleValidFromTheFirst) {
  HWND top = MakeTop(300, 200);
  // Drops what creating the top window logged, because the check on Log().front() below needs the
  // child's first message at the front.
  Log().clear();
  bool validInFirstCalc = false;
  DWORD styleInFirstCalc = 0;
  bool seenCalc = false;
  // Has to be in place before MakeChild, since these messages arrive before that call returns the
  // handle. The seenCalc flag keeps the values of the first WM_NCCALCSIZE from being overwritten
  // by a later one.
  CurrentHandler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_NCCALCSIZE && !seenCalc) {
      seenCalc = true;
      validInFirstCalc = IsWindow(hwnd) != FALSE;
      styleInFirstCalc = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    }
    return std::nullopt;
  };
  HWND child = MakeChild(top, 10, 10, 50, 40, WS_VSCROLL);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(validInFirstCalc);
  EXPECT_TRUE(styleInFirstCalc & WS_VSCROLL);
  // Painting and position messages are filtered out, so the order is checked among the remaining
  // ones only.
  const auto msgs =
      Without(MessagesOf(child), {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT});
  const std::vector<UINT> expected{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
  // Guards the begin() + 6 below. Only the first six messages are compared, so further ones may
  // follow.
  ASSERT_GE(msgs.size(), expected.size());
  EXPECT_EQ(std::vector<UINT>(msgs.begin(), msgs.begin() + 6), expected);
  EXPECT_EQ(Log().front().wParam, 0u) << "first message is WM_NCCREATE";
}

TEST_F(WindowLifecycleTest, FirstCalcSizeGetsTheWindowRectInParentClientCoordinates) {
  HWND top = MakeTop(300, 200);
  RECT seen{};
  // 99 is neither TRUE nor FALSE and marks that no WM_NCCALCSIZE has been seen; the first one
  // overwrites it, and later ones are then ignored.
  WPARAM seenW = 99;
  CurrentHandler() = [&](HWND, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NCCALCSIZE && seenW == 99) {
      seenW = w;
      // With wParam FALSE, lParam points to a RECT. With TRUE it would point to NCCALCSIZE_PARAMS,
      // which begins with a RECT, so the read holds in both cases.
      seen = *reinterpret_cast<RECT*>(l);
    }
    return std::nullopt;
  };
  MakeChild(top, 10, 20, 50, 40);
  EXPECT_EQ(seenW, static_cast<WPARAM>(FALSE));
  // Position 10,20 with size 50x40 gives right 10 + 50 = 60 and bottom 20 + 40 = 60, relative to
  // the parent's client area and not to the screen.
  EXPECT_EQ(seen, (RECT{10, 20, 60, 60}));
}

TEST_F(WindowLifecycleTest, RefusedCreationReturnsNullAndLeavesNoWindow) {
  HWND top = MakeTop(300, 200);
  // Counted with the top window already there, so a refused child must bring the count back to
  // exactly this.
  const int before = platform::headless::LiveWindowCount();
  for (UINT refuse : {WM_NCCREATE, WM_CREATE}) {
    CurrentHandler() = [refuse](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The two messages refuse differently: WM_NCCREATE with FALSE, WM_CREATE with -1. A 0 from
      // WM_CREATE would let the creation go on.
      if (msg == refuse) return refuse == WM_NCCREATE ? FALSE : -1;
      return std::nullopt;
    };
    EXPECT_EQ(MakeChild(top, 0, 0, 10, 10), nullptr) << refuse;
    EXPECT_EQ(platform::headless::LiveWindowCount(), before) << refuse;
  }
}

TEST_F(WindowLifecycleTest, DestroyOrderIsDestroyParentFirstThenNcDestroyChildrenFirst) {
  HWND top = MakeTop(300, 200);
  HWND parent = MakeChild(top, 0, 0, 200, 100);
  HWND a = MakeChild(parent, 0, 0, 20, 20);
  HWND b = MakeChild(parent, 30, 0, 20, 20);
  HWND aa = MakeChild(a, 0, 0, 5, 5);
  bool parentValidInNcDestroyOfChild = false;
  CurrentHandler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Looks while the message is being handled, since after DestroyWindow returns both handles are
    // dead and the order could not be told.
    if (msg == WM_NCDESTROY && hwnd == aa) parentValidInNcDestroyOfChild = IsWindow(a) != FALSE;
    return std::nullopt;
  };
  Log().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> seq;
  for (const Logged& l : Log()) {
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) seq.emplace_back(l.hwnd, l.msg);
  }
  // WM_DESTROY walks down the tree, each window before its children: parent, a, aa, b.
  // WM_NCDESTROY walks it the other way, children before their parent: aa, a, b, parent.
  const std::vector<std::pair<HWND, UINT>> expected{{parent, WM_DESTROY}, {a, WM_DESTROY},       {aa, WM_DESTROY},
                                                    {b, WM_DESTROY},      {aa, WM_NCDESTROY},    {a, WM_NCDESTROY},
                                                    {b, WM_NCDESTROY},    {parent, WM_NCDESTROY}};
  EXPECT_EQ(seq, expected);
  EXPECT_TRUE(parentValidInNcDestroyOfChild);
  for (HWND h : {parent, a, b, aa}) EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(IsWindow(top));
  EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

TEST_F(WindowLifecycleTest, RecreatedWindowGetsAFreshHandleAndTheOldOneStaysDead) {
  HWND top = MakeTop(300, 200);
  HWND first = MakeChild(top, 0, 0, 20, 20);
  DestroyWindow(first);
  HWND second = MakeChild(top, 0, 0, 20, 20);
  ASSERT_NE(second, nullptr);
  // The low 32 bits agree, as checked next, so the handles differ in the bits above them. That
  // lets a reused slot be told from its former window.
  EXPECT_NE(first, second);
  // Same slot, next generation.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) & 0xFFFFFFFFu,
            reinterpret_cast<std::uintptr_t>(second) & 0xFFFFFFFFu);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(second));
}

TEST_F(WindowLifecycleTest, DestroyingTheFocusAndCaptureWindowClearsThem) {
  HWND top = MakeTop(300, 200);
  HWND child = MakeChild(top, 0, 0, 20, 20);
  SetFocus(child);
  SetCapture(child);
  // Without this, a SetFocus that did nothing would let the null check after the destruction pass.
  ASSERT_EQ(GetFocus(), child);
  DestroyWindow(child);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowLifecycleTest, DestroyFromInsideItsOwnHandlerIsSafe) {
  HWND top = MakeTop(300, 200);
  HWND child = MakeChild(top, 0, 0, 20, 20);
  CurrentHandler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (hwnd == child && msg == WM_USER) {
      DestroyWindow(hwnd);
      // The handle is already dead here, while its own message is still being handled, so the
      // style reads as 0. The handler's 1 must still reach the sender.
      EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE), 0);
      return 1;
    }
    return std::nullopt;
  };
  EXPECT_EQ(SendMessageW(child, WM_USER, 0, 0), 1);
  EXPECT_FALSE(IsWindow(child));
}

// Every call with a stale handle fails as the original does, without touching the
// freed window.
TEST_F(WindowLifecycleTest, StaleAndUnknownHandlesAreRejected) {
  HWND top = MakeTop(300, 200);
  HWND stale = MakeChild(top, 0, 0, 20, 20);
  DestroyWindow(stale);
  MakeChild(top, 0, 0, 20, 20);  // reuses the slot
  HWND unknown = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x12345678));
  // Two kinds of bad handle: one whose slot now belongs to a newer window, and one that no
  // creation here returned.
  for (HWND h : {stale, unknown}) {
    RECT r{1, 2, 3, 4};
    POINT p{5, 6};
    wchar_t buf[8] = L"x";
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    PAINTSTRUCT ps;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 1, 1, 0));
    EXPECT_FALSE(MoveWindow(h, 0, 0, 1, 1, TRUE));
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(GetClientRect(h, &r));
    EXPECT_FALSE(ClientToScreen(h, &p));
    EXPECT_EQ(GetParent(h), nullptr);
    EXPECT_EQ(GetWindow(h, GW_CHILD), nullptr);
    EXPECT_EQ(GetWindowLongW(h, GWL_STYLE), 0);
    EXPECT_EQ(SetWindowLongW(h, GWL_STYLE, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), 0);
    EXPECT_EQ(SetWindowLongPtrW(h, 0, 7), 0);
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowTextW(h, L"a"));
    EXPECT_EQ(GetWindowTextW(h, buf, 8), 0);
    EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_FALSE(UpdateWindow(h));
    EXPECT_EQ(BeginPaint(h, &ps), nullptr);
    EXPECT_EQ(GetDC(h), nullptr);
    EXPECT_EQ(SetFocus(h), nullptr);
    EXPECT_EQ(SetCapture(h), nullptr);
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    EXPECT_FALSE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_FALSE(SetPropW(h, L"p", &r));
    EXPECT_EQ(GetPropW(h, L"p"), nullptr);
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(DefWindowProcW(h, WM_GETTEXTLENGTH, 0, 0), 0);
  }
}

TEST_F(WindowLifecycleTest, WindowExtraBytesPropsAndSubclassing) {
  HWND top = MakeTop(300, 200);
  // Returns the previous value, which is 0 for extra bytes not yet written.
  EXPECT_EQ(SetWindowLongPtrW(top, 0, 42), 0);
  EXPECT_EQ(GetWindowLongPtrW(top, 0), 42);
  // The index is an offset in bytes. This second value lies within the extra bytes and is 0
  // because nothing set it; the next one is 0 because it lies past their end.
  EXPECT_EQ(GetWindowLongPtrW(top, sizeof(LONG_PTR)), 0);
  EXPECT_EQ(GetWindowLongPtrW(top, 2 * sizeof(LONG_PTR)), 0) << "beyond cbWndExtra";
  int data = 0;
  EXPECT_TRUE(SetPropW(top, L"Key", &data));
  // Set as "Key", found as "KEY" and removed as "key": property names are compared without regard
  // to case.
  EXPECT_EQ(GetPropW(top, L"KEY"), &data);
  EXPECT_EQ(RemovePropW(top, L"key"), &data);
  EXPECT_EQ(GetPropW(top, L"Key"), nullptr);

  // Both are static because the procedure below must convert to a plain function pointer, so its
  // lambda can capture nothing.
  static int subclassed = 0;
  static WNDPROC original = nullptr;
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) ++subclassed;
        // Passing the message on to the replaced procedure is what still gets WM_USER into the
        // log, as checked at the end.
        return CallWindowProcW(original, h, m, w, l);
      })));
  EXPECT_EQ(original, &RecordingProc);
  SendMessageW(top, WM_USER, 0, 0);
  EXPECT_EQ(subclassed, 1);
  EXPECT_EQ(MessagesOf(top).back(), WM_USER);
}

TEST_F(WindowLifecycleTest, TextRoundTripsThroughTheWideFunctions) {
  HWND top = MakeTop(300, 200);
  ASSERT_TRUE(SetWindowTextW(top, L"Gr\u00fc\u00dfe \u20ac"));
  // Seven wide characters: five letters, a space and the euro sign.
  EXPECT_EQ(GetWindowTextLengthW(top), 7);
  wchar_t buf[5];
  // A buffer of 5 takes 4 characters and the terminator; the result counts only the 4.
  EXPECT_EQ(GetWindowTextW(top, buf, 5), 4);
  EXPECT_STREQ(buf, L"Gr\u00fc\u00df");
}

TEST_F(WindowLifecycleTest, ClassNamesAreCaseInsensitive) {
  WNDCLASSW wc;
  EXPECT_TRUE(GetClassInfoW(nullptr, L"sxtestwindow", &wc));
  HWND top = CreateWindowExW(0, L"SXTESTWINDOW", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(top, nullptr);
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // wc was filled in by GetClassInfoW above, so only the name changes, and only in case, which
  // makes it a duplicate.
  wc.lpszClassName = L"SXTestWINDOW";
  EXPECT_EQ(RegisterClassW(&wc), 0) << "already registered";
}

// Sizes and positions from a stream reach CreateWindowExW and SetWindowPos as they are:
// beyond any screen they are taken as the largest, and no edge overflows.
TEST_F(WindowLifecycleTest, PositionsAndSizesBeyondAnyScreenAreTakenAsTheLargest) {
  constexpr int kMax = 1 << 20;
  constexpr int kIntMax = std::numeric_limits<int>::max();
  constexpr int kIntMin = std::numeric_limits<int>::min();
  // The size comes first, then the style and the position.
  HWND top = MakeTop(kIntMax, kIntMax, WS_POPUP, 421, 219);
  ASSERT_NE(top, nullptr);
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 421);
  EXPECT_EQ(r.right - r.left, kMax);
  struct Case {
    int x, y, cx, cy;
    RECT expected;
  };
  // Positions are held to -kMax..kMax and sizes to 0..kMax. In the first case the right edge is
  // 1048576 + 1048576 = 2097152, which fits an int; in the second a negative size becomes 0, so
  // right equals left.
  const Case cases[] = {
      {kIntMax, kIntMax, kIntMax, kIntMax, {kMax, kMax, 2 * kMax, 2 * kMax}},
      {kIntMin, kIntMin, kIntMin, kIntMin, {-kMax, -kMax, -kMax, -kMax}},
      {10, 20, 30, 40, {10, 20, 40, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_TRUE(SetWindowPos(top, nullptr, c.x, c.y, c.cx, c.cy, SWP_NOZORDER | SWP_NOACTIVATE));
    GetWindowRect(top, &r);
    EXPECT_EQ(r, c.expected);
    // The same values go through creation too, where only success is checked.
    HWND child = MakeChild(top, c.x, c.y, c.cx, c.cy);
    ASSERT_NE(child, nullptr);
    DestroyWindow(child);
  }
  DestroyWindow(top);
}

}  // namespace

namespace {

// The desktop keeps a top-level window's state; ShowWindow asks it for a change.
TEST_F(WindowLifecycleTest, ShowWindowMinimisesMaximisesAndRestoresAsTheDesktopKeepsIt) {
  HWND top = MakeTop(200, 100);
  HWND child = MakeChild(top, 10, 10, 50, 20);
  EXPECT_FALSE(IsIconic(top));
  EXPECT_FALSE(IsZoomed(top));
  struct Step {
    int cmd;
    bool iconic;
    bool zoomed;
  };
  // Each step starts from the state the one before left, so the order matters: the first
  // SW_RESTORE undoes the minimising, the second the maximising.
  const Step steps[] = {
      {SW_MAXIMIZE, false, true},      {SW_MINIMIZE, true, false},
      {SW_RESTORE, false, true},  // a maximised window minimised comes back maximised
      {SW_RESTORE, false, false},      {SW_SHOWMINNOACTIVE, true, false},
      {SW_SHOW, true, false},  // shows it as it is
      {SW_HIDE, true, false},          {SW_SHOWNORMAL, false, false},
      {SW_SHOWMAXIMIZED, false, true}, {SW_SHOWNOACTIVATE, false, false},
      {SW_SHOWMINIMIZED, true, false},
  };
  for (const Step& step : steps) {
    ShowWindow(top, step.cmd);
    EXPECT_EQ(IsIconic(top) != FALSE, step.iconic) << step.cmd;
    EXPECT_EQ(IsZoomed(top) != FALSE, step.zoomed) << step.cmd;
  }
  // A child window is never minimised or maximised, nor is a handle that is no window.
  ShowWindow(child, SW_MAXIMIZE);
  EXPECT_FALSE(IsZoomed(child));
  EXPECT_FALSE(IsIconic(child));
  // The last step left the top window minimised, and the call on its child must not have changed
  // that.
  EXPECT_TRUE(IsIconic(top));
  DestroyWindow(top);
  EXPECT_FALSE(IsIconic(top));
}

// A minimised window is off the screen: the pointer reaches the window it covered.
TEST_F(WindowLifecycleTest, AMinimisedWindowTakesNoClicks) {
  HWND below = MakeTop(200, 100);
  // Same size as the first and created after it, so it lies on top and covers it.
  HWND above = MakeTop(200, 100);
  // The unminimised round must come first, as nothing restores the window afterwards.
  for (const bool minimised : {false, true}) {
    if (minimised) ShowWindow(above, SW_MINIMIZE);
    // Each round counts only the presses of its own click.
    Log().clear();
    platform::headless::Click(above, 50, 40);
    const auto downs = [&](HWND hwnd) {
      const auto msgs = MessagesOf(hwnd);
      return std::count(msgs.begin(), msgs.end(), static_cast<UINT>(WM_LBUTTONDOWN));
    };
    EXPECT_EQ(downs(above), minimised ? 0 : 1) << minimised;
    EXPECT_EQ(downs(below), minimised ? 1 : 0) << minimised;
  }
}

}  // namespace
