/*
 * Drives a tree view control through window messages and simulated input, and checks the
 * rectangles, scroll positions, selection and notifications it reports back. A model is filled
 * with labelled items and attached to a TreeHost, whose parent window logs what the control sends.
 * Most checks then follow one path: act through the host, pump the message queue so that pending
 * layout runs, and read the state back with a query message. Tests that change an attached model
 * send TVM_MODELCHANGED themselves, before a removal but after an insertion or a text change.
 * Fixture tests share one small sample tree, while the scrolling and wheel tests build longer or
 * wider ones to overflow a small window.
 */
#include <gtest/gtest.h>

#include "tests/platform/TreeViewTestModel.h"

namespace {

using treetest::TestTreeModel;
using treetest::TreeHost;

// A (expanded): A1, A2 (collapsed): A2a;  B (expanded): B1;  C
struct SampleTree {
  TestTreeModel model;
  // Handles are addresses of nodes inside the model, so they stay usable until that item or an
  // ancestor is removed.
  HTREEITEM a, a1, a2, a2a, b, b1, c;
  SampleTree() {
    a = model.Add(nullptr, "Alpha");
    a1 = model.Add(a, "Alpha one");
    // Being collapsed, this item hides "Deep": the tree holds seven items but shows six rows,
    // numbered 0 to 5. Many expected values below rest on that difference.
    a2 = model.Add(a, "Alpha two", false);
    a2a = model.Add(a2, "Deep");
    b = model.Add(nullptr, "Beta");
    b1 = model.Add(b, "Beta one");
    c = model.Add(nullptr, "Gamma");
  }
};

// Gives each test a fresh sample tree in a default-sized host, large enough to show all six rows
// without vertical scrolling.
class TreeViewControlTest : public ::testing::Test {
 protected:
  // The tree is complete before it is attached, so no TVM_MODELCHANGED is needed for its items.
  void SetUp() override { host_.Attach(&tree_.model); }

  // Gives the vertical middle of a row in tree client coordinates, provided the view is at the
  // top. With a height of 16, row 3 gives 3 * 16 + 8 = 56.
  int RowY(int row) const { return row * host_.ItemHeight() + host_.ItemHeight() / 2; }

  // Declared before the host so that it is destroyed after it: the control's window is gone before
  // the nodes it points to are freed.
  SampleTree tree_;
  TreeHost host_;
};

// The level counts from 1 because the default style has TVS_LINESATROOT, which gives root items a
// button column too. With the default indent of 19, "Alpha" starts at 19 and "Alpha one" at 38.
TEST_F(TreeViewControlTest, RowsStackByItemHeightAndIndentByDepth) {
  const int h = host_.ItemHeight();
  EXPECT_GE(h, 16);
  EXPECT_LE(h, 20);
  const struct {
    HTREEITEM item;
    int row;
    int level;
  } cases[] = {{tree_.a, 0, 1}, {tree_.a1, 1, 2}, {tree_.a2, 2, 2}, {tree_.b, 3, 1}, {tree_.b1, 4, 2}, {tree_.c, 5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(tree_.model.TextOf(c.item));
    const RECT label = host_.ItemRect(c.item);
    EXPECT_EQ(label.top, c.row * h);
    EXPECT_EQ(label.bottom, (c.row + 1) * h);
    EXPECT_EQ(label.left, c.level * 19);
    EXPECT_GT(label.right, label.left + 10);
    // Asking for the whole row instead of the label moves the left edge to 0, but must leave the
    // vertical position alone.
    const RECT row = host_.ItemRect(c.item, false);
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.top, label.top);
  }
  // The control refuses the request for a hidden item, and ItemRect turns that refusal into a
  // rectangle of -1s.
  EXPECT_EQ(host_.ItemRect(tree_.a2a).left, -1) << "a child of a collapsed item has no rectangle";
}

TEST_F(TreeViewControlTest, IndentAndItemHeightCanBeSet) {
  SendMessageW(host_.tree, TVM_SETINDENT, 30, 0);
  EXPECT_EQ(SendMessageW(host_.tree, TVM_GETINDENT, 0, 0), 30);
  // "Alpha one" is at level 2, so its label starts at 2 * 30.
  EXPECT_EQ(host_.ItemRect(tree_.a1).left, 60);
  SendMessageW(host_.tree, TVM_SETINDENT, 1, 0);
  EXPECT_GE(SendMessageW(host_.tree, TVM_GETINDENT, 0, 0), 10) << "indent keeps room for the buttons";
  SendMessageW(host_.tree, TVM_SETITEMHEIGHT, 24, 0);
  EXPECT_EQ(host_.ItemHeight(), 24);
  // "Beta" is row 3, so a new height has to move it at once to 72.
  EXPECT_EQ(host_.ItemRect(tree_.b).top, 3 * 24);
}

// The indent a caller asks for, as the signed number it means, against the one taken: at
// least the buttons' room, at most what an X coordinate holds.  Each is laid out, scrolled
// to its far right and painted.
TEST_F(TreeViewControlTest, AnyIndentIsHeldToWhatAScreenCarries) {
  // Cases sit on both sides of the upper limit, 32767 and 32768, and include zero, negative values
  // and the extremes of 32 and 64 bits. A value between the limits, such as 40, comes back
  // unchanged.
  const struct {
    long long asked;
    int taken;
  } cases[] = {
      {2147483647, 32767},           {32768, 32767}, {32767, 32767}, {40, 40}, {0, 12}, {-1, 12}, {-2147483648LL, 12},
      {9223372036854775807LL, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // WPARAM is unsigned, so -1 travels as a huge number. The expected result of 12 shows that it
    // has to be read back as signed; taken as unsigned it would end at 32767 instead.
    SendMessageW(host_.tree, TVM_SETINDENT, static_cast<WPARAM>(c.asked), 0);
    platform::headless::Pump();
    EXPECT_EQ(SendMessageW(host_.tree, TVM_GETINDENT, 0, 0), c.taken);
    const RECT label = host_.ItemRect(tree_.a1);
    // At the largest indent this is 65534, which no longer fits a signed 16-bit coordinate.
    EXPECT_EQ(label.left, 2 * c.taken);
    EXPECT_GT(label.right, label.left);
    const SCROLLINFO range = host_.Scroll(SB_HORZ);
    // nMax is the last position inside the range, so a label ending at right covers pixels up to
    // right - 1.
    EXPECT_GE(range.nMax, label.right - 1) << "the range reaches the widest row";
    SendMessageW(host_.tree, WM_HSCROLL, SB_RIGHT, 0);
    platform::headless::Pump();
    // The furthest position leaves the last page full: a range of 0 to 99 with a page of 40 stops
    // at 60. If the page covers the whole range, the position stays 0.
    EXPECT_EQ(host_.Scroll(SB_HORZ).nPos, std::max(0, range.nMax + 1 - static_cast<int>(range.nPage)));
    EXPECT_EQ(host_.ItemRect(tree_.a1).left, 2 * c.taken - host_.Scroll(SB_HORZ).nPos);
    // Scrolls back so that the next case measures its label from an unscrolled view.
    SendMessageW(host_.tree, WM_HSCROLL, SB_LEFT, 0);
  }
}

// Clearing the style removes the root button column, so labels move left by one indent: roots from
// 19 to 0, their children from 38 to 19.
TEST_F(TreeViewControlTest, WithoutLinesAtRootTopLevelLabelsStartAtTheLeftEdge) {
  SetWindowLongW(host_.tree, GWL_STYLE, GetWindowLongW(host_.tree, GWL_STYLE) & ~static_cast<LONG>(TVS_LINESATROOT));
  // No STYLESTRUCT goes along, as lParam is 0, so the control has to take the new style from the
  // window itself.
  SendMessageW(host_.tree, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
  EXPECT_EQ(host_.ItemRect(tree_.a).left, 0);
  EXPECT_EQ(host_.ItemRect(tree_.a1).left, 19);
}

// Parent, child and sibling steps follow the model's structure, even from a hidden item. The
// visible steps follow rows instead, so "Alpha two" leads straight to "Beta", its parent's
// sibling.
TEST_F(TreeViewControlTest, NextItemWalksTheVisibleRows) {
  auto next = [&](WPARAM which, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(host_.tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(item)));
  };
  EXPECT_EQ(next(TVGN_ROOT, nullptr), tree_.a);
  EXPECT_EQ(next(TVGN_NEXT, tree_.a), tree_.b);
  EXPECT_EQ(next(TVGN_PREVIOUS, tree_.b), tree_.a);
  EXPECT_EQ(next(TVGN_CHILD, tree_.a), tree_.a1);
  EXPECT_EQ(next(TVGN_PARENT, tree_.a2a), tree_.a2);
  EXPECT_EQ(next(TVGN_NEXTVISIBLE, tree_.a2), tree_.b) << "skips the collapsed child";
  EXPECT_EQ(next(TVGN_PREVIOUSVISIBLE, tree_.b), tree_.a2);
  EXPECT_EQ(next(TVGN_NEXTVISIBLE, tree_.a2a), nullptr) << "a hidden item has no visible neighbour";
  EXPECT_EQ(next(TVGN_FIRSTVISIBLE, nullptr), tree_.a);
  EXPECT_EQ(next(TVGN_LASTVISIBLE, nullptr), tree_.c);
  // The count covers all items, including the hidden "Deep", unlike the six rows.
  EXPECT_EQ(SendMessageW(host_.tree, TVM_GETCOUNT, 0, 0), 7);
}

TEST_F(TreeViewControlTest, HitTestNamesThePartUnderThePoint) {
  const RECT label = host_.ItemRect(tree_.a);
  // The same x of 9 hits a button on "Alpha" but plain indent on "Gamma", which has no children.
  // Row 9 is past the last row yet still inside the client area (y is 152 at a height of 16), so
  // it is nowhere rather than below. The last four points lie outside the client area, one on each
  // side.
  const struct {
    POINT pt;
    UINT flags;
    HTREEITEM item;
  } cases[] = {
      {{label.left + 3, RowY(0)}, TVHT_ONITEMLABEL, tree_.a},
      {{9, RowY(0)}, TVHT_ONITEMBUTTON, tree_.a},
      {{9, RowY(5)}, TVHT_ONITEMINDENT, tree_.c},
      {{label.right + 5, RowY(0)}, TVHT_ONITEMRIGHT, tree_.a},
      {{20, RowY(9)}, TVHT_NOWHERE, nullptr},
      {{-5, 5}, TVHT_TOLEFT, nullptr},
      {{20, -5}, TVHT_ABOVE, nullptr},
      {{500, 5}, TVHT_TORIGHT, nullptr},
      {{20, 900}, TVHT_BELOW, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
    // The point is the input; flags and hItem are filled in by the control. The returned handle
    // must agree with hItem, also when both are null.
    TVHITTESTINFO info;
    info.pt = c.pt;
    const auto item =
        reinterpret_cast<HTREEITEM>(SendMessageW(host_.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(info.flags, c.flags);
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(info.hItem, c.item);
  }
}

TEST(TreeViewScrollInfoTest, ATreeThatFitsHasARangeWithinItsPage) {
  SampleTree tree;
  TreeHost host(200, 200);
  host.Attach(&tree.model);
  RECT client;
  GetClientRect(host.tree, &client);
  const SCROLLINFO vert = host.Scroll(SB_VERT);
  EXPECT_EQ(vert.nMin, 0);
  // Six rows numbered from 0 end at 5.
  EXPECT_EQ(vert.nMax, 5);
  // A page larger than the range is kept cut to the range, as the original does.
  EXPECT_EQ(static_cast<int>(vert.nPage), std::min(6, static_cast<int>(client.bottom) / host.ItemHeight()));
  EXPECT_EQ(vert.nPos, 0);
  const SCROLLINFO horz = host.Scroll(SB_HORZ);
  EXPECT_EQ(horz.nMin, 0);
  EXPECT_LE(horz.nMax + 1, static_cast<int>(client.right));
  // A second-level label starts at 2 * 19 = 38, so the right edge of the widest one must lie
  // beyond that.
  EXPECT_GT(horz.nMax, 38) << "the widest label's right edge";
}

TEST(TreeViewScrollInfoTest, ATreeThatDoesNotFitScrollsByLinesPagesAndThumb) {
  TestTreeModel model;
  TreeHost host(150, 100);
  std::vector<HTREEITEM> items;
  items.reserve(40);
  // The labels must be too wide for the 150-pixel window, as the last part of the test needs a
  // horizontal overflow.
  for (int i = 0; i < 40; ++i)
    items.push_back(model.Add(nullptr, "Item number " + std::to_string(i) + " with a long label"));
  host.Attach(&model);
  RECT client;
  GetClientRect(host.tree, &client);
  // Integer division drops a partly shown row: a client height of 85 with rows of 16 makes a page
  // of 5.
  const int page = client.bottom / host.ItemHeight();
  SCROLLINFO vert = host.Scroll(SB_VERT);
  EXPECT_EQ(vert.nMax, 39);
  EXPECT_EQ(static_cast<int>(vert.nPage), page);
  // The steps run in sequence, each starting where the last one stopped. With a page of 5 the tops
  // are 1, 6, 5, 35, 35, 30, 0 and 0; the repeated 35 and 0 show that scrolling stops at either
  // end.
  const struct {
    WPARAM code;
    int expectedTop;
  } steps[] = {
      {SB_LINEDOWN, 1},         {SB_PAGEDOWN, 1 + page},    {SB_LINEUP, page}, {SB_BOTTOM, 40 - page},
      {SB_LINEDOWN, 40 - page}, {SB_PAGEUP, 40 - 2 * page}, {SB_TOP, 0},       {SB_LINEUP, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.code);
    SendMessageW(host.tree, WM_VSCROLL, step.code, 0);
    platform::headless::Pump();
    EXPECT_EQ(host.Scroll(SB_VERT).nPos, step.expectedTop);
    EXPECT_EQ(host.FirstVisible(), items[static_cast<size_t>(step.expectedTop)]);
  }
  const SCROLLINFO horz = host.Scroll(SB_HORZ);
  // Horizontal scrolling counts pixels, so the page is the client width, while the vertical page
  // counts rows.
  EXPECT_EQ(static_cast<int>(horz.nPage), client.right);
  EXPECT_GT(horz.nMax + 1, client.right);
  SendMessageW(host.tree, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(host.Scroll(SB_HORZ).nPos, horz.nMax + 1 - client.right);
  // Item rectangles are relative to the view, so the scroll offset is taken off the unscrolled
  // left edge and the result can be negative.
  EXPECT_EQ(host.ItemRect(items[0]).left, 19 - host.Scroll(SB_HORZ).nPos);
}

TEST(TreeViewScrollInfoTest, SelectingFirstVisibleKeepsTheLastPageFull) {
  TestTreeModel model;
  TreeHost host(150, 100);
  std::vector<HTREEITEM> items;
  items.reserve(20);
  for (int i = 0; i < 20; ++i) items.push_back(model.Add(nullptr, "Item " + std::to_string(i)));
  host.Attach(&model);
  const int page = static_cast<int>(host.Scroll(SB_VERT).nPage);
  SendMessageW(host.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[5]));
  EXPECT_EQ(host.FirstVisible(), items[5]);
  // The last item cannot become the top row without leaving blank space below it. With a page of 5
  // the view stops at item 15, so that items 15 to 19 fill it.
  SendMessageW(host.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[19]));
  EXPECT_EQ(host.FirstVisible(), items[static_cast<size_t>(20 - page)]);
  SendMessageW(host.tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[0]));
  EXPECT_EQ(host.FirstVisible(), items[0]);
  // Starting from the top, item 12 has to become the bottom row. With a page of 5 the new top is
  // 12 - 5 + 1 = 8, which shows items 8 to 12.
  SendMessageW(host.tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[12]));
  EXPECT_EQ(host.Scroll(SB_VERT).nPos, 12 - page + 1) << "scrolls just enough";
}

TEST(TreeViewScrollInfoTest, CollapsingNearTheEndPullsTheViewBack) {
  TestTreeModel model;
  TreeHost host(150, 100);
  HTREEITEM parent = model.Add(nullptr, "Parent");
  for (int i = 0; i < 20; ++i) model.Add(parent, "Child " + std::to_string(i));
  host.Attach(&model);
  // Puts "Parent" above the visible part before it is collapsed. Only one row is left then, so the
  // old position lies outside the new range and has to drop to 0.
  SendMessageW(host.tree, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(host.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(parent));
  platform::headless::Pump();
  EXPECT_EQ(host.Scroll(SB_VERT).nPos, 0);
  EXPECT_EQ(host.Scroll(SB_VERT).nMax, 0);
  EXPECT_EQ(host.FirstVisible(), parent);
}

// The horizontal range is the widest row still shown or laid out before: it shrinks when
// a collapse, a shorter label or a deletion takes that row away, and a vertical scroll
// that only moves it off screen keeps it.
TEST(TreeViewScrollInfoTest, HorizontalRangeFollowsTheWidestVisibleRow) {
  TestTreeModel model;
  TreeHost host(150, 100);
  HTREEITEM parent = model.Add(nullptr, "Parent");
  HTREEITEM wide = model.Add(parent, "A child whose label is far too wide to fit");
  for (int i = 0; i < 12; ++i) model.Add(nullptr, "Item " + std::to_string(i));
  host.Attach(&model);
  RECT client;
  GetClientRect(host.tree, &client);
  // nMax + 1 is the content width in pixels, so this holds when no horizontal scrolling is needed.
  auto fits = [&] { return host.Scroll(SB_HORZ).nMax + 1 <= client.right; };
  // For text changes, the model must already hold the new label when this is called, since the
  // control reads it back from there.
  auto changed = [&](UINT change, HTREEITEM item) {
    SendMessageW(host.tree, TVM_MODELCHANGED, change, reinterpret_cast<LPARAM>(item));
    platform::headless::Pump();
  };
  auto expand = [&](UINT action) {
    SendMessageW(host.tree, TVM_EXPAND, action, reinterpret_cast<LPARAM>(parent));
    platform::headless::Pump();
  };

  ASSERT_FALSE(fits());
  SendMessageW(host.tree, WM_HSCROLL, SB_RIGHT, 0);
  // A nonzero offset is needed first; otherwise the collapse below would have nothing to reset.
  ASSERT_GT(host.Scroll(SB_HORZ).nPos, 0);
  expand(TVE_COLLAPSE);
  EXPECT_TRUE(fits()) << "collapsing the wide row's parent";
  EXPECT_EQ(host.Scroll(SB_HORZ).nPos, 0);
  EXPECT_EQ(host.ItemRect(parent).left, 19) << "the content stays scrolled into blank space";
  SendMessageW(host.tree, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(host.Scroll(SB_HORZ).nPos, 0);

  expand(TVE_EXPAND);
  EXPECT_FALSE(fits()) << "expanding it again";
  SendMessageW(host.tree, WM_VSCROLL, SB_BOTTOM, 0);
  platform::headless::Pump();
  // Confirms that the wide row really is above the view. A row scrolled away still has a
  // rectangle, here with a negative top, unlike a row hidden by a collapsed parent.
  ASSERT_LT(host.ItemRect(wide).top, 0);
  EXPECT_FALSE(fits()) << "the wide row only scrolled off screen";
  // Brings the wide row back on screen before its label is changed.
  SendMessageW(host.tree, WM_VSCROLL, SB_TOP, 0);

  model.SetText(wide, "Narrow");
  changed(TVMC_TEXT, wide);
  EXPECT_TRUE(fits()) << "its label became short";
  model.SetText(wide, "A child whose label is far too wide to fit");
  changed(TVMC_TEXT, wide);
  EXPECT_FALSE(fits()) << "its label became long again";
  // The control must hear of the deletion while the handle is still valid, so this comes before
  // Remove. The queue is pumped after both steps, when the model no longer has the row.
  SendMessageW(host.tree, TVM_MODELCHANGED, TVMC_DELETING, reinterpret_cast<LPARAM>(wide));
  model.Remove(wide);
  platform::headless::Pump();
  EXPECT_TRUE(fits()) << "deleting it";
}

TEST(TreeViewScrollInfoTest, ScrollInfoIsKeptWithoutScrollBarStyles) {
  TestTreeModel model;
  // The last argument leaves out both scroll bar styles. Range and position must still be kept, as
  // keyboard scrolling relies on them.
  TreeHost host(150, 60, TreeHost::kDefaultStyle, 0);
  for (int i = 0; i < 10; ++i) model.Add(nullptr, "Item " + std::to_string(i));
  host.Attach(&model);
  EXPECT_EQ(host.Scroll(SB_VERT).nMax, 9);
  host.Focus();
  host.Key(VK_END);
  EXPECT_GT(host.Scroll(SB_VERT).nPos, 0) << "the keyboard still scrolls";
}

// ---- Keyboard -------------------------------------------------------------------------

struct KeyCase {
  // Items are named by label because test parameters are built before a fixture, and with it any
  // handle, exists. Labels in the sample tree are unique, so a lookup is unambiguous.
  const char* start;
  std::vector<UINT> keys;
  const char* selected;
  const char* expandedAfter = nullptr;   // an item that must be expanded afterwards
  const char* collapsedAfter = nullptr;  // an item that must be collapsed afterwards
};

// Joins the sample tree fixture with the key cases, so each case runs on a freshly built tree.
class TreeViewKeyboardTest : public TreeViewControlTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TreeViewKeyboardTest, KeyMovesTheSelection) {
  const KeyCase& c = GetParam();
  host_.Focus();
  host_.Select(tree_.model.Find(c.start));
  for (UINT vk : c.keys) host_.Key(vk);
  EXPECT_EQ(tree_.model.TextOf(host_.Selected()), c.selected);
  if (c.expandedAfter) {
    EXPECT_TRUE(tree_.model.IsExpanded(tree_.model.Find(c.expandedAfter)));
  }
  if (c.collapsedAfter) {
    EXPECT_FALSE(tree_.model.IsExpanded(tree_.model.Find(c.collapsedAfter)));
  }
  // Each key press must be reported once, even one that changes nothing, such as Up on the first
  // row.
  EXPECT_EQ(host_.Count(TVN_KEYDOWN), static_cast<int>(c.keys.size()));
}

// Left first collapses an open item and then goes to its parent, so a second Left on the root
// "Beta" does nothing. Right first expands and then enters the first child. Multiply opens the
// whole subtree, which is why three Downs from "Alpha" pass "Alpha one" and "Alpha two" and reach
// "Deep". Page Down goes straight to "Gamma" because all six rows fit in one page.
INSTANTIATE_TEST_SUITE_P(
    Keys, TreeViewKeyboardTest,
    ::testing::Values(KeyCase{"Alpha", {VK_DOWN}, "Alpha one"}, KeyCase{"Alpha one", {VK_UP}, "Alpha"},
                      KeyCase{"Alpha", {VK_UP}, "Alpha"}, KeyCase{"Alpha two", {VK_DOWN}, "Beta"},
                      KeyCase{"Beta", {VK_UP}, "Alpha two"}, KeyCase{"Gamma", {VK_DOWN}, "Gamma"},
                      KeyCase{"Beta one", {VK_LEFT}, "Beta"}, KeyCase{"Beta", {VK_LEFT}, "Beta", nullptr, "Beta"},
                      KeyCase{"Beta", {VK_LEFT, VK_LEFT}, "Beta", nullptr, "Beta"},
                      KeyCase{"Alpha two", {VK_RIGHT}, "Alpha two", "Alpha two"},
                      KeyCase{"Alpha two", {VK_RIGHT, VK_RIGHT}, "Deep"}, KeyCase{"Gamma", {VK_RIGHT}, "Gamma"},
                      KeyCase{"Beta", {VK_HOME}, "Alpha"}, KeyCase{"Alpha", {VK_END}, "Gamma"},
                      KeyCase{"Alpha", {VK_NEXT}, "Gamma"}, KeyCase{"Gamma", {VK_PRIOR}, "Alpha"},
                      KeyCase{"Alpha", {VK_SUBTRACT}, "Alpha", nullptr, "Alpha"},
                      KeyCase{"Alpha", {VK_SUBTRACT, VK_ADD}, "Alpha", "Alpha"},
                      KeyCase{"Alpha", {VK_MULTIPLY}, "Alpha", "Alpha two"},
                      KeyCase{"Alpha", {VK_MULTIPLY, VK_DOWN, VK_DOWN, VK_DOWN}, "Deep"},
                      KeyCase{"Alpha one", {VK_LEFT, VK_SUBTRACT, VK_DOWN}, "Beta", nullptr, "Alpha"}));

TEST_F(TreeViewControlTest, KeyboardMovesSendSelectionNotificationsByKeyboard) {
  host_.Focus();
  host_.Select(tree_.a);
  // Drops what the programmatic selection sent, so that the notification found below comes from
  // the key press.
  host_.notes.clear();
  host_.Key(VK_DOWN);
  const auto* changed = host_.Last(TVN_SELCHANGEDW);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->action, TVC_BYKEYBOARD);
  EXPECT_EQ(changed->itemOld, tree_.a);
  EXPECT_EQ(changed->itemNew, tree_.a1);
  host_.Key(VK_RETURN);
  EXPECT_EQ(host_.Count(NM_RETURN), 1);
}

// Characters typed without a pause build up one prefix: "b", "be", then "beta o", which "Beta" no
// longer matches but "Beta one" does. The clock is advanced by 1500 to end a prefix.
TEST_F(TreeViewControlTest, TypingJumpsToTheNextLabelWithThePrefix) {
  host_.Focus();
  host_.Select(tree_.a);
  host_.Type("b");
  EXPECT_EQ(host_.Selected(), tree_.b);
  host_.Type("e");
  EXPECT_EQ(host_.Selected(), tree_.b) << "'be' still matches Beta";
  host_.Type("ta o");
  EXPECT_EQ(host_.Selected(), tree_.b1);
  platform::headless::Advance(1500);
  host_.Type("g");
  EXPECT_EQ(host_.Selected(), tree_.c) << "a pause starts a new prefix";
  platform::headless::Advance(1500);
  host_.Type("a");
  EXPECT_EQ(host_.Selected(), tree_.a) << "the search wraps around";
  // No label starts with "aa", so a repeated letter has to mean the next label with that letter.
  // The three presses visit "Alpha", "Alpha one" and "Alpha two" in row order.
  host_.Type("a");
  EXPECT_EQ(host_.Selected(), tree_.a1) << "a repeated letter cycles";
  host_.Type("a");
  EXPECT_EQ(host_.Selected(), tree_.a2);
}

// The keypad's +, - and * expand and collapse; the same signs typed on the main keyboard
// are characters of the search, so labels that hold them can be reached by typing.
TEST(TreeViewTypeAheadTest, OnlyTheKeypadExpandsAndCollapses) {
  TestTreeModel model;
  HTREEITEM x = model.Add(nullptr, "x");
  HTREEITEM minus = model.Add(x, "x-1");
  HTREEITEM plus = model.Add(x, "x+1");
  HTREEITEM times = model.Add(x, "x*1");
  // A decoy: if the keypad's plus were also taken as typed text, the selection would jump here.
  model.Add(nullptr, "+plus");
  HTREEITEM y = model.Add(nullptr, "y", false);
  model.Add(y, "y1");
  TreeHost host;
  host.Attach(&model);
  host.Focus();

  for (const auto& [typed, found] : {std::pair{"x-1", minus}, {"x+1", plus}, {"x*1", times}}) {
    SCOPED_TRACE(typed);
    host.Select(x);
    host.notes.clear();
    host.Type(typed);
    EXPECT_EQ(host.Selected(), found);
    EXPECT_TRUE(model.IsExpanded(x));
    EXPECT_EQ(host.Count(TVN_ITEMEXPANDINGW), 0) << "a typed sign expanded or collapsed";
    // Lets the prefix expire; otherwise the next round would continue it, as in "x-1x+1".
    platform::headless::Advance(1500);
  }

  host.Select(x);
  host.Key(VK_SUBTRACT);
  EXPECT_FALSE(model.IsExpanded(x));
  host.Key(VK_ADD);
  EXPECT_TRUE(model.IsExpanded(x));
  EXPECT_EQ(host.Selected(), x) << "the keypad's + was also searched for, and found \"+plus\"";
  host.Select(y);
  host.Key(VK_MULTIPLY);
  EXPECT_TRUE(model.IsExpanded(y));
  // The three are the collapse and expansion of x and the expansion of y. The log was last cleared
  // in the final round of the loop, where typing must not add any.
  EXPECT_EQ(host.Count(TVN_ITEMEXPANDEDW), 3);
}

// ---- Mouse ----------------------------------------------------------------------------

TEST_F(TreeViewControlTest, ClickOnALabelSelectsAndTakesTheFocus) {
  const RECT label = host_.ItemRect(tree_.b);
  // Row 3 is "Beta", and 4 pixels past the left edge lies within its label.
  host_.Click(label.left + 4, RowY(3));
  EXPECT_EQ(host_.Selected(), tree_.b);
  EXPECT_EQ(GetFocus(), host_.tree);
  const auto* changed = host_.Last(TVN_SELCHANGEDW);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->action, TVC_BYMOUSE);
  EXPECT_GE(host_.Count(NM_CLICK), 1);
}

TEST_F(TreeViewControlTest, ClickOnTheButtonTogglesWithoutSelecting) {
  host_.Select(tree_.c);
  // An x of 9 falls in the root button column, which spans the first 19 pixels.
  host_.Click(9, RowY(0));
  EXPECT_FALSE(tree_.model.IsExpanded(tree_.a));
  EXPECT_EQ(host_.Selected(), tree_.c);
  // With the children of "Alpha" hidden, "Beta" moves from row 3 to row 1.
  EXPECT_EQ(host_.ItemRect(tree_.b).top, host_.ItemHeight()) << "rows below move up";
  host_.Click(9, RowY(0));
  EXPECT_TRUE(tree_.model.IsExpanded(tree_.a));
}

TEST_F(TreeViewControlTest, DoubleClickOnALabelToggles) {
  const RECT label = host_.ItemRect(tree_.b);
  host_.DoubleClick(label.left + 4, RowY(3));
  EXPECT_FALSE(tree_.model.IsExpanded(tree_.b));
  EXPECT_EQ(host_.Selected(), tree_.b);
  EXPECT_EQ(host_.Count(NM_DBLCLK), 1);
  // The same point still hits "Beta", since collapsing it removed a row below it and none above.
  host_.DoubleClick(label.left + 4, RowY(3));
  EXPECT_TRUE(tree_.model.IsExpanded(tree_.b));
}

TEST_F(TreeViewControlTest, RightClickNotifies) {
  // The label of "Alpha one" starts at 38, so 30 is in its indent: the notification is expected
  // there too, not just on the label.
  host_.Click(30, RowY(1), platform::MouseButton::Right);
  EXPECT_EQ(host_.Count(NM_RCLICK), 1);
}

// Negative notches scroll down, three rows for each: one notch gives 3, two more give 9, and one
// back gives 6. Thirty items leave enough room that no step is cut short at an end.
TEST(TreeViewMouseTest, WheelScrollsThreeLinesANotch) {
  TestTreeModel model;
  TreeHost host(150, 100);
  for (int i = 0; i < 30; ++i) model.Add(nullptr, "Item " + std::to_string(i));
  host.Attach(&model);
  host.Focus();
  host.Wheel(30, 30, -1);
  EXPECT_EQ(host.Scroll(SB_VERT).nPos, 3);
  host.Wheel(30, 30, -2);
  EXPECT_EQ(host.Scroll(SB_VERT).nPos, 9);
  host.Wheel(30, 30, 1);
  EXPECT_EQ(host.Scroll(SB_VERT).nPos, 6);
  EXPECT_EQ(model.TextOf(host.FirstVisible()), "Item 6");
}

TEST(TreeViewMouseTest, WheelOverTheTreeScrollsItWhileAnotherWindowHasTheFocus) {
  TestTreeModel model;
  TreeHost host(150, 100);
  for (int i = 0; i < 30; ++i) model.Add(nullptr, "Item " + std::to_string(i));
  host.Attach(&model);
  // The focus goes to the parent window, so the wheel can reach the tree just by the position of
  // the pointer.
  SetFocus(host.host);
  host.Wheel(30, 30, -1);
  EXPECT_EQ(host.Scroll(SB_VERT).nPos, 3);
  EXPECT_NE(GetFocus(), host.tree) << "the wheel does not take the focus";
}

// The tilt wheel and Shift with the wheel scroll sideways, with the bars and without.
TEST(TreeViewMouseTest, TiltWheelAndShiftWheelScrollSideways) {
  for (const DWORD bars : {static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), DWORD{0}}) {
    SCOPED_TRACE(bars ? "bars shown" : "bars hidden");
    TestTreeModel model;
    TreeHost host(120, 100, TreeHost::kDefaultStyle, bars);
    HTREEITEM wide = model.Add(nullptr, "A label far too wide for the tree to show whole");
    host.Attach(&model);
    const LONG left = host.ItemRect(wide).left;
    struct Step {
      const char* what;
      int notches;
      bool tilt;
      int shifted;  // pixels left of the start
    };
    // Offsets add up from step to step, 30 pixels a notch. Positive tilt goes right, whereas with
    // Shift a negative wheel turn does. The last step would end at 30 - 60 = -30 and is held at 0.
    const Step steps[] = {
        {"tilt right", 1, true, 30},
        {"shift, wheel towards the user", -1, false, 60},
        {"shift, wheel away from the user", 1, false, 30},
        {"tilt left past the start", -2, true, 0},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      if (step.tilt) {
        host.HWheel(30, 30, step.notches);
      } else {
        host.Wheel(30, 30, step.notches, MK_SHIFT);
      }
      EXPECT_EQ(host.ItemRect(wide).left, left - step.shifted);
      EXPECT_EQ(host.FirstVisible(), wide) << "no vertical scrolling";
    }
  }
}

// ---- Notifications ------------------------------------------------------------------

TEST_F(TreeViewControlTest, OwnerCanVetoSelectionAndExpansion) {
  host_.Select(tree_.a);
  // A nonzero answer to the two "ing" notifications forbids the change. The handler is set after
  // the first selection, which therefore succeeds and accounts for the single TVN_SELCHANGEDW
  // counted below.
  host_.answer = [](const NMHDR& h) -> LRESULT {
    return h.code == TVN_SELCHANGINGW || h.code == TVN_ITEMEXPANDINGW ? TRUE : 0;
  };
  host_.Select(tree_.b);
  EXPECT_EQ(host_.Selected(), tree_.a);
  EXPECT_EQ(host_.Count(TVN_SELCHANGEDW), 1);
  EXPECT_FALSE(SendMessageW(host_.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(tree_.a)));
  EXPECT_TRUE(tree_.model.IsExpanded(tree_.a));
  EXPECT_EQ(host_.Count(TVN_ITEMEXPANDEDW), 0);
}

TEST_F(TreeViewControlTest, ExpandNotifiesAroundTheModelChange) {
  host_.notes.clear();
  // Starts as true so that the test fails if the handler is never called; a false value has to
  // come from the model during TVN_ITEMEXPANDINGW.
  bool expandedDuringExpanding = true;
  host_.answer = [&](const NMHDR& h) -> LRESULT {
    if (h.code == TVN_ITEMEXPANDINGW) expandedDuringExpanding = tree_.model.IsExpanded(tree_.a2);
    return 0;
  };
  EXPECT_TRUE(SendMessageW(host_.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tree_.a2)));
  EXPECT_FALSE(expandedDuringExpanding);
  // Comparing the full list checks the order and also that nothing else was sent in between.
  EXPECT_EQ(host_.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(host_.Last(TVN_ITEMEXPANDEDW)->action, TVE_EXPAND);
  EXPECT_FALSE(SendMessageW(host_.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tree_.a2))) << "no change";
}

TEST_F(TreeViewControlTest, CollapsingAnAncestorMovesTheSelectionToIt) {
  // Opens the way to "Deep", so that the selection sits two levels below the item being collapsed.
  SendMessageW(host_.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tree_.a2));
  host_.Select(tree_.a2a);
  SendMessageW(host_.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(tree_.a));
  EXPECT_EQ(host_.Selected(), tree_.a);
  EXPECT_EQ(host_.Last(TVN_SELCHANGEDW)->itemNew, tree_.a);
}

TEST_F(TreeViewControlTest, SelectingExpandsTheAncestors) {
  host_.Select(tree_.a2a);
  EXPECT_TRUE(tree_.model.IsExpanded(tree_.a2));
  EXPECT_EQ(host_.Selected(), tree_.a2a);
}

TEST_F(TreeViewControlTest, SelectWithoutNotifyStaysQuiet) {
  host_.notes.clear();
  // The quiet flag must suppress both the question before the change and the report after it,
  // while the selection itself still moves.
  host_.Select(tree_.b1, TVSI_NOTIFY_NONE);
  EXPECT_EQ(host_.Selected(), tree_.b1);
  EXPECT_EQ(host_.Count(TVN_SELCHANGINGW) + host_.Count(TVN_SELCHANGEDW), 0);
  host_.Select(nullptr);
  EXPECT_EQ(host_.Selected(), nullptr);
}

TEST_F(TreeViewControlTest, FocusChangesAreReported) {
  host_.Focus();
  EXPECT_EQ(host_.Count(NM_SETFOCUS), 1);
  SetFocus(host_.other);
  EXPECT_EQ(host_.Count(NM_KILLFOCUS), 1);
  // The control asks for arrows and characters but not for Tab, which a dialog can then still use
  // to move the focus.
  EXPECT_EQ(SendMessageW(host_.tree, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// ---- Model changes ------------------------------------------------------------------

TEST_F(TreeViewControlTest, DeletingAnAncestorOfTheSelectionClearsIt) {
  host_.Select(tree_.a2a);
  // Selecting "Deep" opened its parent and made it row 3. Resting the pointer there means that the
  // selected item and the one under the mouse both vanish with "Alpha".
  host_.MouseMove(host_.ItemRect(tree_.a2a).left + 2, RowY(3));
  SendMessageW(host_.tree, TVM_MODELCHANGED, TVMC_DELETING, reinterpret_cast<LPARAM>(tree_.a));
  tree_.model.Remove(tree_.a);
  // Checked before the queue is pumped: the selection must be dropped during the notification
  // itself, because its node is already freed here.
  EXPECT_EQ(host_.Selected(), nullptr);
  platform::headless::Pump();
  EXPECT_EQ(host_.FirstVisible(), tree_.b);
  EXPECT_EQ(host_.ItemRect(tree_.b).top, 0);
  host_.Focus();
  // With nothing selected, Down picks the first row.
  host_.Key(VK_DOWN);
  EXPECT_EQ(host_.Selected(), tree_.b);
}

TEST(TreeViewModelChangeTest, DeletingTheTopItemKeepsAValidView) {
  TestTreeModel model;
  TreeHost host(150, 60);
  std::vector<HTREEITEM> items;
  items.reserve(10);
  for (int i = 0; i < 10; ++i) items.push_back(model.Add(nullptr, "Item " + std::to_string(i)));
  host.Attach(&model);
  SendMessageW(host.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[4]));
  SendMessageW(host.tree, TVM_MODELCHANGED, TVMC_DELETING, reinterpret_cast<LPARAM>(items[4]));
  model.Remove(items[4]);
  platform::headless::Pump();
  // The view keeps its place in the list: the item that followed the deleted top row takes over as
  // top.
  EXPECT_EQ(host.FirstVisible(), items[5]);
}

TEST_F(TreeViewControlTest, InsertedItemsShowAfterTheChange) {
  HTREEITEM d = tree_.model.Add(nullptr, "Delta");
  SendMessageW(host_.tree, TVM_MODELCHANGED, TVMC_INSERTED, reinterpret_cast<LPARAM>(d));
  platform::headless::Pump();
  EXPECT_EQ(host_.ItemRect(d).top, 6 * host_.ItemHeight());
  EXPECT_EQ(host_.Scroll(SB_VERT).nMax, 6);
}

// GetText counts its calls in the model, which makes that counter a probe for layout and painting.
// Pending work is pumped first, so that it does not add to the count later.
TEST_F(TreeViewControlTest, NoLayoutWorkWhileRedrawIsOff) {
  SendMessageW(host_.tree, WM_SETREDRAW, FALSE, 0);
  platform::headless::Pump();
  const int before = tree_.model.textCalls;
  for (int i = 0; i < 50; ++i) {
    HTREEITEM item = tree_.model.Add(tree_.c, "New " + std::to_string(i));
    SendMessageW(host_.tree, TVM_MODELCHANGED, TVMC_INSERTED, reinterpret_cast<LPARAM>(item));
  }
  // Even an explicit invalidation must not make the control read labels while redrawing is off.
  InvalidateRect(host_.tree, nullptr, TRUE);
  platform::headless::Pump();
  EXPECT_EQ(tree_.model.textCalls, before);
  SendMessageW(host_.tree, WM_SETREDRAW, TRUE, 0);
  platform::headless::Pump();
  // "Gamma" is expanded, so its 50 new children add to the six old rows: 56 rows, the last
  // numbered 55.
  EXPECT_EQ(host_.Scroll(SB_VERT).nMax, 55);
  EXPECT_GT(tree_.model.textCalls, before);
}

TEST(TreeViewRecreateTest, ANewWindowOnTheSameModelShowsTheSameView) {
  TestTreeModel model;
  TreeHost host(150, 60);
  std::vector<HTREEITEM> items;
  items.reserve(10);
  for (int i = 0; i < 10; ++i) items.push_back(model.Add(nullptr, "Item " + std::to_string(i)));
  host.Attach(&model);
  host.Select(items[7]);
  const HTREEITEM top = host.FirstVisible();
  // Destroys the tree window but not its parent. The saved handles stay valid because they belong
  // to the model, not to the window.
  DestroyWindow(host.tree);
  host.CreateTree(150, 60, TreeHost::kDefaultStyle | WS_VSCROLL | WS_HSCROLL);
  host.Attach(&model);
  host.notes.clear();
  SendMessageW(host.tree, TVM_SELECTITEM, TVGN_CARET | TVSI_NOTIFY_NONE, reinterpret_cast<LPARAM>(items[7]));
  // The top row is restored after the selection, since selecting an item can itself scroll the
  // view.
  SendMessageW(host.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(top));
  platform::headless::Pump();
  EXPECT_EQ(host.Selected(), items[7]);
  EXPECT_EQ(host.FirstVisible(), top);
  EXPECT_EQ(host.Count(TVN_SELCHANGEDW), 0);
}

}  // namespace
