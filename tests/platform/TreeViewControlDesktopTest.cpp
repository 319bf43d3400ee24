// The tree control where a person meets it every day: keys that scroll and keys that
// select, the hot row when the pointer goes onto the scroll bars, and the label edit
// growing with its text.

#include <gtest/gtest.h>

#include <string>

#include "platform/Testing.h"
#include "tests/platform/TreeViewTestModel.h"

namespace {

using treetest::TestTreeModel;
using treetest::TreeHost;

// Forty rows, the fifth holding three children; more than the client area shows.
class TreeViewDesktopTest : public ::testing::Test {
 protected:
  // The rows go into the model before Attach, so the tree needs no change message for them. The
  // children hang under items_[4], which puts them on the rows straight after "Item 4".
  void SetUp() override {
    for (int i = 0; i < 40; ++i) items_.push_back(model_.Add(nullptr, "Item " + std::to_string(i)));
    for (int i = 0; i < 3; ++i) children_.push_back(model_.Add(items_[4], "Child " + std::to_string(i)));
    host_.Attach(&model_);
    host_.Focus();
  }
  // The manifest override is static, not part of the fixture, so a test that switches theming on
  // would pass it to the next one. TearDown also runs after a failed ASSERT has left the test body
  // early.
  void TearDown() override { platform::testing::Theme::SetManifestOverride(std::nullopt); }

  int Top() const {
    SCROLLINFO info;
    info.fMask = SIF_POS;
    GetScrollInfo(host_.tree, SB_VERT, &info);
    return info.nPos;
  }

  TestTreeModel model_;
  TreeHost host_;
  std::vector<HTREEITEM> items_, children_;
};

TEST_F(TreeViewDesktopTest, BackspaceSelectsTheParent) {
  host_.Select(children_[2]);
  host_.Key(VK_BACK);
  EXPECT_EQ(host_.Selected(), items_[4]);
  host_.Key(VK_BACK);
  EXPECT_EQ(host_.Selected(), items_[4]) << "a root has no parent";
}

TEST_F(TreeViewDesktopTest, CtrlWithTheMovingKeysScrollsAndLeavesTheSelection) {
  // Each start leaves the key room to move: Ctrl+End begins at 0, Ctrl+Home and Ctrl+PgUp at 20. A
  // key already at its limit could not change the position.
  const struct {
    const char* name;
    UINT vk;
    int fromTop;
    bool down;  // the view goes down (else up)
  } cases[] = {
      {"Ctrl+Down", VK_DOWN, 10, true},   {"Ctrl+Up", VK_UP, 10, false}, {"Ctrl+PgDn", VK_NEXT, 10, true},
      {"Ctrl+PgUp", VK_PRIOR, 20, false}, {"Ctrl+End", VK_END, 0, true}, {"Ctrl+Home", VK_HOME, 20, false},
  };
  for (const auto& c : cases) {
    // The selection is made first, because selecting may itself scroll; SB_TOP and the single
    // steps then fix the start. For Ctrl+PgUp, 20 steps from the top must read 20, and the key
    // must then leave less than 20.
    host_.Select(items_[15]);
    SendMessageW(host_.tree, WM_VSCROLL, SB_TOP, 0);
    for (int i = 0; i < c.fromTop; ++i) SendMessageW(host_.tree, WM_VSCROLL, SB_LINEDOWN, 0);
    platform::headless::Pump();
    ASSERT_EQ(Top(), c.fromTop) << c.name;
    host_.Key(c.vk, MK_CONTROL);
    EXPECT_EQ(host_.Selected(), items_[15]) << c.name;
    if (c.down) {
      EXPECT_GT(Top(), c.fromTop) << c.name;
    } else {
      EXPECT_LT(Top(), c.fromTop) << c.name;
    }
  }
  host_.Select(items_[15]);
  host_.Key(VK_DOWN);
  EXPECT_EQ(host_.Selected(), items_[16]) << "without Ctrl the keys still select";
}

TEST_F(TreeViewDesktopTest, TheHotRowIsClearedWhenThePointerGoesOntoTheScrollBar) {
  platform::testing::Theme::SetManifestOverride(true);
  ASSERT_TRUE(IsAppThemed());
  SetWindowTheme(host_.tree, L"explorer", nullptr);
  const RECT label = host_.ItemRect(items_[2]);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  host_.MouseMove(label.left + 3, label.top + 3);
  // The row must be seen hot first, or the later comparison with the window colour would pass
  // without any hover at all.
  ASSERT_NE(host_.Pixel(label.left + 1, label.top + 1), window) << "hot";
  RECT client;
  GetClientRect(host_.tree, &client);
  // The vertical bar lies right of the client area, level with the row.
  host_.MouseMove(client.right + GetSystemMetrics(SM_CXVSCROLL) / 2, label.top + 3);
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), window);
  platform::headless::Advance(2000);
  EXPECT_FALSE(IsWindowVisible(host_.Tooltip())) << "no tip for the row the pointer left";
}

TEST_F(TreeViewDesktopTest, TheLabelEditWidensAsItIsTypedIntoUpToTheClientEdge) {
  host_.Select(items_[1]);
  host_.Key(VK_F2);
  const HWND edit = host_.Edit();
  ASSERT_NE(edit, nullptr);
  auto width = [&] {
    RECT r;
    GetWindowRect(edit, &r);
    return static_cast<int>(r.right - r.left);
  };
  // Maps the screen rectangle into the tree's client coordinates, as two points, so that it can be
  // compared with client.right.
  auto right = [&] {
    RECT r;
    GetWindowRect(edit, &r);
    MapWindowPoints(nullptr, host_.tree, reinterpret_cast<POINT*>(&r), 2);
    return static_cast<int>(r.right);
  };
  const int opened = width();
  host_.Type("Item 1 with");
  const int grown = width();
  EXPECT_GT(grown, opened);
  host_.Type(" a much longer label than fits");
  RECT client;
  GetClientRect(host_.tree, &client);
  EXPECT_EQ(right(), client.right) << "stops at the client edge";
  // Thirty backspaces remove exactly the 30 characters typed last, leaving "Item 1 with" again,
  // yet the edit keeps the width it had reached.
  for (int i = 0; i < 30; ++i) host_.Key(VK_BACK);
  EXPECT_EQ(right(), client.right) << "and does not narrow again";
}

}  // namespace
