/*
 * Drives whole forms through synthetic mouse, keyboard and resize input on a headless window
 * system, then checks that tree contents, window count and message boxes are as expected. The
 * tests share global state: Application owns the forms, Form1 and RobustForm point at them, one
 * modal hook answers boxes, and Armed holds a pending failure. For that reason the fixtures clear
 * this state around each test. Input is usually followed by a pump before results are read, so
 * queued messages have been handled by then.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "classlib/controls/Application.h"
#include "classlib/controls/Button.h"
#include "classlib/rtl/ClassBuilder.h"
#include "classlib/controls/Form.h"
#include "classlib/rtl/Format.h"
#include "classlib/treeview/TreeView.h"
#include "main_window/Unit1.h"
#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"
#include "tests/classlib/TestFormResource.h"
#include "tests/support/SampleTree.h"
#include "tree_view/sxTreeView.h"

namespace hl = platform::headless;

namespace {

// One entry per node in pre-order: level, expanded flag and text.
std::vector<std::string> Snapshot(const TTreeNodes* Items) {
  std::vector<std::string> out;
  // An expanded root "00001" becomes "0+ 00001" and a collapsed one "0- 00008". A change of depth,
  // flag, text or order therefore shows up as a string difference.
  for (TTreeNode* n = Items->GetFirstNode(); n; n = n->GetNext())
    out.push_back(std::to_string(n->Level()) + (n->Expanded() ? "+ " : "- ") + n->Text());
  return out;
}

// Empty when equal; else where the two first part.
std::string FirstDifference(const std::vector<std::string>& Expected, const std::vector<std::string>& Actual) {
  // The common part is compared first, so a list that is merely cut short falls through to the
  // count message. Two equal lists give an empty string.
  for (size_t i = 0; i < Expected.size() && i < Actual.size(); ++i)
    if (Expected[i] != Actual[i])
      return "node " + std::to_string(i) + ": '" + Actual[i] + "', expected '" + Expected[i] + "'";
  if (Expected.size() != Actual.size())
    return std::to_string(Actual.size()) + " nodes, expected " + std::to_string(Expected.size());
  return {};
}

DWORD ScrollBits(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL); }

// The label of Node in the client coordinates of the tree's form; empty when not shown.
RECT LabelOnForm(TCustomTreeView* View, TTreeNode* Node) {
  // TVM_GETITEMRECT reads the item handle from the first bytes of the same RECT it later fills.
  // The alignment matters where a handle needs more than the four bytes RECT guarantees.
  alignas(HTREEITEM) RECT r{};
  HTREEITEM item = TTreeNodes::ToItem(Node);
  std::memcpy(static_cast<void*>(&r), &item, sizeof item);
  // TRUE asks for the text rectangle instead of the whole row. The message fails for an item that
  // is not visible, which becomes the empty rectangle.
  if (!SendMessageW(View->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return RECT{};
  // Two points cover the rectangle's corners, moving it from tree to top-level client coordinates,
  // which the input helpers take.
  MapWindowPoints(View->Handle(), GetAncestor(View->Handle(), GA_ROOT), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ClickLabel(TCustomTreeView* View, TTreeNode* Node) {
  const RECT r = LabelOnForm(View, Node);
  // A failed assertion returns from this helper only; the click is skipped and the calling test
  // carries on.
  ASSERT_LT(r.left, r.right) << Node->Text() << " is not shown";
  hl::Click(GetAncestor(View->Handle(), GA_ROOT), r.left + 3, (r.top + r.bottom) / 2);
  hl::Pump();
}

// Every message box shown while it lives; each is answered with Return.
class BoxRecorder {
 public:
  BoxRecorder() {
    hl::SetModalHook([this](HWND modal) {
      // The hook can run more than once for one box. Comparing with the last window records the
      // box once, while Return is still sent on each call.
      if (modal != last_) {
        last_ = modal;
        boxes.push_back(platform::testing::LastMessageBox());
      }
      hl::Key(modal, VK_RETURN);
    });
  }
  // The hook captures this object, so it must not outlive it; copying is disabled for the same
  // reason.
  ~BoxRecorder() { hl::SetModalHook(nullptr); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<platform::testing::MessageBoxInfo> boxes;

 private:
  HWND last_ = nullptr;
};

class RobustnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->DestroyComponents();
    hl::Use();
  }
  // The hook goes first, so no box during destruction reaches it. Form1 is cleared last because
  // DestroyComponents leaves it pointing at a form that is gone.
  void TearDown() override {
    hl::SetModalHook(nullptr);
    Application->DestroyComponents();
    Form1 = nullptr;
  }
};

// Re-creating the window thousands of times keeps a large tree exactly as it was and
// leaves no window behind.
TEST_F(RobustnessTest, TenThousandTogglesKeepTenThousandNodesAndLeakNoWindows) {
  TForm* form = Construct<TForm>(Application);
  form->SetClientSize(203, 259);
  auto* view = Construct<TsxTreeView>(form);
  view->SetParent(form);
  view->SetBounds(0, 32, 203, 227);
  TTreeNodes* items = view->Items();
  items->BeginUpdate();
  // Ten roots with 999 children each make 10 * (1 + 999) = 10000 nodes. In pre-order, root i sits
  // at index (i - 1) * 1000.
  for (int i = 1; i <= 10; ++i) {
    TTreeNode* root = items->Add(nullptr, Format("%.5d", {i}));
    for (int j = 1; j <= 999; ++j) items->AddChild(root, root->Text() + "-" + Format("%.5d", {j}));
  }
  items->EndUpdate();
  view->FullExpand();
  // Index 7000 is the eighth root, "00008".
  items->Item(7 * 1000)->Collapse(false);  // one collapsed root, so the flags differ
  TTreeNode* first = items->GetFirstNode();
  first->MakeVisible();
  first->SetSelected(true);
  // Index 4321 is child 321 of the fifth root, which starts at 4000. It is scrolled to the top
  // after the selection is made, so that selecting cannot move the view away again.
  TTreeNode* top = items->Item(4321);
  view->SetTopItem(top);
  form->Show();
  hl::Pump();
  ASSERT_EQ(items->Count(), 10000);
  ASSERT_EQ(view->TopItem(), top);
  ASSERT_EQ(view->Selected(), first);
  const std::vector<std::string> before = Snapshot(items);
  // The baseline is taken once the form is shown and pumped, so windows made at start-up do not
  // count as leaks.
  const int windows = hl::LiveWindowCount();

  int firstLeak = -1;
  for (int toggle = 1; toggle <= 10000; ++toggle) {
    view->SetHideScrollBars(!view->HideScrollBars());
    hl::Pump();
    // Only the first deviation is kept. It fails the test even if the count later returns to
    // normal, and it names the toggle to look at.
    if (firstLeak < 0 && hl::LiveWindowCount() != windows) firstLeak = toggle;
  }

  EXPECT_EQ(firstLeak, -1) << "the handle table changed size at toggle " << firstLeak;
  EXPECT_EQ(hl::LiveWindowCount(), windows);
  // An even number of toggles ends in the starting state, with the bars shown.
  EXPECT_FALSE(view->HideScrollBars());
  EXPECT_EQ(ScrollBits(view->Handle()), WS_HSCROLL | WS_VSCROLL);
  EXPECT_EQ(FirstDifference(before, Snapshot(items)), "");
  EXPECT_EQ(view->Selected(), first);
  EXPECT_EQ(view->TopItem(), top);
}

// OnEdited of the main window's tree: the last text committed for each node.
class TEditLog : public TObject {
 public:
  std::map<TTreeNode*, String> Committed;
  // A later edit of the same node overwrites the earlier one, so the map ends with the text the
  // node should hold.
  void Edited(TObject*, TTreeNode* Node, String& S) { Committed[Node] = S; }
};

// Thousands of random inputs anywhere in the main window but on Button1 leave the
// 21 nodes in their places, show no error, and Button1 still toggles the bars.
TEST_F(RobustnessTest, RandomInputLeavesTheMainWindowWhole) {
  Application->CreateForm(ClassOf<TForm1>(), Form1);
  ASSERT_NE(Form1, nullptr);
  Form1->Show();
  hl::Pump();
  HWND top = Form1->Handle();
  auto* tree = dynamic_cast<TsxTreeView*>(Form1->TreeView1);
  ASSERT_NE(tree, nullptr);
  TEditLog edits;
  tree->OnEdited = MakeEvent<&TEditLog::Edited>(&edits);
  // Taken before any input, for comparison once size and scroll bars are restored at the end.
  const std::string layout = hl::DumpWindowTree(top);
  BoxRecorder recorder;

  static constexpr std::array<UINT, 26> kKeys = {
      VK_F2,  VK_TAB,   VK_ESCAPE,   VK_RETURN,   'A',      'E',         'R',          'X',      '0',
      '3',    VK_ADD,   VK_SUBTRACT, VK_MULTIPLY, VK_UP,    VK_DOWN,     VK_LEFT,      VK_RIGHT, VK_HOME,
      VK_END, VK_PRIOR, VK_NEXT,     VK_BACK,     VK_SPACE, VK_OEM_PLUS, VK_OEM_MINUS, VK_DELETE};
  // A fixed seed repeats the same input in each run, so a failure can be reproduced. Adding or
  // removing a draw shifts everything after it.
  std::mt19937 rng(20240611);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int width = 203;
  int height = 259;
  auto point = [&] {
    for (;;) {
      // Braces evaluate left to right, so x is drawn before y whatever the compiler.
      const POINT p{below(width), below(height)};
      // The excluded area, x 8 to 87 and y 0 to 30, leaves a small margin around the button. Even
      // the smallest surface, 120 by 80, has points outside it, so the loop ends.
      if (!(p.x >= 8 && p.x < 88 && p.y < 31)) return p;  // Button1 is 10,3 75x25
    }
  };
  for (int i = 0; i < 3000; ++i) {
    // Out of 100: 25 clicks, 7 double clicks, 6 drags, 10 wheel turns, 51 keys and 1 resize, or
    // about 30 resizes in the run.
    const int kind = below(100);
    const POINT p = point();
    if (kind < 25) {
      hl::Click(top, p.x, p.y);
    } else if (kind < 32) {
      hl::DoubleClick(top, p.x, p.y);
    } else if (kind < 38) {
      hl::MouseDown(top, p.x, p.y);
      const POINT via = point();
      hl::MouseMove(top, via.x, via.y);
      const POINT to = point();
      hl::MouseMove(top, to.x, to.y);
      hl::MouseUp(top, to.x, to.y);
    } else if (kind < 48) {
      // Gives -3 to 3 notches, zero included.
      hl::Wheel(top, p.x, p.y, below(7) - 3);
    } else if (kind < 99) {
      const UINT vk = kKeys[static_cast<size_t>(below(static_cast<int>(kKeys.size())))];
      hl::Key(top, vk, below(8) == 0 ? MK_SHIFT : 0);
    } else {
      // Width becomes 120 to 419 and height 80 to 359. Storing them keeps later points inside the
      // new surface.
      width = 120 + below(300);
      height = 80 + below(280);
      hl::ResizeSurface(top, width, height);
    }
    // Pumping on every sixteenth step lets inputs follow one another without a pump in between.
    if (i % 16 == 0) hl::Pump();
  }
  // Escape closes a label editor the last inputs may have left open, whose window would otherwise
  // appear in the layout comparison.
  hl::Key(top, VK_ESCAPE);
  hl::ResizeSurface(top, 203, 259);
  hl::Pump();

  // The streamed text is evaluated only on failure, when there is at least one box, so front() is
  // not called on an empty list.
  EXPECT_TRUE(recorder.boxes.empty()) << "a box said: " << platform::WideToUtf8(recorder.boxes.front().text);
  EXPECT_EQ(Form1->TreeView1, tree);
  const auto& sample = SampleTree::kNodes;
  // Has to stop the test on a mismatch, since the loop below indexes the sample by node position.
  ASSERT_EQ(tree->Items()->Count(), SampleTree::kCount);
  int index = 0;
  for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext(), ++index) {
    EXPECT_EQ(n->Level(), sample[index].Level) << "node " << index;
    const auto edited = edits.Committed.find(n);
    if (edited == edits.Committed.end())
      EXPECT_EQ(n->Text(), sample[index].Text) << "node " << index << " changed without an edit";
    else EXPECT_EQ(n->Text(), edited->second) << "node " << index << " does not hold its edited text";
  }
  EXPECT_EQ(index, 21);

  for (int press = 1; press <= 2; ++press) {
    // The state is read, not assumed, because Tab and Space among the random keys can press the
    // button too.
    const bool hidden = tree->HideScrollBars();
    // The middle of Button1: 10 + 75 / 2 = 47 and 3 + 25 / 2 = 15.
    hl::Click(top, 47, 15);
    hl::Pump();
    EXPECT_NE(tree->HideScrollBars(), hidden) << "press " << press;
    EXPECT_EQ(ScrollBits(tree->Handle()), tree->HideScrollBars() ? 0u : WS_HSCROLL | WS_VSCROLL) << "press " << press;
  }
  // The layout was recorded with the bars shown, so hidden bars need one more press before
  // comparing.
  if (tree->HideScrollBars()) {
    hl::Click(top, 47, 15);
    hl::Pump();
  }
  EXPECT_EQ(hl::DumpWindowTree(top), layout);
}

// A form whose handlers fail on demand: the one named in Armed raises once.
enum class Handler { OnCreate, OnClick, OnChange, OnKeyDown, OnEdited };

struct Failure {
  Handler handler;
  bool abort;
  const char* message;
};
std::optional<Failure> Armed;

void RaiseIfArmed(Handler Which) {
  if (!Armed || Armed->handler != Which) return;
  const Failure failure = *Armed;
  // Disarmed before raising, so the failure happens once, and an empty Armed later proves that the
  // handler ran. The copy keeps the message usable after the reset.
  Armed.reset();
  if (failure.abort) Abort();
  throw EInvalidOperation(failure.message);
}

class TRobustForm : public TForm {
  SX_DECLARE_CLASS(TRobustForm, TForm)
 public:
  using TForm::TForm;
  TButton* Button1 = nullptr;
  TTreeView* Tree = nullptr;
  int Clicks = 0;

  void FormCreate(TObject*) {
    // The nodes are added before the possible failure, so the tree holds five even when OnCreate
    // raises.
    for (int i = 1; i <= 5; ++i) Tree->Items()->Add(nullptr, Format("Node %d", {i}));
    RaiseIfArmed(Handler::OnCreate);
  }
  void ButtonClick(TObject*) {
    // Counted before raising, so a click whose handler fails still shows in Clicks.
    ++Clicks;
    RaiseIfArmed(Handler::OnClick);
  }
  void TreeChange(TObject*, TTreeNode*) { RaiseIfArmed(Handler::OnChange); }
  void TreeKeyDown(TObject*, WORD&, TShiftState) { RaiseIfArmed(Handler::OnKeyDown); }
  void TreeEdited(TObject*, TTreeNode*, String&) { RaiseIfArmed(Handler::OnEdited); }
};

TRobustForm* RobustForm = nullptr;

}  // namespace

// These strings tie the form text to the members; a name used there must be registered here with
// the same spelling.
SX_IMPLEMENT_CLASS(TRobustForm) {
  c.Field("Button1", &TRobustForm::Button1);
  c.Field("Tree", &TRobustForm::Tree);
  c.Method<&TRobustForm::FormCreate>("FormCreate");
  c.Method<&TRobustForm::ButtonClick>("ButtonClick");
  c.Method<&TRobustForm::TreeChange>("TreeChange");
  c.Method<&TRobustForm::TreeKeyDown>("TreeKeyDown");
  c.Method<&TRobustForm::TreeEdited>("TreeEdited");
}

namespace {

const char* const kRobustFormText =
    "object RobustForm: TRobustForm\n"
    "  Caption = 'Robust'\n"
    "  ClientHeight = 240\n"
    "  ClientWidth = 220\n"
    "  OnCreate = FormCreate\n"
    "  object Button1: TButton\n"
    "    Left = 10\n"
    "    Top = 3\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Go'\n"
    "    TabOrder = 0\n"
    "    OnClick = ButtonClick\n"
    "  end\n"
    "  object Tree: TTreeView\n"
    "    Left = 0\n"
    "    Top = 32\n"
    "    Width = 220\n"
    "    Height = 208\n"
    "    TabOrder = 1\n"
    "    OnChange = TreeChange\n"
    "    OnEdited = TreeEdited\n"
    "    OnKeyDown = TreeKeyDown\n"
    "  end\n"
    "end\n";

struct EscapeCase {
  const char* name;
  Failure failure;
  const wchar_t* boxText;  // null: no box
};

class EscapedExceptionTest : public RobustnessTest, public ::testing::WithParamInterface<EscapeCase> {
 protected:
  // Disarming comes first, so a failure left over from a stopped test cannot be raised while the
  // form is being destroyed.
  void TearDown() override {
    Armed.reset();
    RobustForm = nullptr;
    RobustnessTest::TearDown();
  }
  TTreeNode* Node(int Index) { return RobustForm->Tree->Items()->Item(Index); }
  HWND Top() { return RobustForm->Handle(); }
};

TEST_P(EscapedExceptionTest, IsReportedInOneBoxAndTheProgramGoesOn) {
  const EscapeCase& c = GetParam();
  const TestFormResource resource(L"TROBUSTFORM", kRobustFormText);
  BoxRecorder recorder;
  // Armed before the form is created, since OnCreate runs as part of that. The resource and the
  // recorder must also exist by then.
  Armed = c.failure;
  Application->CreateForm(ClassOf<TRobustForm>(), RobustForm);
  ASSERT_NE(RobustForm, nullptr);
  RobustForm->Show();
  hl::Pump();
  ASSERT_EQ(RobustForm->Tree->Items()->Count(), 5);
  ::SetFocus(RobustForm->Tree->Handle());
  hl::Pump();

  switch (c.failure.handler) {
    case Handler::OnCreate: break;
    case Handler::OnClick:
      hl::Click(Top(), 47, 15);
      EXPECT_EQ(RobustForm->Clicks, 1);
      break;
    case Handler::OnChange: ClickLabel(RobustForm->Tree, Node(2)); break;
    case Handler::OnKeyDown: hl::Key(Top(), VK_DOWN); break;
    case Handler::OnEdited:
      // F2 edits the selected node, so the selection comes first; Return then commits the text and
      // fires OnEdited.
      Node(3)->SetSelected(true);
      hl::Key(Top(), VK_F2);
      ASSERT_TRUE(RobustForm->Tree->IsEditing());
      hl::Type(Top(), "renamed");
      hl::Key(Top(), VK_RETURN);
      break;
  }
  hl::Pump();
  EXPECT_FALSE(Armed.has_value()) << "the handler did not run";

  if (c.boxText) {
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, c.boxText);
    EXPECT_EQ(recorder.boxes[0].caption, platform::Utf8ToWide(Application->Title()));
    EXPECT_TRUE(recorder.boxes[0].stopIcon);
  } else {
    EXPECT_TRUE(recorder.boxes.empty()) << "an EAbort showed: " << platform::WideToUtf8(recorder.boxes[0].text);
  }

  // The program goes on: the next click selects, the button still answers.
  ClickLabel(RobustForm->Tree, Node(4));
  // Node 4 is not the target of any earlier step, so finding it selected shows that this click
  // took effect.
  EXPECT_EQ(RobustForm->Tree->Selected(), Node(4));
  // The count is already 1 in the OnClick cases and 0 in the others, hence the relative check.
  const int clicks = RobustForm->Clicks;
  hl::Click(Top(), 47, 15);
  hl::Pump();
  EXPECT_EQ(RobustForm->Clicks, clicks + 1);
  // Still the same number of boxes: the follow-up clicks raised nothing new.
  EXPECT_EQ(recorder.boxes.size(), c.boxText ? 1u : 0u);
  EXPECT_TRUE(IsWindowVisible(Top()));
}

// A box message without closing punctuation gains a full stop, as "Key refused" does, while "No
// change!" stays as it is. Each handler is also run with an abort, which must show no box. The
// names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Handlers, EscapedExceptionTest,
    ::testing::Values(EscapeCase{"FormCreate", {Handler::OnCreate, false, "Form failed"}, L"Form failed."},
                      EscapeCase{"ButtonClick", {Handler::OnClick, false, "The button broke."}, L"The button broke."},
                      EscapeCase{"TreeChange", {Handler::OnChange, false, "No change!"}, L"No change!"},
                      EscapeCase{"TreeKeyDown", {Handler::OnKeyDown, false, "Key refused"}, L"Key refused."},
                      EscapeCase{"TreeEdited", {Handler::OnEdited, false, "Bad label"}, L"Bad label."},
                      EscapeCase{"FormCreateAborts", {Handler::OnCreate, true, ""}, nullptr},
                      EscapeCase{"ButtonClickAborts", {Handler::OnClick, true, ""}, nullptr},
                      EscapeCase{"TreeChangeAborts", {Handler::OnChange, true, ""}, nullptr},
                      EscapeCase{"TreeKeyDownAborts", {Handler::OnKeyDown, true, ""}, nullptr},
                      EscapeCase{"TreeEditedAborts", {Handler::OnEdited, true, ""}, nullptr}),
    [](const ::testing::TestParamInfo<EscapeCase>& p) { return std::string(p.param.name); });

}  // namespace
