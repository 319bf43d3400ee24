// The tree view's window: its style, the tree operations through it, and re-creation,
// which keeps every node and the view state without raising node events.

#include <functional>

#include "TreeViewTestSupport.h"

namespace {

using namespace tvtest;

class TreeViewWindowTest : public TreeViewFixture {};

TEST_F(TreeViewWindowTest, WindowHasTheClassDefaults) {
  Open();
  EXPECT_EQ(View->Indent(), 19);
  const auto style = static_cast<DWORD>(GetWindowLongW(Tree(), GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(Tree(), GWL_EXSTYLE));
  const DWORD on =
      TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_INFOTIP | TVS_DISABLEDRAGDROP | WS_TABSTOP;
  // Comparing with the whole mask demands every bit; a test against zero would pass with a single
  // one.
  EXPECT_EQ(style & on, on);
  EXPECT_EQ(style & (TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS | WS_HSCROLL | WS_VSCROLL | WS_BORDER), 0u);
  EXPECT_NE(exStyle & WS_EX_CLIENTEDGE, 0u);
  wchar_t cls[64] = {};
  GetClassNameW(Tree(), cls, 64);
  EXPECT_EQ(std::wstring(cls), L"TTreeView");
  EXPECT_EQ(GetClass("TTreeView"), ClassOf<TTreeView>()) << "the form reader finds the class";

  View->SetHideSelection(false);
  View->SetShowLines(false);
  // Tree() is asked again after the setters, so the check holds whether they change the window's
  // style in place or replace the window.
  const auto changed = static_cast<DWORD>(GetWindowLongW(Tree(), GWL_STYLE));
  EXPECT_NE(changed & TVS_SHOWSELALWAYS, 0u);
  EXPECT_EQ(changed & TVS_HASLINES, 0u);
}

TEST_F(TreeViewWindowTest, SelectedAndMakeVisibleGoThroughTheWindow) {
  // At 60 pixels high only a few rows fit, so reaching the deep node takes scrolling as well as
  // expanding.
  Open(true, 203, 60);
  AddSample(View);
  Events.Attach(View);
  TTreeNode* deep = Find("00003-00003-0000000003");
  deep->MakeVisible();
  // The log shows the ancestors opening from the outside in, each with its request before its
  // notice, and no other branch being touched.
  platform::headless::Pump();
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"Expanding:00003", "Expanded:00003", "Expanding:00003-00003",
                                                  "Expanded:00003-00003"}));
  const RECT r = ItemRect(deep);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, Client().bottom) << "scrolled into view";
  EXPECT_NE(View->TopItem(), View->Items()->GetFirstNode());
  EXPECT_GT(Ink(r), 10);

  Events.Log.clear();
  TTreeNode* first = View->Items()->GetFirstNode();
  first->SetSelected(true);
  platform::headless::Pump();
  EXPECT_EQ(View->Selected(), first);
  EXPECT_TRUE(first->Selected());
  EXPECT_EQ(View->TopItem(), first) << "the selection is brought into view";
  // Asks the window itself for its caret item, to show that the window and the View object agree
  // on the selection.
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0)),
            TTreeNodes::ToItem(first));
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"Changing:00001", "Change:00001"}));

  Events.Refuse = "00002";
  Find("00002")->SetSelected(true);
  EXPECT_EQ(View->Selected(), first) << "OnChanging refused";
  first->SetSelected(false);
  EXPECT_EQ(View->Selected(), nullptr);
}

TEST_F(TreeViewWindowTest, SelectionMadeBeforeTheWindowIsAppliedWithoutEvents) {
  // Open is not used because it shows the view straight away. Here the nodes and the selection
  // must exist before the view has a parent and a window.
  FreeAndNil(Form);
  platform::testing::Theme::SetManifestOverride(true);
  platform::headless::Use();
  Form = new TForm(nullptr);
  View = new TTreeView(Form);
  AddSample(View);
  Events.Attach(View);
  TTreeNode* node = Find("00003-00002-0000000002");
  node->SetSelected(true);
  View->SetParent(Form);
  View->SetBounds(0, 0, 203, 227);
  Form->Show();
  platform::headless::Pump();
  ASSERT_TRUE(View->HandleAllocated());
  EXPECT_EQ(View->Selected(), node);
  EXPECT_TRUE(node->IsVisible());
  // The prefix covers both Changing and Change. Expansion events are not checked here.
  EXPECT_TRUE(Events.Only("Chang").empty());
}

// Everything a re-creation must keep, taken before and compared after.
struct Snapshot {
  // Addresses are compared, so the check passes only if the same node objects survive; equal
  // copies would fail it.
  std::vector<TTreeNode*> nodes;
  std::vector<std::string> texts;
  std::vector<std::string> state;
  TTreeNode* selected = nullptr;
  TTreeNode* top = nullptr;
  int indent = 0;

  static Snapshot Of(TTreeView* View) {
    Snapshot s;
    for (TTreeNode* n = View->Items()->GetFirstNode(); n; n = n->GetNext()) {
      s.nodes.push_back(n);
      s.texts.push_back(n->Text());
      // One line of text per node, so a mismatch is readable in the test output. For the node
      // named wide in the next test, the fields after level and index start "2 3 1 0 1": image,
      // selected image, state, overlay, enabled.
      s.state.push_back(
          Format("%d/%d %d %d %d %d %d %d %p",
                 {n->Level(), n->Index(), n->ImageIndex(), n->SelectedIndex(), n->StateIndex(), n->OverlayIndex(),
                  n->Enabled() ? 1 : 0, n->Expanded() ? 1 : 0, static_cast<const void*>(n->Data())}));
    }
    s.selected = View->Selected();
    s.top = View->TopItem();
    // Read from the window and not from the View property, so an indent that was never passed to a
    // new window would be noticed.
    s.indent = static_cast<int>(SendMessageW(View->Handle(), TVM_GETINDENT, 0, 0));
    return s;
  }
};

TEST_F(TreeViewWindowTest, RecreationKeepsNodesAndViewAndRaisesNoEvent) {
  struct Occasion {
    const char* name;
    std::function<void(TreeViewWindowTest&)> recreate;
  };
  const Occasion occasions[] = {
      {"RecreateWnd", [](TreeViewWindowTest& t) { t.View->RecreateWnd(); }},
      {"system colours changed", [](TreeViewWindowTest& t) { SendMessageW(t.Tree(), WM_SYSCOLORCHANGE, 0, 0); }},
      {"parent told of new system colours", [](TreeViewWindowTest& t) { t.View->Perform(CM_SYSCOLORCHANGE); }},
      {"Ctl3D off", [](TreeViewWindowTest& t) { t.View->SetCtl3D(false); }},
  };
  for (const Occasion& o : occasions) {
    SCOPED_TRACE(o.name);
    // Every occasion starts with a new form, so nothing is left over from the one before. The
    // small size leaves room to scroll in both directions.
    Open(true, 150, 120);
    Fill();
    // Different from the default of 19, so an indent that fell back to the default would show.
    View->SetIndent(25);
    TTreeNode* wide = Find("00003-00001");
    // 300 letters and the four of "|end" make 304. The marker at the end would be missing if the
    // text were cut off on the way.
    wide->SetText(String(300, 'w') + "|end");
    wide->SetImageIndex(2);
    wide->SetSelectedIndex(3);
    wide->SetStateIndex(1);
    wide->SetOverlayIndex(0);
    wide->SetData(reinterpret_cast<void*>(std::intptr_t{42}));
    Find("00001-00002")->SetEnabled(false);
    Find("00002")->Collapse(false);
    Find("00001-00003")->SetSelected(true);
    // Set after the selection, because selecting a node can itself scroll the view.
    View->SetTopItem(Find("00001-00002"));
    SendMessageW(Tree(), WM_HSCROLL, SB_LINERIGHT, 0);
    platform::headless::Pump();
    // Unscrolled, a root's label starts at one indent, 25. A smaller value proves that the view
    // did scroll, which the later check for exactly 25 relies on.
    ASSERT_LT(ItemRect(View->Items()->GetFirstNode()).left, 25) << "scrolled to the right";
    const Snapshot before = Snapshot::Of(View);
    ASSERT_EQ(before.indent, 25);
    // Attached after the set-up, and the log is emptied because Events is shared by all occasions.
    // Whatever it holds at the end comes from the re-creation.
    Events.Attach(View);
    Events.Log.clear();
    HWND old = Tree();

    o.recreate(*this);
    platform::headless::Pump();

    ASSERT_TRUE(View->HandleAllocated());
    EXPECT_FALSE(IsWindow(old));
    EXPECT_NE(Tree(), old);
    EXPECT_EQ(platform::testing::Theme::WindowTheme(Tree()), L"explorer") << "every new window gets the theme";
    const Snapshot after = Snapshot::Of(View);
    EXPECT_EQ(after.nodes, before.nodes) << "node references stay valid";
    EXPECT_EQ(after.texts, before.texts);
    EXPECT_EQ(after.state, before.state);
    EXPECT_EQ(after.selected, before.selected);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.indent, 25);
    EXPECT_EQ(wide->Text().size(), 304u) << "long texts come back whole";
    EXPECT_EQ(ItemRect(View->Items()->GetFirstNode()).left, 25) << "the horizontal position starts at 0";
    EXPECT_EQ(GetFocus(), Tree()) << "the focus comes back";
    EXPECT_EQ(Events.Log, std::vector<std::string>{});
    // before.top can still be used here because the node objects outlive the old window.
    EXPECT_GT(Ink(ItemRect(before.top)), 10) << "the new window shows the nodes";
  }
}

TEST_F(TreeViewWindowTest, Ctl3DOffGivesAPlainBorder) {
  Open();
  View->SetCtl3D(false);
  // The sunken edge is an extended style and the plain line an ordinary one, so the change has to
  // be checked in both words.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(Tree(), GWL_EXSTYLE)) & WS_EX_CLIENTEDGE, 0u);
  EXPECT_NE(static_cast<DWORD>(GetWindowLongW(Tree(), GWL_STYLE)) & WS_BORDER, 0u);
  View->SetBorderStyle(bsNone);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(Tree(), GWL_STYLE)) & WS_BORDER, 0u);
}

TEST_F(TreeViewWindowTest, DestroyingTheViewWithItsWindowRaisesNoEvent) {
  Open();
  Fill();
  Events.Attach(View);
  // Frees the view together with its 21 nodes while the handlers are still connected, so a
  // Deletion or Change raised on the way would end up in the log.
  FreeAndNil(Form);
  EXPECT_EQ(Events.Log, std::vector<std::string>{});
}

}  // namespace

namespace {

class TreeViewExtremeTest : public TreeViewFixture {};

// A chain 70,000 levels deep at the widest indent a form resource can ask for: its deepest
// row would lie 70,000 x 32767 pixels to the right, past what an int holds; the layout
// holds it at 2^30, which no screen reaches.  Shown, scrolled to the far right and back,
// every row stays in order and moves by the scroll.
TEST_F(TreeViewExtremeTest, ADeepChainAtTheWidestIndentStaysWithinAnInt) {
  Open(true, 203, 60);
  // The largest int is requested, and the window reports 32767 below.
  View->SetIndent(2147483647);
  TTreeNodes* items = View->Items();
  items->BeginUpdate();
  TTreeNode* node = nullptr;
  // The first call gets nullptr and makes a root; each later one hangs its node under the previous
  // one. At the end, node is the deepest, at level 69,999.
  for (int i = 0; i < 70000; ++i) node = items->AddChild(node, "deep");
  items->EndUpdate();
  View->FullExpand();
  node->SetSelected(true);
  node->MakeVisible();
  platform::headless::Pump();
  EXPECT_EQ(SendMessageW(Tree(), TVM_GETINDENT, 0, 0), 32767);
  const RECT deepest = ItemRect(node);
  // Half of the 2^30 limit. An unlimited position would be 70,000 x 32767 = 2,293,690,000, which
  // is above 2,147,483,647 and would turn negative in an int.
  EXPECT_GE(deepest.left, 1 << 29) << "far to the right, not wrapped round";
  EXPECT_GE(deepest.right, deepest.left);
  EXPECT_EQ(deepest.bottom - deepest.top, SendMessageW(Tree(), TVM_GETITEMHEIGHT, 0, 0));
  SendMessageW(Tree(), WM_HSCROLL, SB_RIGHT, 0);
  platform::headless::Pump();
  SCROLLINFO range;
  range.fMask = SIF_ALL;
  GetScrollInfo(Tree(), SB_HORZ, &range);
  EXPECT_GT(range.nPos, 1 << 29);
  // The root's label starts at 32767 when unscrolled, and the scroll position is subtracted from
  // that. A position of 600,000,000 would give -599,967,233, which still fits an int.
  EXPECT_EQ(ItemRect(items->GetFirstNode()).left, 32767 - range.nPos) << "the rows move by the scroll";
  EXPECT_GE(ItemRect(node).right, ItemRect(node).left);
  SendMessageW(Tree(), WM_HSCROLL, SB_LEFT, 0);
  platform::headless::Pump();
  // Back at scroll position 0 the label is at exactly one indent again, so nothing was lost by
  // going to the far end.
  EXPECT_EQ(ItemRect(items->GetFirstNode()).left, 32767);
}

}  // namespace
