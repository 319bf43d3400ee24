/*
 * Drives a tree view in a headless window and checks what hiding or showing its scroll bars does
 * to the window handle, style bits, client size, nodes, focus and drawn pixels. A recording
 * subclass notes the style at each non-client computation, which shows that the bits are right
 * during layout and not just afterwards. The fixture adds a toggle and a snapshot, so a test can
 * compare the state before, between and after toggles. A changed setting replaces the window, so
 * handles have to be read again after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/classlib/TreeViewTestSupport.h"
#include "tree_view/sxTreeView.h"

namespace {

// Records the style each non-client computation of its window was made with.
class TRecordingTreeView : public TsxTreeView {
  SX_DECLARE_CLASS(TRecordingTreeView, TsxTreeView)
 public:
  using TsxTreeView::TsxTreeView;
  std::vector<DWORD> Styles;

 private:
  // The style is read after the inherited handler has run, so each entry holds the bits as that
  // handler left them.
  void WMNCCalcSize(TMessage& Message) {
    Inherited(Message);
    Styles.push_back(static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)));
  }
};

}  // namespace

SX_IMPLEMENT_CLASS(TRecordingTreeView) { c.Message<&TRecordingTreeView::WMNCCalcSize>(WM_NCCALCSIZE); }

namespace {

constexpr DWORD kBars = WS_HSCROLL | WS_VSCROLL;

DWORD Style(HWND Window) { return static_cast<DWORD>(GetWindowLongW(Window, GWL_STYLE)); }
SIZE ClientSize(HWND Window) {
  RECT r{};
  GetClientRect(Window, &r);
  return SIZE{r.right, r.bottom};
}
// Argument-dependent lookup from inside gtest ignores an unnamed namespace, so EXPECT_EQ would not
// find this operator; the tests compare sizes within EXPECT_TRUE instead.
bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

class SxTreeViewTest : public tvtest::TreeViewFixture {
 protected:
  // The cast holds because each test here opens a TsxTreeView or the recording class derived from
  // it.
  TsxTreeView* Sx() { return static_cast<TsxTreeView*>(View); }
  void Toggle() {
    Sx()->SetHideScrollBars(!Sx()->HideScrollBars());
    platform::headless::Pump();
  }
  // What a person sees of the tree, and what the tree holds.
  struct Look {
    std::vector<COLORREF> Pixels;
    std::vector<std::string> Nodes;
    TTreeNode* Selected = nullptr;
    TTreeNode* TopItem = nullptr;
    DWORD Bars = 0;
    SIZE Client{};
  };
  Look Capture() {
    Look look;
    // Reads the tree's full 203 x 227 area in the form's coordinates, so its edges and bars are
    // compared as well as its rows.
    for (int y = 0; y < 227; ++y)
      for (int x = 0; x < 203; ++x) look.Pixels.push_back(platform::headless::PixelColor(Top(), x, kTreeTop + y));
    // Each entry joins level, expansion mark and label: an expanded root "00001" gives "0+00001",
    // a leaf below it "1-00001-00001".
    for (TTreeNode* n = View->Items()->GetFirstNode(); n; n = n->GetNext())
      look.Nodes.push_back(std::to_string(n->Level()) + (n->Expanded() ? "+" : "-") + n->Text());
    look.Selected = View->Selected();
    look.TopItem = View->TopItem();
    look.Bars = Style(Tree()) & kBars;
    look.Client = ClientSize(Tree());
    return look;
  }
};

TEST_F(SxTreeViewTest, SettingTheValueItHasRecreatesNothing) {
  Open<TsxTreeView>();
  Fill();
  const HWND shown = Tree();
  Sx()->SetHideScrollBars(false);
  EXPECT_EQ(Tree(), shown);
  Sx()->SetHideScrollBars(true);
  const HWND hidden = Tree();
  EXPECT_NE(hidden, shown);
  EXPECT_FALSE(IsWindow(shown)) << "the old window is destroyed at once";
  Sx()->SetHideScrollBars(true);
  EXPECT_EQ(Tree(), hidden);
}

TEST_F(SxTreeViewTest, SetBeforeTheWindowExistsTheFirstWindowAlreadyMatches) {
  Open<TsxTreeView>();
  auto* view = new TRecordingTreeView(Form);
  view->SetHideScrollBars(true);
  EXPECT_FALSE(view->HandleAllocated()) << "the setting alone makes no window";
  view->SetParent(Form);
  view->SetBounds(0, kTreeTop, 203, 227);
  platform::headless::Pump();
  ASSERT_TRUE(view->HandleAllocated());
  // Without this check, the loop below would pass on an empty list.
  ASSERT_FALSE(view->Styles.empty());
  for (DWORD style : view->Styles) EXPECT_EQ(style & kBars, 0u) << "from the first computation on";
  EXPECT_TRUE(ClientSize(view->Handle()) == (SIZE{199, 223})) << "no room for bars inside the client edge";
}

TEST_F(SxTreeViewTest, BothBitsAreForcedOnAtEveryComputationEvenWhenEverythingFits) {
  auto* view = Open<TRecordingTreeView>();
  view->Items()->Add(nullptr, "one");
  view->Items()->Add(nullptr, "two");
  platform::headless::Pump();
  ASSERT_FALSE(view->Styles.empty());
  for (DWORD style : view->Styles) EXPECT_EQ(style & kBars, kBars);

  // Whoever clears the bits, the next computation puts them back.
  SetWindowLongW(Tree(), GWL_STYLE, static_cast<LONG>(Style(Tree()) & ~kBars));
  // SWP_FRAMECHANGED forces a non-client computation although neither size nor position changes;
  // clearing the bits alone would not bring one about.
  SetWindowPos(Tree(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  platform::headless::Pump();
  EXPECT_EQ(Style(Tree()) & kBars, kBars);
  // The client edge takes 2 pixels a side and each bar 17: 203 - 4 - 17 = 182 and 227 - 4 - 17 =
  // 206.
  EXPECT_TRUE(ClientSize(Tree()) == (SIZE{182, 206}));
  // The bars are there, drawn disabled: no thumb, so the track is one colour.
  const COLORREF track = At(190, 60);
  EXPECT_NE(track, RGB(255, 255, 255));
  EXPECT_EQ(At(190, 100), track);
}

TEST_F(SxTreeViewTest, EachToggleChangesTheBarsAndTwoBringBackTheStart) {
  struct Case {
    const char* Name;
    bool Themed;
    bool AtTheEnd;  // End pressed: the last page is full, and fuller without the bars
  };
  for (const Case& c : {Case{"themed", true, false}, Case{"classic", false, false},
                        Case{"themed, at the end", true, true}, Case{"classic, at the end", false, true}}) {
    SCOPED_TRACE(c.Name);
    Open<TsxTreeView>(c.Themed);
    Fill();
    if (c.AtTheEnd) {
      Key(VK_END);
    } else {
      // The selected node is two rows below the top one, so it is already in view and selecting it
      // need not scroll.
      View->SetTopItem(Find("00001-00003"));
      View->SetSelected(Find("00002-00001"));
      FocusTree();
    }
    const Look start = Capture();
    ASSERT_EQ(start.Nodes.size(), 21u);
    EXPECT_EQ(start.Bars, kBars);

    Toggle();
    const Look hidden = Capture();
    EXPECT_EQ(hidden.Bars, 0u);
    EXPECT_TRUE(hidden.Client == (SIZE{199, 223}));
    EXPECT_EQ(hidden.Nodes, start.Nodes);
    // Selection and top item are compared as node pointers, so the node objects themselves must
    // outlive the window's re-creation.
    EXPECT_EQ(hidden.Selected, start.Selected);
    // Without the bars one row more fits, and the view keeps its last page full.
    EXPECT_EQ(hidden.TopItem, c.AtTheEnd ? start.TopItem->GetPrev() : start.TopItem);
    EXPECT_NE(hidden.Pixels, start.Pixels);

    Toggle();
    const Look back = Capture();
    EXPECT_EQ(back.Bars, kBars);
    EXPECT_TRUE(back.Client == start.Client);
    EXPECT_EQ(back.Nodes, start.Nodes);
    EXPECT_EQ(back.Selected, start.Selected);
    // At the end, the top must also move forward again by the one row it went back.
    EXPECT_EQ(back.TopItem, start.TopItem);
    EXPECT_TRUE(back.Pixels == start.Pixels) << "two toggles look as the start did";
  }
}

TEST_F(SxTreeViewTest, TheFocusComesBackOnlyWhereTheTreeHadIt) {
  enum class Where { Tree, Button, LabelEdit };
  struct Case {
    const char* Name;
    Where Focus;
  };
  for (const Case& c : {Case{"tree focused", Where::Tree}, Case{"button focused", Where::Button},
                        Case{"a label edit open in the tree", Where::LabelEdit}}) {
    SCOPED_TRACE(c.Name);
    Open<TsxTreeView>();
    Fill();
    if (c.Focus == Where::Button) {
      FocusButton();
    } else {
      FocusTree();
    }
    if (c.Focus == Where::LabelEdit) {
      Key(VK_F2);
      ASSERT_TRUE(View->IsEditing());
      platform::headless::Type(Top(), "typed");
      platform::headless::Pump();
    }
    // The edit is still open here, with neither Enter nor Escape pressed, so the toggle itself has
    // to end it.
    Toggle();
    // Evaluated anew after each toggle, because Tree() then names a different window; a handle
    // saved earlier would be stale.
    auto expected = [&] { return c.Focus == Where::Button ? Button->Handle() : Tree(); };
    EXPECT_EQ(GetFocus(), expected());
    if (c.Focus == Where::LabelEdit) {
      EXPECT_FALSE(View->IsEditing());
      EXPECT_EQ(View->Items()->GetFirstNode()->Text(), "typed") << "the re-creation kept what was typed";
    }
    Toggle();
    EXPECT_EQ(GetFocus(), expected());
  }
}

TEST_F(SxTreeViewTest, TheSettingIsNotStreamed) {
  Open<TsxTreeView>();
  Sx()->SetHideScrollBars(true);
  // The lookup goes by name, so null means the class has no property information for the setting,
  // whatever its current value.
  EXPECT_EQ(GetPropInfo(View, "HideScrollBars"), nullptr);
}

}  // namespace
