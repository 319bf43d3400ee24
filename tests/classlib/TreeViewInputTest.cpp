// A person's keyboard and mouse on the tree view, and the events the view raises.

#include <functional>

#include "TreeViewTestSupport.h"

namespace {

using namespace tvtest;

// Drives the tree as a person would, with keys and clicks aimed at points taken from the item
// rectangles, then compares the selection, the expansion, the focus and the logged events. A test
// starts with the window open, the tree filled and the log attached; tests with several stages
// clear the log between them so that each comparison covers one action.
class TreeViewInputTest : public TreeViewFixture {
 public:
  void SetUp() override {
    Open();
    Fill();
    // Attached after Fill, so events raised while the tree is filled stay out of the log, which
    // some tests compare from its first entry.
    Events.Attach(View);
  }
  // Centre of Node's expand button, tree client coordinates.
  POINT ButtonPoint(TTreeNode* N) {
    const RECT label = ItemRect(N);
    // The button sits in the column one indent wide that ends at the label's left edge. With an
    // indent of 19 the point lies at left - 19 + 9, 10 pixels left of the label.
    const int indent = View->Indent();
    return POINT{label.left - indent + indent / 2, (label.top + label.bottom) / 2};
  }
};

TEST_F(TreeViewInputTest, NavigationMovesTheSelection) {
  struct Case {
    const char* name;
    std::function<void(TreeViewInputTest&)> input;
    const char* selected;
    // Whether the first root, 00001, is expanded once the input is done.
    bool firstExpanded;
  };
  const Case cases[] = {
      {"Down", [](TreeViewInputTest& t) { t.Key(VK_DOWN); }, "00001-00001", true},
      {"Down Down Up",
       [](TreeViewInputTest& t) {
         t.Key(VK_DOWN);
         t.Key(VK_DOWN);
         t.Key(VK_UP);
       },
       "00001-00001", true},
      {"End", [](TreeViewInputTest& t) { t.Key(VK_END); }, "00003-00003-0000000003", true},
      {"End Home",
       [](TreeViewInputTest& t) {
         t.Key(VK_END);
         t.Key(VK_HOME);
       },
       "00001", true},
      {"Left collapses", [](TreeViewInputTest& t) { t.Key(VK_LEFT); }, "00001", false},
      {"Left Down skips the collapsed children",
       [](TreeViewInputTest& t) {
         // Collapsing 00001 takes its three children out of the rows, so the next row down is the
         // root 00002.
         t.Key(VK_LEFT);
         t.Key(VK_DOWN);
       },
       "00002", false},
      {"Left Right expands again",
       [](TreeViewInputTest& t) {
         t.Key(VK_LEFT);
         t.Key(VK_RIGHT);
       },
       "00001", true},
      {"Down Left goes to the parent",
       [](TreeViewInputTest& t) {
         // Down selects a leaf, which has nothing to collapse, so Left moves to its parent and
         // leaves that expanded.
         t.Key(VK_DOWN);
         t.Key(VK_LEFT);
       },
       "00001", true},
      {"Typing jumps to a matching label",
       [](TreeViewInputTest& t) {
         t.Key(VK_DOWN);
         // Every label begins with 0, so the match depends on where the search starts: after the
         // selected 00001-00001, which makes 00001-00002 the first hit.
         platform::headless::Type(t.Top(), "0");
         platform::headless::Pump();
       },
       "00001-00002", true},
      {"Click on a label",
       [](TreeViewInputTest& t) {
         const POINT p = t.LabelPoint(t.Find("00002-00001"));
         t.ClickAt(p.x, p.y);
       },
       "00002-00001", true},
      {"Click on a button collapses without selecting",
       [](TreeViewInputTest& t) {
         // 00001 is already selected at the start, so the case shows that the click toggles the
         // node and leaves the selection where it was.
         const POINT p = t.ButtonPoint(t.Find("00001"));
         t.ClickAt(p.x, p.y);
       },
       "00001", false},
      {"Click on a row right of its label",
       [](TreeViewInputTest& t) {
         const RECT r = t.ItemRect(t.Find("00002"));
         t.ClickAt(r.right + 20, r.top + 2);
       },
       "00002", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the tree back to one start state, since the case before may have collapsed the first
    // root or moved the selection. The rows and the top item are set before the input runs because
    // click points are worked out from the current layout.
    View->FullExpand();
    View->SetTopItem(View->Items()->GetFirstNode());
    View->Items()->GetFirstNode()->SetSelected(true);
    FocusTree();
    platform::headless::Advance(2000);  // forgets the last typed prefix
    c.input(*this);
    ASSERT_NE(View->Selected(), nullptr);
    EXPECT_EQ(View->Selected()->Text(), c.selected);
    EXPECT_EQ(View->Items()->GetFirstNode()->Expanded(), c.firstExpanded);
    EXPECT_EQ(GetFocus(), Tree());
  }
}

TEST_F(TreeViewInputTest, ClicksAndKeysRaiseTheirEvents) {
  const POINT p = LabelPoint(Find("00002"));
  ClickAt(p.x, p.y);
  // The system control handles the press before the class library hears of it.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"Changing:00002", "Change:00002", "MouseDown", "Click"}));
  Events.Log.clear();
  Key(VK_DOWN);
  // A key press is logged before the selection change it causes, the reverse of the mouse click
  // above. Root 00002 is expanded, so Down lands on its first child.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"KeyDown:" + std::to_string(VK_DOWN), "Changing:00002-00001",
                                                  "Change:00002-00001"}));
  Events.Log.clear();
  const POINT q = LabelPoint(Find("00003"));
  DoubleClickAt(q.x, q.y);
  EXPECT_EQ(Events.Only("DblClick").size(), 1u);
  EXPECT_EQ(Events.Only("Collapsed"), std::vector<std::string>{"Collapsed:00003"}) << "a double click toggles";
  Events.Log.clear();
  Events.Refuse = "00001-00002";
  const POINT r = LabelPoint(Find("00001-00002"));
  ClickAt(r.x, r.y);
  // The double click left 00003 selected, and the refused click must not move the selection from
  // there.
  EXPECT_EQ(View->Selected()->Text(), "00003") << "OnChanging refused";
  // The colon keeps Changing entries out: the question was asked, but no change followed.
  EXPECT_TRUE(Events.Only("Change:").empty());
}

TEST_F(TreeViewInputTest, FocusMovesRaiseEnterAndExit) {
  FocusButton();
  EXPECT_EQ(Events.Log, std::vector<std::string>{"Exit"});
  Events.Log.clear();
  const POINT p = LabelPoint(Find("00002"));
  ClickAt(p.x, p.y);
  ASSERT_FALSE(Events.Log.empty());
  // Just the first entry is compared, because the same click goes on to raise selection and mouse
  // events.
  EXPECT_EQ(Events.Log.front(), "Enter");
  EXPECT_EQ(GetFocus(), Tree());
}

TEST_F(TreeViewInputTest, CollapseAndExpandAskFirstAndMayBeRefused) {
  TTreeNode* root = Find("00003");
  Events.Refuse = "00003";
  POINT b = ButtonPoint(root);
  ClickAt(b.x, b.y);
  EXPECT_TRUE(root->Expanded());
  // The shortened word matches both Collapsing and Collapsed, so this also proves that no
  // Collapsed followed the refusal.
  EXPECT_EQ(Events.Only("Collaps"), std::vector<std::string>{"Collapsing:00003"});
  Events.Refuse.clear();
  Events.Log.clear();
  ClickAt(b.x, b.y);
  EXPECT_FALSE(root->Expanded());
  EXPECT_EQ(Events.Only("Collaps"), (std::vector<std::string>{"Collapsing:00003", "Collapsed:00003"}));
  // Of the 21 sample rows, 00003 hides its 3 children and their 9 children, which leaves 9.
  EXPECT_EQ(View->Items()->GetVisibleRowCount(nullptr), 9);
  Events.Log.clear();
  ClickAt(b.x, b.y);
  EXPECT_TRUE(root->Expanded());
  EXPECT_EQ(Events.Only("Expand"), (std::vector<std::string>{"Expanding:00003", "Expanded:00003"}));

  // Collapsing hides the selection: it moves up to the collapsed node.
  Find("00003-00002-0000000002")->SetSelected(true);
  // Drops the entries of the selection just made, so that the Change found below can come from the
  // collapse alone.
  Events.Log.clear();
  Find("00003-00002")->Collapse(false);
  platform::headless::Pump();
  EXPECT_EQ(View->Selected()->Text(), "00003-00002");
  EXPECT_EQ(Events.Only("Change:"), std::vector<std::string>{"Change:00003-00002"});
}

TEST_F(TreeViewInputTest, LabelEditCommittedOnEnterWithOnEditedsChange) {
  Events.EditSuffix = "!";
  TTreeNode* node = Find("00002");
  node->SetSelected(true);
  platform::headless::Pump();
  // A second click on the selected label starts the edit once the double-click time passed.
  const POINT p = LabelPoint(node);
  ClickAt(p.x, p.y);
  // The extra 50 milliseconds carry the clock past the double-click time; until then the click
  // could still be the first half of a double click.
  platform::headless::Advance(static_cast<int>(GetDoubleClickTime()) + 50);
  ASSERT_TRUE(View->IsEditing());
  platform::headless::Type(Top(), "renamed");
  Key(VK_RETURN);
  EXPECT_FALSE(View->IsEditing());
  EXPECT_EQ(node->Text(), "renamed!");
  // The log holds the text as typed; the handler's suffix shows up in the node's text alone.
  EXPECT_EQ(Events.Only("Edit"), (std::vector<std::string>{"Editing:00002", "Edited:renamed"}));
  EXPECT_GT(Ink(ItemRect(node)), 10);
  EXPECT_EQ(GetFocus(), Tree());
}

TEST_F(TreeViewInputTest, LabelEditCancelledOrRefusedKeepsTheText) {
  TTreeNode* node = Find("00001-00003");
  ASSERT_TRUE(node->EditText());
  platform::headless::Type(Top(), "zzz");
  Key(VK_ESCAPE);
  EXPECT_FALSE(View->IsEditing());
  EXPECT_EQ(node->Text(), "00001-00003");
  EXPECT_TRUE(Events.Only("Edited").empty());

  Events.Refuse = "00001-00003";
  Events.Log.clear();
  EXPECT_FALSE(node->EditText());
  EXPECT_FALSE(View->IsEditing());
  EXPECT_EQ(Events.Only("Edit"), std::vector<std::string>{"Editing:00001-00003"});

  View->SetReadOnly(true);
  // With the refusal lifted, read-only is the one thing left that keeps the editor closed.
  Events.Refuse.clear();
  Key(VK_F2);
  EXPECT_FALSE(View->IsEditing());
}

TEST_F(TreeViewInputTest, InfoTipShowsAClippedLabel) {
  View->OnGetInfoTip = MakeEvent<&TEventLog::InfoTip>(&Events);
  TTreeNode* node = Find("00003-00002-0000000001");
  node->MakeVisible();
  platform::headless::Pump();
  // The tip appears for clipped labels, so the test is only meaningful if this label runs past the
  // right edge.
  ASSERT_GT(ItemRect(node).right, Client().right);
  HWND tip = reinterpret_cast<HWND>(SendMessageW(Tree(), TVM_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(IsWindowVisible(tip));
  // The mouse is moved in the coordinates of the form's window, while LabelPoint answers in those
  // of the tree.
  const POINT p = ToForm(LabelPoint(node).x, LabelPoint(node).y);
  platform::headless::MouseMove(Top(), p.x, p.y);
  platform::headless::Advance(1000);
  EXPECT_TRUE(IsWindowVisible(tip));
  wchar_t text[128] = {};
  GetWindowTextW(tip, text, 128);
  EXPECT_EQ(std::wstring(text), L"Tip 00003-00002-0000000001");

  // A label that fits gets none.
  const POINT q = ToForm(LabelPoint(Find("00002")).x, LabelPoint(Find("00002")).y);
  platform::headless::MouseMove(Top(), q.x, q.y);
  platform::headless::Advance(1000);
  EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
