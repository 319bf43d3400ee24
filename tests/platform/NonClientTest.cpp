/*
 * Checks how much of a window is left to its client area once borders, scroll bars and the
 * desktop's frame are taken off, and what a hit test answers in those parts. One table of styles
 * serves both windows created with the bits and windows that get them later. The expected numbers
 * rest on bars 17 pixels thick, a client edge of 2 pixels a side and a border of 1 pixel a side.
 */
#include <gtest/gtest.h>

#include "tests/platform/TestWindow.h"

using namespace sxtest;

namespace {

class NonClientTest : public WindowTest {
 protected:
  void SetUp() override {
    Fresh();
    top_ = MakeTop(400, 300);
  }
  HWND top_ = nullptr;
};

struct StyleCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  RECT client;  // for a 100 x 80 window
};

// The parts add up: with edge and both bars the width is 100 - 4 - 17 = 79 and the height 80 - 4 -
// 17 = 59.
const StyleCase kStyleCases[] = {
    {"none", 0, 0, {0, 0, 100, 80}},
    {"hscroll", WS_HSCROLL, 0, {0, 0, 100, 63}},
    {"vscroll", WS_VSCROLL, 0, {0, 0, 83, 80}},
    {"both", WS_HSCROLL | WS_VSCROLL, 0, {0, 0, 83, 63}},
    {"edge", 0, WS_EX_CLIENTEDGE, {0, 0, 96, 76}},
    {"edge+hscroll", WS_HSCROLL, WS_EX_CLIENTEDGE, {0, 0, 96, 59}},
    {"edge+vscroll", WS_VSCROLL, WS_EX_CLIENTEDGE, {0, 0, 79, 76}},
    {"edge+both", WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, {0, 0, 79, 59}},
    {"border", WS_BORDER, 0, {0, 0, 98, 78}},
    {"border+both", WS_BORDER | WS_HSCROLL | WS_VSCROLL, 0, {0, 0, 81, 61}},
};

TEST_F(NonClientTest, ClientRectFollowsTheStyleBits) {
  for (const StyleCase& c : kStyleCases) {
    HWND w = MakeChild(top_, 10, 10, 100, 80, c.style, c.exStyle);
    EXPECT_EQ(ClientOf(w), c.client) << c.name;
    DestroyWindow(w);
  }
}

TEST_F(NonClientTest, StyleChangeTakesEffectOnlyWithTheNextFrameComputation) {
  for (const StyleCase& c : kStyleCases) {
    HWND w = MakeChild(top_, 10, 10, 100, 80, 0, c.exStyle);
    // This only stores the bits. The client area stays as it was computed at creation, with the
    // edge but without bars or border.
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | static_cast<LONG>(c.style));
    const RECT before = ClientOf(w);
    EXPECT_EQ(before.right - before.left, c.exStyle ? 96 : 100) << c.name << ": no recomputation yet";
    // Nothing moves or changes size, so SWP_FRAMECHANGED alone brings about the new computation.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_EQ(ClientOf(w), c.client) << c.name;
    // and back
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) & ~static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
    // A change of size recomputes the frame too. The detour over 81 is needed because a move to
    // the present size would change nothing.
    MoveWindow(w, 10, 10, 100, 81, TRUE);
    MoveWindow(w, 10, 10, 100, 80, TRUE);
    // Only the scroll bits were removed, so a window with WS_BORDER keeps its border and ends at
    // 98.
    EXPECT_EQ(ClientOf(w).right, c.exStyle ? 96 : (c.style & WS_BORDER ? 98 : 100)) << c.name;
    DestroyWindow(w);
  }
}

TEST_F(NonClientTest, ResizeRecomputesWithParamsAndSendsSize) {
  HWND w = MakeChild(top_, 10, 10, 100, 80, WS_VSCROLL);
  Log().clear();
  RECT oldRect{};
  CurrentHandler() = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    // With wParam set, rgrc[1] holds the window's old rectangle in the parent's coordinates: (10,
    // 10) plus 100 x 80 gives (110, 90).
    if (h == w && msg == WM_NCCALCSIZE && wp) oldRect = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[1];
    return std::nullopt;
  };
  MoveWindow(w, 20, 30, 150, 90, TRUE);
  EXPECT_EQ(oldRect, (RECT{10, 10, 110, 90}));
  EXPECT_EQ(ClientOf(w), (RECT{0, 0, 133, 90}));
  bool sized = false;
  bool moved = false;
  for (const Logged& l : Log()) {
    // Assigned, not accumulated: the last WM_SIZE decides. The width is 150 - 17 = 133.
    if (l.hwnd == w && l.msg == WM_SIZE) sized = l.lParam == MAKELPARAM(133, 90);
    if (l.hwnd == w && l.msg == WM_MOVE) moved = l.lParam == MAKELPARAM(20, 30);
  }
  EXPECT_TRUE(sized);
  EXPECT_TRUE(moved);
}

TEST_F(NonClientTest, TopLevelClientExcludesTheDesktopFrame) {
  platform::headless::Options options;
  options.frame = platform::FrameExtents{4, 30, 4, 4};
  // The frame comes from the options, so the platform is set up anew and a new window made.
  Fresh(options);
  HWND top = MakeTop(300, 200);
  // 300 - 4 - 4 = 292 and 200 - 30 - 4 = 166. The client's origin is the window's corner, (100,
  // 100), plus the left and top extents.
  EXPECT_EQ(ClientOf(top), (RECT{0, 0, 292, 166}));
  POINT p{0, 0};
  ClientToScreen(top, &p);
  EXPECT_EQ(p, (POINT{104, 130}));
}

TEST_F(NonClientTest, HitTestFindsBarsBorderAndClient) {
  HWND w = MakeChild(top_, 10, 10, 100, 80, WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE);
  // Probes count from the window's corner. The client spans x 2 to 80 and y 2 to 60, the vertical
  // bar x 81 to 97, the horizontal one y 61 to 77. (90, 70) is the corner where the bars meet and
  // counts as border.
  struct Probe {
    int x, y;
    LRESULT hit;
  } probes[] = {{50, 40, HTCLIENT}, {90, 40, HTVSCROLL}, {50, 70, HTHSCROLL}, {0, 40, HTBORDER},
                {90, 70, HTBORDER}, {99, 79, HTBORDER},  {100, 40, HTNOWHERE}};
  for (const Probe& p : probes) {
    POINT s{p.x, p.y};
    MapWindowPoints(top_, nullptr, &s, 1);
    // Adds the child's place in its parent. Mapping from the child itself would start at its
    // client area, inside the edge.
    s.x += 10;
    s.y += 10;
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(s.x), static_cast<WORD>(s.y))), p.hit)
        << p.x << "," << p.y;
  }
}

}  // namespace
