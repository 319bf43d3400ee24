/*
 * Runs the main form as a program would and checks what FormCreate and Button1 do to the tree
 * view. Create makes Form1 through Application, whereupon FormCreate puts a TsxTreeView in place
 * of the streamed tree and fills it; the tests then press the button, turn the wheel and compare
 * nodes, styles and focus. The last test supplies a resource without a tree, to follow the failure
 * path through the message boxes. Form1 and Application are global, so the fixture clears them
 * around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/controls/Application.h"
#include "main_window/Unit1.h"
#include "platform/Headless.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"
#include "tests/classlib/TestFormResource.h"
#include "tests/support/SampleTree.h"
#include "tree_view/sxTreeView.h"

namespace hl = platform::headless;

namespace {

// SetUp does not create the form: a test calls Create itself, so that one can install its own form
// resource first.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->DestroyComponents();
    hl::Use();
  }
  void TearDown() override {
    Application->DestroyComponents();
    Form1 = nullptr;
    hl::Use();
  }
  static void Create() {
    Application->CreateForm(ClassOf<TForm1>(), Form1);
    ASSERT_NE(Form1, nullptr);
  }
  // Null when the field is empty or still holds a tree of the plain class, so a result other than
  // null shows that the replacement took place.
  static TsxTreeView* Tree() { return dynamic_cast<TsxTreeView*>(Form1->TreeView1); }
  static HWND Top() { return Form1->Handle(); }
  // Clicks the middle of the button: it stands at 10,3 and measures 75x25, which gives 47,15.
  static void PressButton1() {
    hl::Click(Top(), 10 + 37, 3 + 12);
    hl::Pump();
  }
};

TEST_F(MainWindowTest, TheTreeIsTheReplacementHoldingTheSampleFullyExpanded) {
  Create();
  ASSERT_NE(Tree(), nullptr) << "TreeView1 designates the replacement";
  // Counts any kind of tree view among the form's components. A second one would mean that the
  // streamed tree outlived its replacement.
  int trees = 0;
  for (int i = 0; i < Form1->ComponentCount(); ++i)
    if (dynamic_cast<TCustomTreeView*>(Form1->Components(i))) ++trees;
  EXPECT_EQ(trees, 1) << "all nodes are in the one control";
  EXPECT_EQ(Tree()->Name(), "TreeView1");
  EXPECT_EQ(Tree()->Parent(), Form1);
  EXPECT_EQ(Tree()->TabOrder(), 1);

  std::vector<std::string> rows;
  // Each row is the level, a mark and the text. The mark is "-" for a node with children that is
  // not expanded, and a blank otherwise, so one comparison covers order, nesting, text and
  // expansion.
  for (TTreeNode* n = Tree()->Items()->GetFirstNode(); n; n = n->GetNext())
    rows.push_back(std::to_string(n->Level()) + (n->HasChildren() && !n->Expanded() ? "-" : " ") + n->Text());
  // Fully expanded: no row carries the collapsed mark.
  std::vector<std::string> expected;
  expected.reserve(std::size(SampleTree::kNodes));
  for (const SampleNode& node : SampleTree::kNodes)
    expected.push_back(std::to_string(node.Level) + " " + std::string(node.Text));
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(Tree()->Items()->Count(), 21);
}

TEST_F(MainWindowTest, AtFirstDisplayTheFirstNodeIsSelectedInViewAndFocused) {
  Create();
  TTreeNode* first = Tree()->Items()->GetFirstNode();
  EXPECT_EQ(Tree()->Selected(), first);
  EXPECT_EQ(Tree()->TopItem(), first);
  EXPECT_FALSE(Tree()->HideScrollBars());
  const DWORD bars = WS_HSCROLL | WS_VSCROLL;
  // Compares the masked style with both bits, so a single scroll bar would not be enough.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(Tree()->Handle(), GWL_STYLE)) & bars, bars);
  EXPECT_FALSE(IsWindowVisible(Top())) << "FormCreate runs before the window is shown";
  Form1->Show();
  hl::Pump();
  EXPECT_EQ(GetFocus(), Tree()->Handle());
}

TEST_F(MainWindowTest, EachPressOfButton1FlipsTheBarsBeginningWithHidden) {
  Create();
  Form1->Show();
  hl::Pump();
  // The node pointers are kept across the presses. Finding the same ones afterwards shows that the
  // nodes were not rebuilt and the view did not scroll when the bars changed.
  TTreeNode* selected = Tree()->Selected();
  TTreeNode* top = Tree()->TopItem();
  const DWORD bars = WS_HSCROLL | WS_VSCROLL;
  // Four presses go through the cycle twice: the bars are hidden after presses 1 and 3, and shown
  // after 2 and 4.
  for (int press = 1; press <= 4; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    PressButton1();
    const bool hidden = press % 2 == 1;
    EXPECT_EQ(Tree()->HideScrollBars(), hidden);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(Tree()->Handle(), GWL_STYLE)) & bars, hidden ? 0u : bars);
    EXPECT_EQ(Tree()->Items()->Count(), 21);
    EXPECT_EQ(Tree()->Selected(), selected);
    EXPECT_EQ(Tree()->TopItem(), top);
    EXPECT_EQ(GetFocus(), Form1->Button1->Handle()) << "a mouse press leaves the focus on the button";
  }
}

// After a press of Button1 the focus stays on the button, yet the wheel over the tree
// turns the tree; with the tree focused, the wheel over the strip turns nothing.
TEST_F(MainWindowTest, TheWheelTurnsTheTreeUnderThePointerNotTheFocusedControl) {
  Create();
  Form1->Show();
  hl::Pump();
  PressButton1();
  ASSERT_EQ(GetFocus(), Form1->Button1->Handle());
  hl::Wheel(Top(), 100, 150, -1);
  ASSERT_NE(Tree()->TopItem(), nullptr);
  EXPECT_EQ(Tree()->TopItem()->Text(), "00001-00003") << "three rows down";
  EXPECT_EQ(GetFocus(), Form1->Button1->Handle());
  Tree()->SetFocus();
  hl::Pump();
  // The point 150,16 lies in the 32 pixel strip, to the right of the button, which ends at 85. The
  // tree has the focus, so an unchanged top row shows that the pointer decides and not the focus.
  hl::Wheel(Top(), 150, 16, -1);
  EXPECT_EQ(Tree()->TopItem()->Text(), "00001-00003") << "the strip does not pass the wheel to the tree";
}

// The main window's resource without the tree view: FormCreate fails at its first
// statement, the failure is reported, and the window still opens.
TEST_F(MainWindowTest, AFailingFormCreateIsReportedAndTheWindowStillOpens) {
  // Must stand before Create, which reads the form's description. OnCreate is still bound, so
  // FormCreate runs and finds no tree to replace.
  const TestFormResource resource(L"TFORM1",
                                  "object Form1: TForm1\n"
                                  "  Caption = 'Form1'\n"
                                  "  ClientHeight = 259\n"
                                  "  ClientWidth = 203\n"
                                  "  OnCreate = FormCreate\n"
                                  "  object Panel1: TPanel\n"
                                  "    Height = 32\n"
                                  "    Align = alTop\n"
                                  "    object Button1: TButton\n"
                                  "      Caption = 'Button1'\n"
                                  "      OnClick = Button1Click\n"
                                  "    end\n"
                                  "  end\n"
                                  "end\n");
  Create();
  // Read before any press of Button1, since a later box would take its place as the last one.
  const platform::testing::MessageBoxInfo box = platform::testing::LastMessageBox();
  EXPECT_EQ(box.text, L"ChangeComponentClass: there is no component to replace.");
  EXPECT_EQ(platform::WideToUtf8(box.caption), Application->Title());
  EXPECT_TRUE(box.stopIcon);
  Form1->Show();
  hl::Pump();
  EXPECT_TRUE(IsWindowVisible(Top()));
  EXPECT_EQ(Form1->TreeView1, nullptr);

  // Each press of Button1 then says in a box that there is no tree, and the program
  // goes on: the window stays, and the button takes the next press.
  std::vector<std::wstring> boxes;
  // Called with each box's window: it notes the text, then answers the box with Enter so that the
  // press can finish.
  hl::SetModalHook([&boxes](HWND modal) {
    boxes.push_back(platform::testing::LastMessageBox().text);
    hl::Key(modal, VK_RETURN);
  });
  PressButton1();
  PressButton1();
  // The hook holds a reference to the local list, so it is removed while that list still exists.
  hl::SetModalHook(nullptr);
  const std::wstring said =
      L"Cannot hide or show the tree view's scroll bars: the tree view was not created, as the window's set-up failed.";
  EXPECT_EQ(boxes, (std::vector<std::wstring>{said, said}));
  EXPECT_TRUE(platform::testing::LastMessageBox().stopIcon);
  EXPECT_TRUE(IsWindowVisible(Top()));
  EXPECT_EQ(GetFocus(), Form1->Button1->Handle());
}

}  // namespace
