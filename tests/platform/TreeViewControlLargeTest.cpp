/*
 * Checks that a tree view over a million items does work in proportion to the rows on screen, not
 * to the size of the tree. The model computes handles, neighbours and row counts by arithmetic and
 * counts the queries it answers. The tests send messages or input to the tree, check where it ends
 * up, and finish a step with ExpectCheap, which compares the counters with a budget and clears
 * them for the next step. A step's budget therefore also has to cover the queries that its own
 * checks cause.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/platform/TreeViewTestModel.h"

namespace {

using treetest::TreeHost;

// 1000 roots with 999 children each, all expanded, made up from numbers: item ids are
// root r -> r * 1000 + 1 and its child c -> r * 1000 + 2 + c.  Every call is counted.
class MillionModel final : public ITreeViewModel {
 public:
  static constexpr int kRoots = 1000;
  static constexpr int kChildren = 999;
  static constexpr int kItems = kRoots * (kChildren + 1);

  // Ids start at 1 so that root 0 does not become the null handle, which as a parent means the top
  // level.
  static HTREEITEM Root(int r) { return Item(static_cast<std::intptr_t>(r) * 1000 + 1); }
  static HTREEITEM Child(int r, int c) { return Item(static_cast<std::intptr_t>(r) * 1000 + 2 + c); }

  HTREEITEM GetFirstChild(HTREEITEM parent) const override {
    ++calls;
    if (!parent) return Root(0);
    return IsRoot(parent) ? Child(RootOf(parent), 0) : nullptr;
  }
  HTREEITEM GetLastChild(HTREEITEM parent) const override {
    ++calls;
    if (!parent) return Root(kRoots - 1);
    return IsRoot(parent) ? Child(RootOf(parent), kChildren - 1) : nullptr;
  }
  HTREEITEM GetNextSibling(HTREEITEM item) const override {
    ++calls;
    if (IsRoot(item)) return RootOf(item) + 1 < kRoots ? Root(RootOf(item) + 1) : nullptr;
    return ChildIndex(item) + 1 < kChildren ? Child(RootOf(item), ChildIndex(item) + 1) : nullptr;
  }
  HTREEITEM GetPrevSibling(HTREEITEM item) const override {
    ++calls;
    if (IsRoot(item)) return RootOf(item) > 0 ? Root(RootOf(item) - 1) : nullptr;
    return ChildIndex(item) > 0 ? Child(RootOf(item), ChildIndex(item) - 1) : nullptr;
  }
  HTREEITEM GetParent(HTREEITEM item) const override {
    ++calls;
    return IsRoot(item) ? nullptr : Root(RootOf(item));
  }
  int GetVisibleRowCount(HTREEITEM item) const override {
    ++calls;
    // An expanded root fills 1000 rows and a collapsed one a single row, so no walk is needed:
    // with one root collapsed the sum is 999 * 1000 + 1 = 999001.
    if (!item) return expandedRoots_ * (kChildren + 1) + (kRoots - expandedRoots_);
    if (!IsRoot(item)) return 1;
    return expanded_[static_cast<size_t>(RootOf(item))] ? kChildren + 1 : 1;
  }
  int GetItemCount() const override { return kItems; }
  std::string_view GetText(HTREEITEM item) const override {
    ++calls;
    ++textCalls;
    // A text is made on its first request and kept, because the returned string_view points into
    // the map. Map nodes do not move when others are added, so earlier views stay valid.
    auto [it, added] = texts_.try_emplace(Id(item));
    if (added) {
      it->second = IsRoot(item) ? "Root " + std::to_string(RootOf(item))
                                : "Child " + std::to_string(RootOf(item)) + "." + std::to_string(ChildIndex(item));
    }
    return it->second;
  }
  bool IsExpanded(HTREEITEM item) const override {
    ++calls;
    return IsRoot(item) && expanded_[static_cast<size_t>(RootOf(item))];
  }
  bool IsEnabled(HTREEITEM) const override { return true; }
  void SetExpanded(HTREEITEM item, bool expanded) override {
    if (!IsRoot(item)) return;
    auto slot = expanded_.begin() + RootOf(item);
    // expandedRoots_ must equal the number of true entries, so setting a state again returns
    // before the counter is touched.
    if (*slot == expanded) return;
    *slot = expanded;
    expandedRoots_ += expanded ? 1 : -1;
  }

  void ResetCounts() { calls = textCalls = 0; }

  mutable long calls = 0;
  mutable long textCalls = 0;

 private:
  static HTREEITEM Item(std::intptr_t id) { return reinterpret_cast<HTREEITEM>(id); }
  static std::intptr_t Id(HTREEITEM item) { return reinterpret_cast<std::intptr_t>(item); }
  // The null handle gives -1 here and so does not count as a root; methods that give null a
  // meaning have to test for it first.
  static bool IsRoot(HTREEITEM item) { return (Id(item) - 1) % 1000 == 0; }
  static int RootOf(HTREEITEM item) { return static_cast<int>((Id(item) - 1) / 1000); }
  // Child(500, 400) has id 500402: 500401 / 1000 gives root 500, and 500401 % 1000 - 1 gives child
  // 400.
  static int ChildIndex(HTREEITEM item) { return static_cast<int>((Id(item) - 1) % 1000) - 1; }

  std::vector<bool> expanded_ = std::vector<bool>(kRoots, true);
  int expandedRoots_ = kRoots;
  mutable std::map<std::intptr_t, std::string> texts_;
};

// Far below one call per item: every step may cost the rows on screen plus the siblings
// along one path, never the whole tree.
constexpr long kCallBudget = 20000;

class TreeViewLargeTest : public ::testing::Test {
 protected:
  TreeViewLargeTest() : host_(200, 300) {}

  int RowsOnScreen() const {
    RECT client;
    GetClientRect(host_.tree, &client);
    // The extra row allows for one cut off at the bottom: 290 pixels of 18-pixel rows hold 16 full
    // rows and part of a 17th.
    return client.bottom / host_.ItemHeight() + 1;
  }
  // `operations`: how many times the step may bring new rows on screen.
  void ExpectCheap(const char* step, int operations = 1) {
    SCOPED_TRACE(step);
    EXPECT_LT(model_.calls, kCallBudget * operations);
    EXPECT_LE(model_.textCalls, operations * RowsOnScreen());
    model_.ResetCounts();
  }

  // Declared before host_ and so destroyed after it, which keeps the model alive as long as the
  // host.
  MillionModel model_;
  TreeHost host_;
};

TEST_F(TreeViewLargeTest, CreatingPaintingAndScrollingCostTheScreenNotTheTree) {
  host_.Attach(&model_);
  InvalidateRect(host_.tree, nullptr, FALSE);
  platform::headless::Pump();
  EXPECT_EQ(SendMessageW(host_.tree, TVM_GETCOUNT, 0, 0), MillionModel::kItems);
  EXPECT_EQ(host_.Scroll(SB_VERT).nMax, MillionModel::kItems - 1);
  ExpectCheap("create and paint");

  SendMessageW(host_.tree, WM_VSCROLL, SB_BOTTOM, 0);
  platform::headless::Pump();
  EXPECT_EQ(host_.Scroll(SB_VERT).nPos, MillionModel::kItems - static_cast<int>(host_.Scroll(SB_VERT).nPage));
  ExpectCheap("scroll to the bottom");

  SendMessageW(host_.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(MillionModel::Child(500, 400)));
  platform::headless::Pump();
  EXPECT_EQ(host_.FirstVisible(), MillionModel::Child(500, 400));
  // Rows count from 0: 500 full roots take 500 * 1000 rows, then come root 500 itself and its
  // children 0 to 399.
  EXPECT_EQ(host_.Scroll(SB_VERT).nPos, 500 * 1000 + 401);
  ExpectCheap("jump to the middle");

  host_.Wheel(20, 20, -1);
  host_.Wheel(20, 20, 2);
  SendMessageW(host_.tree, WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageW(host_.tree, WM_VSCROLL, SB_LINEUP, 0);
  platform::headless::Pump();
  // Four scrolls, so up to four screens of texts and fewer than 80000 calls are allowed.
  ExpectCheap("wheel, page and line", 4);

  host_.Focus();
  host_.Select(MillionModel::Child(700, 3));
  host_.Key(VK_END);
  EXPECT_EQ(host_.Selected(), MillionModel::Child(999, 998));
  host_.Key(VK_HOME);
  EXPECT_EQ(host_.Selected(), MillionModel::Root(0));
  host_.Key(VK_NEXT);
  host_.Key(VK_DOWN);
  ExpectCheap("keyboard", 5);

  SendMessageW(host_.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(MillionModel::Root(0)));
  platform::headless::Pump();
  EXPECT_EQ(host_.Scroll(SB_VERT).nMax, MillionModel::kItems - 1 - MillionModel::kChildren);
  ExpectCheap("collapse");
}

TEST_F(TreeViewLargeTest, RecreatingTheWindowCostsNothingPerItem) {
  host_.Attach(&model_);
  host_.Select(MillionModel::Child(321, 123));
  const HTREEITEM top = host_.FirstVisible();
  model_.ResetCounts();

  DestroyWindow(host_.tree);
  host_.CreateTree(200, 300, TreeHost::kDefaultStyle | WS_VSCROLL | WS_HSCROLL);
  host_.Attach(&model_);
  // The selection is restored first because selecting an item may scroll to it; setting the saved
  // top row last gives it the final word on the position.
  SendMessageW(host_.tree, TVM_SELECTITEM, TVGN_CARET | TVSI_NOTIFY_NONE,
               reinterpret_cast<LPARAM>(MillionModel::Child(321, 123)));
  SendMessageW(host_.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(top));
  platform::headless::Pump();
  EXPECT_EQ(host_.Selected(), MillionModel::Child(321, 123));
  EXPECT_EQ(host_.FirstVisible(), top);
  ExpectCheap("re-create", 3);
}

}  // namespace
