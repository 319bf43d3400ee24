/*
 * Builds a tree of four windows and compares its text dump, one line per window and indented by
 * depth, then checks that a new Use() leaves no windows.
 */
#include <gtest/gtest.h>

#include "tests/platform/TestWindow.h"

using namespace sxtest;

namespace {

class WindowTreeDumpTest : public WindowTest {};

TEST_F(WindowTreeDumpTest, ListsClassTextRectsAndStyles) {
  HWND top = MakeTop(300, 200, WS_OVERLAPPED | WS_VISIBLE, 10, 20);
  HWND panel = MakeChild(top, 0, 0, 300, 40, 0, 0, L"strip");
  MakeChild(panel, 5, 5, 75, 25, WS_TABSTOP, 0, L"OK");
  MakeChild(top, 0, 40, 300, 160, WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, L"");
  // In the last line the client edge and the scroll bars take 21 pixels each way: 300 becomes 279
  // and 160 becomes 139.
  const std::string expected =
      "SxTestWindow \"top\" (10,20)-(310,220) client 300x200 WS_VISIBLE\n"
      "  SxTestWindow \"strip\" (0,0)-(300,40) client 300x40 WS_CHILD|WS_VISIBLE\n"
      "    SxTestWindow \"OK\" (5,5)-(80,30) client 75x25 WS_CHILD|WS_VISIBLE|WS_TABSTOP\n"
      "  SxTestWindow \"\" (0,40)-(300,200) client 279x139 WS_CHILD|WS_VISIBLE|WS_VSCROLL|WS_HSCROLL ex 0x00000200\n";
  EXPECT_EQ(platform::headless::DumpWindowTree(), expected);
  // Dumped on its own, the panel starts at the margin, without the indent it has above.
  EXPECT_EQ(platform::headless::DumpWindowTree(panel).substr(0, 14), "SxTestWindow \"");
  EXPECT_EQ(platform::headless::LiveWindowCount(), 4);
  platform::headless::Use();
  EXPECT_EQ(platform::headless::LiveWindowCount(), 0);
  EXPECT_EQ(platform::headless::DumpWindowTree(), "");
}

}  // namespace
