// What the tree view shows, read from the headless presenter's frames, in both looks.

#include "TreeViewTestSupport.h"

namespace {

using namespace tvtest;

// Pixels are compared with these values exactly, without tolerance, so a change of shade in the
// drawing code makes the counts drop to zero.
constexpr COLORREF kLine = RGB(160, 160, 160);
constexpr COLORREF kBoxFrame = RGB(145, 145, 145);
constexpr COLORREF kGlyphExpanded = RGB(38, 38, 38);
constexpr COLORREF kExplorerSelected = RGB(204, 232, 255);
constexpr COLORREF kThemedArrow = RGB(96, 96, 96);
constexpr COLORREF kThemedArrowDisabled = RGB(191, 191, 191);

// A descendant that forces the vertical scroll-bar bit at every non-client computation,
// as a program's own tree class does; its handler passes the message on.
class TBarTree : public TTreeView {
  SX_DECLARE_CLASS(TBarTree, TTreeView)
 public:
  explicit TBarTree(TComponent* AOwner) : TTreeView(AOwner) {}
  // The scroll-bar bits for the next non-client computation; a change shows only when that
  // computation runs again, for instance after RecreateWnd.
  DWORD Bars = WS_VSCROLL;
  int Calls = 0;

 private:
  void WMNCCalcSize(TMessage& Message) {
    ++Calls;
    const auto style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
    // Both bits are cleared first, so Bars alone decides which scroll bars exist. The style is
    // written before Inherited runs, because the inherited handler works out the client area and
    // has to find the new bits there.
    SetWindowLongW(Handle(), GWL_STYLE, static_cast<LONG>((style & ~(WS_HSCROLL | WS_VSCROLL)) | Bars));
    Inherited(Message);
  }
};

SX_IMPLEMENT_CLASS(TBarTree) { c.Message<&TBarTree::WMNCCalcSize>(WM_NCCALCSIZE); }

struct Look {
  const char* name;
  bool themed;
};
const Look kLooks[] = {{"classic", false}, {"themed", true}};

// Each TEST_P below runs once for every entry of kLooks, and GetParam() gives the entry of the
// current run.
class TreeViewScreenTest : public TreeViewFixture, public ::testing::WithParamInterface<Look> {};

TEST_P(TreeViewScreenTest, RowsShowGlyphsLinesAndLabels) {
  const bool themed = GetParam().themed;
  Open(themed);
  Fill();
  EXPECT_EQ(platform::testing::Theme::WindowTheme(Tree()) == L"explorer", themed);
  const int indent = static_cast<int>(SendMessageW(Tree(), TVM_GETINDENT, 0, 0));
  ASSERT_EQ(indent, 19);
  const int height = RowHeight();
  // The integer division drops a row that is cut off at the bottom, so the loop reads whole rows
  // only.
  const int fit = Client().bottom / height;
  ASSERT_GE(fit, 10);
  TTreeNode* n = View->TopItem();
  ASSERT_EQ(n, View->Items()->GetFirstNode());
  for (int row = 0; row < fit && n; ++row, n = n->GetNextVisible()) {
    SCOPED_TRACE(n->Text());
    const RECT label = ItemRect(n);
    ASSERT_EQ(label.top, row * height);
    // A root's label starts one indent in, since its button has a column too: 19 for level 0, 38
    // for level 1, 57 for level 2.
    ASSERT_EQ(label.left, (n->Level() + 1) * indent);
    EXPECT_GT(Ink(label), 10) << "the label shows text";
    // The middle of the button column just left of the label. At level 0 that is 19 - 19 + 9 = 9,
    // at level 1 it is 38 - 19 + 9 = 28.
    const int cx = label.left - indent + indent / 2;
    const int cy = label.top + height / 2;
    if (n->HasChildren()) {
      if (themed) {
        EXPECT_EQ(At(cx + 2, cy), kGlyphExpanded) << "the filled triangle of an expanded node";
        EXPECT_EQ(At(cx - 4, cy), GetSysColor(COLOR_WINDOW));
      } else {
        EXPECT_EQ(At(cx - 4, cy), kBoxFrame) << "the frame of the minus box";
        EXPECT_EQ(At(cx, cy), RGB(0, 0, 0)) << "the minus sign";
        EXPECT_EQ(At(cx, cy - 2), RGB(255, 255, 255)) << "no plus bar: expanded";
      }
    } else {
      // A strip one pixel high from the column's middle to the label, 10 pixels wide at an indent
      // of 19. The line is dotted, so the check asks for a few matching pixels and not for an
      // exact number.
      const int lines = Count(RECT{cx, cy, label.left, cy + 1}, kLine);
      if (themed) EXPECT_EQ(lines, 0) << "the visual style draws no lines";
      else EXPECT_GT(lines, 2) << "a dotted line leads to the label";
    }
  }
}

TEST_P(TreeViewScreenTest, SelectionShowsOnlyWhileFocused) {
  const bool themed = GetParam().themed;
  Open(themed);
  Fill();
  const RECT label = ItemRect(View->Items()->GetFirstNode());
  // The text covers part of the fill, so a third of the label's area is enough to prove that the
  // highlight is drawn.
  const int area = (label.right - label.left) * (label.bottom - label.top);
  const COLORREF fill = themed ? kExplorerSelected : GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_GT(Count(label, fill), area / 3);
  FocusButton();
  EXPECT_EQ(Count(label, fill), 0);
  // Without focus the selection has no grey fill either; it disappears completely.
  EXPECT_EQ(Count(label, GetSysColor(COLOR_BTNFACE)), 0);
  FocusTree();
  EXPECT_GT(Count(label, fill), area / 3);
}

TEST_P(TreeViewScreenTest, ScrollBarOfARangeThatFitsIsGreyed) {
  const bool themed = GetParam().themed;
  auto* view = Open<TBarTree>(themed);
  AddSample(View);
  platform::headless::Pump();
  EXPECT_GT(view->Calls, 0);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  RECT client = Client();
  // The 4 is the frame, two pixels on each side. With a bar 17 pixels wide the client area would
  // end at 203 - 4 - 17 = 182.
  ASSERT_EQ(client.right, 203 - 4 - bar) << "room for the bar: the descendant's style bit counts";
  // The up arrow's box, inside its edges, just right of the client area.
  const RECT arrow{client.right + 2, 2, client.right + bar - 2, bar - 2};
  const COLORREF enabled = themed ? kThemedArrow : GetSysColor(COLOR_BTNTEXT);
  EXPECT_EQ(Count(arrow, enabled), 0) << "three rows fit: the bar is disabled";
  if (themed) EXPECT_GT(Count(arrow, kThemedArrowDisabled), 0);
  else EXPECT_GT(Count(arrow, GetSysColor(COLOR_BTNSHADOW)), 0);

  // The bar already takes its space, so the client width stays the same and the arrow rectangle
  // computed above still points at the button.
  View->FullExpand();
  platform::headless::Pump();
  EXPECT_GT(Count(arrow, enabled), 0) << "21 rows do not fit: the bar works";

  // The window is made again so that the non-client computation runs with the new Bars. The client
  // area then gets the bar's width back, although the rows still do not fit.
  view->Bars = 0;
  View->RecreateWnd();
  platform::headless::Pump();
  EXPECT_EQ(Client().right, 203 - 4);
}

TEST_P(TreeViewScreenTest, LabelsAreClippedAtTheClientEdge) {
  Open(GetParam().themed);
  Fill();
  const RECT client = Client();
  TTreeNode* longest = Find("00003-00001-0000000001");
  ASSERT_GT(ItemRect(longest).right, client.right) << "the label runs past the edge";
  RECT window;
  GetWindowRect(Tree(), &window);
  POINT origin{0, 0};
  ClientToScreen(Tree(), &origin);
  // Turns the screen position of the window's right edge into a client coordinate. With a 2-pixel
  // frame on the left this is 203 - 2 - 1 = 200.
  const int edgeX = window.right - origin.x - 1;  // the outer column of the frame
  const COLORREF edge = At(edgeX, 0);
  // At reads the form's frame, so it also reaches pixels beyond the tree's client area. Each row
  // is compared with row 0 and not with a fixed colour, which lets both looks share the check;
  // text drawn over the frame would break the match.
  for (int y = 0; y < client.bottom; ++y) {
    ASSERT_EQ(At(edgeX, y), edge) << "row pixel " << y;
    ASSERT_EQ(At(client.right, y), At(client.right, 0)) << "inner frame, row pixel " << y;
  }
}

TEST_P(TreeViewScreenTest, UpdateBracketHoldsTheScreenUntilTheOutermostEnd) {
  Open(GetParam().themed);
  Fill();
  TTreeNodes* items = View->Items();
  const int before = platform::headless::FramesPresented(Top());
  items->BeginUpdate();
  items->BeginUpdate();
  // Four kinds of change are made inside the bracket: an added node, a new text, a deletion and a
  // collapse. Any one of them presenting a frame early would raise the count.
  TTreeNode* added = items->Add(nullptr, "00004");
  items->GetFirstNode()->SetText("first");
  Find("00002-00002")->Delete();
  Node(0)->Collapse(false);
  platform::headless::Pump();
  EXPECT_EQ(platform::headless::FramesPresented(Top()), before);
  items->EndUpdate();
  platform::headless::Pump();
  EXPECT_EQ(platform::headless::FramesPresented(Top()), before) << "an inner EndUpdate changes nothing";
  items->EndUpdate();
  platform::headless::Pump();
  EXPECT_GT(platform::headless::FramesPresented(Top()), before);
  // With the first root collapsed its children are skipped, so the next visible node is the second
  // root, in row 1.
  TTreeNode* second = Node(0)->GetNextVisible();
  EXPECT_EQ(second->Text(), "00002");
  EXPECT_EQ(ItemRect(second).top, RowHeight()) << "the collapse shows: 00002 follows the first root";
  EXPECT_GT(Ink(ItemRect(second)), 10);
  // Ink reads pixels from the screen, so the new last root has to be scrolled into view before its
  // text can be counted.
  added->MakeVisible();
  platform::headless::Pump();
  EXPECT_GT(Ink(ItemRect(added)), 10);
}

// The look's name becomes the suffix of the test name. GoogleTest requires these suffixes to be
// unique and free of spaces and punctuation, which a new entry in kLooks must respect.
INSTANTIATE_TEST_SUITE_P(Looks, TreeViewScreenTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& p) { return std::string(p.param.name); });

}  // namespace
