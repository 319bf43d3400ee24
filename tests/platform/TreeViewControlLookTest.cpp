#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/Testing.h"
#include "tests/platform/TreeViewTestModel.h"

namespace {

using treetest::TestTreeModel;
using treetest::TreeHost;

constexpr COLORREF kLine = RGB(160, 160, 160);
constexpr COLORREF kBoxFrame = RGB(145, 145, 145);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Alpha (expanded): Alpha one, Alpha two (collapsed): Deep;  Beta;  Gamma
class TreeViewLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = model_.Add(nullptr, "Alpha");
    a1_ = model_.Add(a_, "Alpha one");
    a2_ = model_.Add(a_, "Alpha two", false);
    model_.Add(a2_, "Deep");
    b_ = model_.Add(nullptr, "Beta");
    c_ = model_.Add(nullptr, "Gamma");
    host_.Attach(&model_);
    h_ = host_.ItemHeight();
  }
  void TearDown() override { platform::testing::Theme::SetManifestOverride(std::nullopt); }

  void UseExplorer() {
    platform::testing::Theme::SetManifestOverride(true);
    ASSERT_TRUE(IsAppThemed()) << "the system theme must be active (SX_THEME unset)";
    SetWindowTheme(host_.tree, L"explorer", nullptr);
    InvalidateRect(host_.tree, nullptr, FALSE);
    platform::headless::Pump();
  }
  int CentreY(int row) const { return row * h_ + h_ / 2; }
  COLORREF Window() const { return GetSysColor(COLOR_WINDOW); }

  TestTreeModel model_;
  TreeHost host_;
  HTREEITEM a_, a1_, a2_, b_, c_;
  int h_ = 0;
};

TEST_F(TreeViewLookTest, ClassicLinesAreDottedEveryOtherPixel) {
  // The root column (x = 9) runs from Alpha down past its children to Beta.
  std::vector<COLORREF> column;
  for (int y = h_; y < 3 * h_; ++y) column.push_back(host_.Pixel(9, y));
  for (size_t i = 0; i + 1 < column.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(column[i], column[i + 1]);
    EXPECT_TRUE(column[i] == kLine || column[i + 1] == kLine);
    EXPECT_TRUE(column[i] == Window() || column[i] == kLine);
  }
  // Alpha one's branch leaves its parent's column (x = 28) towards its label.
  int dots = 0;
  for (int x = 29; x < 38; ++x) dots += host_.Pixel(x, CentreY(1)) == kLine ? 1 : 0;
  EXPECT_GE(dots, 4);
  EXPECT_LE(dots, 5);
  // Gamma is the last root: nothing continues below its middle.
  EXPECT_EQ(host_.Pixel(9, CentreY(5) + 2), Window());
  EXPECT_EQ(host_.Pixel(9, CentreY(5) + 3), Window());
}

TEST_F(TreeViewLookTest, ClassicBoxesShowMinusWhenExpandedAndPlusWhenCollapsed) {
  const struct {
    const char* name;
    POINT centre;
    bool expanded;
  } boxes[] = {{"Alpha", {9, CentreY(0)}, true}, {"Alpha two", {28, CentreY(2)}, false}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    const int x = box.centre.x, y = box.centre.y;
    EXPECT_EQ(host_.Pixel(x - 4, y), kBoxFrame);
    EXPECT_EQ(host_.Pixel(x + 4, y + 2), kBoxFrame);
    EXPECT_EQ(host_.Pixel(x, y - 4), kBoxFrame);
    EXPECT_EQ(host_.Pixel(x - 3, y - 3), kWhite);
    EXPECT_EQ(host_.Pixel(x, y), kBlack);
    EXPECT_EQ(host_.Pixel(x - 2, y), kBlack);
    EXPECT_EQ(host_.Pixel(x + 2, y), kBlack);
    EXPECT_EQ(host_.Pixel(x, y - 2), box.expanded ? kWhite : kBlack);
    EXPECT_EQ(host_.Pixel(x, y + 2), box.expanded ? kWhite : kBlack);
  }
  EXPECT_TRUE(host_.Pixel(28, CentreY(1)) == kLine || host_.Pixel(28, CentreY(1) + 1) == kLine)
      << "Alpha one has no box, only its line";
  EXPECT_NE(host_.Pixel(24, CentreY(1)), kBoxFrame);
}

TEST_F(TreeViewLookTest, ClassicSelectionIsHighlightedOnlyWhileFocused) {
  host_.Select(b_);
  const RECT label = host_.ItemRect(b_);
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), Window()) << "not focused yet";
  host_.Focus();
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(host_.Pixel(label.right - 2, label.bottom - 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(host_.Pixel(label.right + 2, label.top + 1), Window());
  SetFocus(host_.other);
  platform::headless::Pump();
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), Window());
}

TEST_F(TreeViewLookTest, ExplorerHidesLinesAndDrawsTriangles) {
  UseExplorer();
  for (int y = h_; y < 2 * h_; ++y) EXPECT_EQ(host_.Pixel(9, y), Window()) << y;
  // Expanded Alpha: a filled triangle with its right angle at the bottom right.
  const int x = 9, y = CentreY(0);
  EXPECT_EQ(host_.Pixel(x + 3, y + 3), RGB(38, 38, 38));
  EXPECT_EQ(host_.Pixel(x, y + 3), RGB(38, 38, 38));
  EXPECT_EQ(host_.Pixel(x + 3, y - 3), RGB(38, 38, 38));
  EXPECT_EQ(host_.Pixel(x - 3, y - 3), Window());
  // Collapsed Alpha two: a hollow triangle pointing right.
  const int cx = 28, cy = CentreY(2);
  EXPECT_EQ(host_.Pixel(cx - 2, cy), RGB(166, 166, 166));
  EXPECT_EQ(host_.Pixel(cx - 2, cy - 4), RGB(166, 166, 166));
  EXPECT_EQ(host_.Pixel(cx + 2, cy), RGB(166, 166, 166));
  EXPECT_EQ(host_.Pixel(cx, cy), Window()) << "hollow inside";
  EXPECT_EQ(host_.Pixel(cx - 4, cy - 4), Window()) << "no box";
}

TEST_F(TreeViewLookTest, ExplorerSelectionIsLightBlueOnlyWhileFocused) {
  UseExplorer();
  host_.Select(b_);
  host_.Focus();
  const RECT label = host_.ItemRect(b_);
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), RGB(204, 232, 255));
  EXPECT_EQ(host_.Pixel(label.left, label.top + 3), RGB(153, 209, 255));
  SetFocus(host_.other);
  platform::headless::Pump();
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), Window());
}

TEST_F(TreeViewLookTest, ExplorerHighlightsTheItemUnderTheMouse) {
  UseExplorer();
  const RECT label = host_.ItemRect(c_);
  host_.MouseMove(label.left + 3, label.top + h_ / 2);
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), RGB(229, 243, 255));
  host_.MouseMove(label.right + 30, CentreY(9));
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), Window());
}

// What the tree's next WM_PAINT is asked to repaint, recorded on its way in.
RECT g_painted{};
WNDPROC g_treeProc = nullptr;
LRESULT RecordPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    RECT r{};
    GetUpdateRect(hwnd, &r, FALSE);
    g_painted = r;
  }
  return CallWindowProcW(g_treeProc, hwnd, msg, wParam, lParam);
}

// A change of the hot row or of the selection repaints the rows it changes, no more.
TEST_F(TreeViewLookTest, HoverAndSelectionRepaintOnlyTheRowsThatChange) {
  UseExplorer();
  host_.Focus();
  g_treeProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(host_.tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordPaint)));
  RECT client;
  GetClientRect(host_.tree, &client);
  const auto rows = [&](int first, int last) { return RECT{0, first * h_, client.right, (last + 1) * h_}; };
  const int x = host_.ItemRect(b_).left + 3;
  const struct {
    const char* what;
    std::function<void()> act;
    RECT repainted;
  } cases[] = {
      {"hot row appears", [&] { host_.MouseMove(x, CentreY(3)); }, rows(3, 3)},
      {"hot row moves down", [&] { host_.MouseMove(x, CentreY(4)); }, rows(3, 4)},
      {"hot row moves up two", [&] { host_.MouseMove(x, CentreY(2)); }, rows(2, 4)},
      {"selection appears", [&] { host_.Key(VK_DOWN); }, rows(0, 0)},
      {"selection moves down", [&] { host_.Key(VK_DOWN); }, rows(0, 1)},
      {"pointer leaves", [&] { host_.MouseMove(x, client.bottom + 30); }, rows(2, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_painted = RECT{};
    c.act();
    EXPECT_EQ(g_painted.top, c.repainted.top);
    EXPECT_EQ(g_painted.bottom, c.repainted.bottom);
    EXPECT_EQ(g_painted.right, c.repainted.right);
  }
  SetWindowLongPtrW(host_.tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProc));
  const RECT label = host_.ItemRect(a1_);
  EXPECT_EQ(host_.Pixel(label.left + 1, label.top + 1), RGB(204, 232, 255)) << "the new selection is shown";
  const RECT hot = host_.ItemRect(a2_);
  EXPECT_EQ(host_.Pixel(hot.left + 1, hot.top + 1), Window()) << "no row stays hot";
}

// A move of the hot row draws the old and the new row, and only they reach the screen:
// the rows between two rows apart are neither drawn nor copied, two rows side by side
// go as one area.
TEST_F(TreeViewLookTest, AHotRowMoveDrawsAndPresentsOnlyTheTwoRows) {
  UseExplorer();
  RECT client;
  GetClientRect(host_.tree, &client);
  const auto rows = [&](int first, int last) {
    const POINT a = host_.ToHost(0, first * h_);
    const POINT b = host_.ToHost(client.right, (last + 1) * h_);
    return RECT{a.x, a.y, b.x, b.y};
  };
  const HTREEITEM items[] = {a_, a1_, a2_, b_, c_};
  const auto hotFilled = [&](int row) {
    const RECT label = host_.ItemRect(items[row]);
    return host_.Pixel(label.left + 1, label.top + 1) == RGB(229, 243, 255);
  };
  const int x = host_.ItemRect(b_).left + 3;
  host_.MouseMove(x, CentreY(0));
  const struct {
    int from, to;
    std::vector<RECT> presented;
  } cases[] = {
      {0, 3, {rows(0, 0), rows(3, 3)}},
      {3, 1, {rows(3, 3), rows(1, 1)}},
      {1, 2, {rows(1, 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.from << " to " << c.to);
    const int frames = platform::headless::FramesPresented(host_.host);
    host_.MouseMove(x, CentreY(c.to));
    EXPECT_EQ(platform::headless::FramesPresented(host_.host), frames + 1);
    std::vector<RECT> presented = platform::headless::LastFrameAreas(host_.host);
    std::vector<RECT> expected = c.presented;
    const auto byTop = [](const RECT& a, const RECT& b) { return a.top < b.top; };
    std::sort(presented.begin(), presented.end(), byTop);
    std::sort(expected.begin(), expected.end(), byTop);
    EXPECT_EQ(presented, expected);
    EXPECT_TRUE(hotFilled(c.to)) << "the new hot row";
    EXPECT_FALSE(hotFilled(c.from)) << "the old one";
  }
}

TEST_F(TreeViewLookTest, LabelsCutByTheRightEdgeAreClipped) {
  HTREEITEM wide = model_.Add(nullptr, std::string(80, 'W'));
  SendMessageW(host_.tree, TVM_MODELCHANGED, TVMC_INSERTED, reinterpret_cast<LPARAM>(wide));
  platform::headless::Pump();
  RECT client;
  GetClientRect(host_.tree, &client);
  RECT treeWindow;
  GetWindowRect(host_.tree, &treeWindow);
  const int y = host_.ItemRect(wide).top + h_ / 2;
  POINT outside{client.right + 1, y};
  ClientToScreen(host_.tree, &outside);
  ASSERT_LT(outside.x, treeWindow.right);
  bool anyInk = false;
  for (int x = client.right - 40; x < client.right; ++x) anyInk = anyInk || host_.Pixel(x, y) != Window();
  EXPECT_TRUE(anyInk);
  EXPECT_NE(host_.Pixel(client.right + 1, y), kBlack) << "nothing drawn past the client area";
}

// The rows below the top one take their ancestors' lines from the row above them; the top
// row works them out from the tree.  Each item, drawn once below the top and once as the
// top row, must look the same: after a child, a sibling, and a climb of one and of two
// levels, under ancestors with and without later siblings.
TEST(TreeViewRowsTest, ARowDrawsTheSameLinesAsTopRowAndBelowIt) {
  TestTreeModel model;
  const HTREEITEM a = model.Add(nullptr, "A");
  const HTREEITEM a1 = model.Add(a, "A1");
  const HTREEITEM a11 = model.Add(a1, "A11");
  model.Add(a11, "A111");
  model.Add(a, "A2");
  const HTREEITEM b = model.Add(nullptr, "B");
  model.Add(b, "B1");
  for (const char* root : {"C", "D", "E", "F"}) model.Add(nullptr, root);
  TreeHost host(200, 80);
  host.Attach(&model);
  const int h = host.ItemHeight();
  RECT client;
  GetClientRect(host.tree, &client);
  ASSERT_EQ(client.bottom / h, 3) << "three full rows, so that rows 2 to 8 can each be the top one (h " << h
                                  << ", client " << client.bottom << ")";

  const auto band = [&](int screenRow) {
    std::vector<COLORREF> pixels;
    for (int y = screenRow * h; y < (screenRow + 1) * h; ++y)
      for (int x = 0; x < client.right; ++x) pixels.push_back(host.Pixel(x, y));
    return pixels;
  };
  const auto scrollTo = [&](int row) {
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(host.tree, TVM_GETROWITEM, static_cast<WPARAM>(row), 0));
    SendMessageW(host.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(item));
    platform::headless::Pump();
    ASSERT_EQ(host.FirstVisible(), item);
  };
  for (int row = 2; row <= 8; ++row) {
    SCOPED_TRACE(row);
    scrollTo(row - 2);
    const std::vector<COLORREF> below = band(2);  // two rows down: the dots keep their phase
    scrollTo(row);
    EXPECT_EQ(band(0), below);
  }
}

// A scroll of a few rows builds the new top row from the rows it had (or upwards from the
// old top row) instead of from the root.  Every scroll must draw what a view set to the
// same first row from scratch draws: by a line and a page, down and up, over climbs and
// descents of several levels and past a collapsed item.
TEST(TreeViewRowsTest, AScrollDrawsWhatTheSameViewSetAfreshDraws) {
  TestTreeModel model;
  const HTREEITEM a = model.Add(nullptr, "A");
  const HTREEITEM a1 = model.Add(a, "A1");
  const HTREEITEM a11 = model.Add(a1, "A11");
  const HTREEITEM a111 = model.Add(a11, "A111");
  model.Add(a111, "A1111");
  model.Add(a1, "A12");
  model.Add(a, "A2");
  const HTREEITEM b = model.Add(nullptr, "B", false);
  model.Add(b, "B1");
  const HTREEITEM c = model.Add(nullptr, "C");
  const HTREEITEM c1 = model.Add(c, "C1");
  const HTREEITEM c11 = model.Add(c1, "C11");
  model.Add(c11, "C111");
  model.Add(c11, "C112");
  for (const char* root : {"D", "E", "F"}) model.Add(nullptr, root);
  TreeHost host(200, 80);
  host.Attach(&model);
  RECT client;
  GetClientRect(host.tree, &client);
  const int rows = static_cast<int>(SendMessageW(host.tree, TVM_GETROWCOUNT, 0, 0));
  ASSERT_EQ(rows, 16);

  const auto picture = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) pixels.push_back(host.Pixel(x, y));
    return pixels;
  };
  const auto itemAt = [&](int row) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(host.tree, TVM_GETROWITEM, static_cast<WPARAM>(row), 0));
  };
  const auto setTop = [&](HTREEITEM item) {
    SendMessageW(host.tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(item));
    platform::headless::Pump();
  };
  const struct {
    const char* what;
    WPARAM code;
  } steps[] = {{"line down", SB_LINEDOWN}, {"line up", SB_LINEUP}, {"page down", SB_PAGEDOWN}, {"page up", SB_PAGEUP}};
  for (const auto& step : steps) {
    for (int start = 0; start < rows; ++start) {
      SCOPED_TRACE(std::string(step.what) + " from row " + std::to_string(start));
      setTop(itemAt(start));
      SendMessageW(host.tree, WM_VSCROLL, step.code, 0);
      platform::headless::Pump();
      const HTREEITEM top = host.FirstVisible();
      const std::vector<COLORREF> scrolled = picture();
      setTop(itemAt(0));
      setTop(top);
      ASSERT_EQ(host.FirstVisible(), top);
      EXPECT_EQ(picture(), scrolled);
    }
  }
}

}  // namespace
