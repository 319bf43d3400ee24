// A handler that frees or replaces its own control, raised by the mouse, the keyboard or
// a focus change.  The handlers below it on the stack return into a torn-down control:
// under ASan any touch of freed memory fails the test, and the events heard show that
// nothing more is raised on the control once it is gone.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "classlib/classes/Classes.h"
#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "classlib/treeview/TreeView.h"
#include "component_class/sxChgCompo.h"
#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/WinUser.h"

namespace hl = platform::headless;

namespace {

// Drives a small form through headless mouse and key input while one chosen event handler frees or
// replaces a control in the middle of its dispatch. The fixture wires the controls' events to
// logging handlers on the form, and these all end in Hear, which records the event and acts once
// on the one named by Trigger. Each Case supplies the trigger, the action, the input and the exact
// log expected. The test clears the log and arms the trigger only after the form is shown, so
// focus events from the set-up cannot count. Afterwards it checks the published field and clicks
// what is left.
enum class Act { kFree, kReplace };

// Plays both the form under test and the recorder. The handlers take the signatures the events
// need and pass only a label and the Sender to Hear, so one log holds the order across all
// controls.
class THandlerForm : public TForm {
  SX_DECLARE_CLASS(THandlerForm, TForm)
 public:
  using TForm::TForm;
  // The fixture fills these directly. The test reads them again after the input: null is expected
  // after a free, and a different object after a replacement.
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TPanel* Panel1 = nullptr;
  TTreeView* TreeView1 = nullptr;

  // The event that frees or replaces its target (the Sender, unless Target names one).
  std::string Trigger;
  Act Action = Act::kFree;
  // Called only when the trigger fires, so it looks up the control that exists at that moment.
  // Left empty, the Sender itself is the target.
  std::function<TControl*()> Target;
  std::vector<std::string> Heard;

  void HeardClick(TObject* Sender) { Hear("Click", Sender); }
  void HeardMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) { Hear("MouseDown", Sender); }
  void HeardMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) { Hear("MouseUp", Sender); }
  void HeardKeyDown(TObject* Sender, WORD&, TShiftState) { Hear("KeyDown", Sender); }
  void HeardKeyUp(TObject* Sender, WORD&, TShiftState) { Hear("KeyUp", Sender); }
  void HeardKeyPress(TObject* Sender, wchar_t&) { Hear("KeyPress", Sender); }
  void Enter(TObject* Sender) { Hear("Enter", Sender); }
  void Exit(TObject* Sender) { Hear("Exit", Sender); }
  void Change(TObject* Sender, TTreeNode*) { Hear("Change", Sender); }

 private:
  // Builds a label such as "Click(Button1)", records it and compares it with Trigger. The record
  // comes before the action, so the triggering event is itself in the expected list, and the name
  // is read while the component still exists.
  void Hear(const char* Event, TObject* Sender) {
    auto* component = dynamic_cast<TComponent*>(Sender);
    const std::string what = std::string(Event) + "(" + (component ? component->Name() : "?") + ")";
    Heard.push_back(what);
    // A label has at least its parentheses, so an empty Trigger matches nothing. Events during the
    // set-up, and those after the action, are therefore only recorded.
    if (what != Trigger) return;
    Trigger.clear();  // once: the replacement hears the same events
    TComponent* target = Target ? Target() : component;
    // The target may be the control whose event is still running. Nothing below touches Sender or
    // target again, as both can be gone on return. The other branch passes the target's own
    // runtime class, so a replacement is a new instance of the same class.
    if (Action == Act::kFree) target->Free();
    else ChangeComponentClass(target, TComponentClass(target->ClassType()));
  }
};

}  // namespace

// Publishes the fields under the names the fixture gives the components. The checks on the freed
// or replaced control rest on these fields following their components.
SX_IMPLEMENT_CLASS(THandlerForm) {
  c.Field("Button1", &THandlerForm::Button1);
  c.Field("Button2", &THandlerForm::Button2);
  c.Field("Panel1", &THandlerForm::Panel1);
  c.Field("TreeView1", &THandlerForm::TreeView1);
}

namespace {

// One row of the table. The heard list must match completely and in order, so an extra event
// raised on a control that is gone fails the case just as a lacking one does.
struct Case {
  const char* name;
  const char* trigger;
  Act action;
  std::function<void(THandlerForm&)> input;
  std::vector<std::string> heard;
  const char* gone;  // the field the handler freed or replaced
  // With preview on, the form hears the key first and is the Sender. The test then sets Target, so
  // that the control named by gone is hit and not the form.
  bool keyPreview = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Clicks the middle of a control in the form's client coordinates. Left and Top are relative to
// the parent, so the control must sit directly on the form. Button1 at 10,10 with size 80x25 is
// clicked at 50,22. Control is not used after the click, as a handler may have freed it.
void ClickOn(THandlerForm& Form, TControl* Control) {
  hl::Click(Form.Handle(), Control->Left() + Control->Width() / 2, Control->Top() + Control->Height() / 2);
  hl::Pump();
}

// Focuses the control, then sends the key to the form's window. The focus change must not raise
// the case's trigger, or the handler would act before the key is sent.
void KeyOn(THandlerForm& Form, TWinControl* Control, UINT Vk) {
  Control->SetFocus();
  hl::Pump();
  // Drops the Enter and Exit events of the focus change, so that the log begins with the key.
  Form.Heard.clear();
  hl::Key(Form.Handle(), Vk);
  hl::Pump();
}

// Reads the field's present value, so the result may be null. Any name other than the two tested
// yields TreeView1; a case on another control needs a line of its own here.
TControl* FieldOf(THandlerForm& Form, const std::string& Name) {
  if (Name == "Button1") return Form.Button1;
  if (Name == "Panel1") return Form.Panel1;
  return Form.TreeView1;
}

class FreedInHandlerTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    hl::Use();
    Form = new THandlerForm(nullptr);  // without AfterConstruction: no form resource
    Form->SetName("Form");
    Form->SetClientSize(300, 260);
    // The order of creation matters to the Tab cases: they expect Tab to go from TreeView1 to
    // Button1, and from Button1 to Button2.
    Form->Button1 = Add<TButton>("Button1", {10, 10, 80, 25});
    Form->Button2 = Add<TButton>("Button2", {100, 10, 80, 25});
    Form->Panel1 = Add<TPanel>("Panel1", {10, 50, 120, 40});
    Form->TreeView1 = Add<TTreeView>("TreeView1", {10, 100, 200, 150});
    TTreeNode* first = Form->TreeView1->Items()->Add(nullptr, "First");
    Form->TreeView1->Items()->Add(nullptr, "Second");
    // With First selected beforehand, a click on Second or the Down key is a real change of
    // selection. OnChange is not connected yet, so this selection is not logged.
    Form->TreeView1->SetSelected(first);
    for (TWinControl* c : std::vector<TWinControl*>{Form->Button1, Form->Button2, Form->Panel1, Form->TreeView1}) {
      c->OnClick = MakeEvent<&THandlerForm::HeardClick>(Form);
      c->OnMouseDown = MakeEvent<&THandlerForm::HeardMouseDown>(Form);
      c->OnMouseUp = MakeEvent<&THandlerForm::HeardMouseUp>(Form);
      c->OnKeyDown = MakeEvent<&THandlerForm::HeardKeyDown>(Form);
      c->OnKeyUp = MakeEvent<&THandlerForm::HeardKeyUp>(Form);
      c->OnKeyPress = MakeEvent<&THandlerForm::HeardKeyPress>(Form);
      c->OnEnter = MakeEvent<&THandlerForm::Enter>(Form);
      c->OnExit = MakeEvent<&THandlerForm::Exit>(Form);
    }
    Form->TreeView1->OnChange = MakeEvent<&THandlerForm::Change>(Form);
    // Heard as "KeyDown(Form)", which is expected only in the case that turns key preview on.
    Form->OnKeyDown = MakeEvent<&THandlerForm::HeardKeyDown>(Form);
    Form->Show();
    // Key input needs a form that holds the focus. The tree's mouse cases begin with
    // "Exit(Button1)", so Button1 is the control focused at this point.
    hl::SetSurfaceFocus(Form->Handle(), true);
    hl::Pump();
  }
  void TearDown() override {
    FreeAndNil(Form);
    hl::Use();
  }
  // The form is both owner and parent. Bounds is not used as a true rectangle: its right and
  // bottom members carry the width and the height.
  template <class T>
  T* Add(const char* Name, RECT Bounds) {
    T* c = Construct<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Bounds.left, Bounds.top, Bounds.right, Bounds.bottom);
    return c;
  }
  THandlerForm* Form = nullptr;
};

TEST_P(FreedInHandlerTest, TheControlGoesAndTheFormCarriesOn) {
  const Case& c = GetParam();
  // Kept for comparing addresses only. After the input it may point to freed memory and must not
  // be dereferenced.
  TControl* before = FieldOf(*Form, c.gone);
  Form->SetKeyPreview(c.keyPreview);
  Form->Trigger = c.trigger;
  Form->Action = c.action;
  if (c.keyPreview) Form->Target = [this, name = std::string(c.gone)] { return FieldOf(*Form, name); };
  Form->Heard.clear();
  c.input(*Form);

  EXPECT_EQ(Form->Heard, c.heard);
  EXPECT_TRUE(Form->Trigger.empty()) << "the trigger was never raised";
  TControl* after = FieldOf(*Form, c.gone);
  if (c.action == Act::kFree) {
    EXPECT_EQ(after, nullptr);
  } else {
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->Parent(), Form);
    EXPECT_TRUE(after->OnClick.Assigned()) << "the handlers came along";
  }
  // The form still answers a person: the other button clicks, and so does the new control.
  Form->Heard.clear();
  ClickOn(*Form, Form->Button2);
  std::vector<std::string> expected{"Click(Button2)"};
  // A freed control leaves null here, so only Button2 is clicked. A replaced button or panel is
  // clicked as well; a replaced tree is left out.
  if (after && after != Form->TreeView1) {
    ClickOn(*Form, after);
    expected.push_back("Click(" + after->Name() + ")");
  }
  // The clicks also log presses, releases and focus changes, which depend on where the focus was
  // left. Only the Click entries are compared.
  std::vector<std::string> clicks;
  for (const std::string& e : Form->Heard)
    if (e.starts_with("Click(")) clicks.push_back(e);
  EXPECT_EQ(clicks, expected);
}

// Tab is taken by the form before the control hears its key (no KeyDown).
const auto kClickButton1 = [](THandlerForm& f) { ClickOn(f, f.Button1); };
const auto kClickPanel1 = [](THandlerForm& f) { ClickOn(f, f.Panel1); };
// A press on the second row of the tree: its selection changes.  The release after a
// replacement reaches the new tree, under the pointer as the old one was.
const auto kClickSecondNode = [](THandlerForm& f) {
  // The message expects the item handle in the first bytes of the rectangle it will fill. A RECT
  // is aligned only for its LONG members, so it is given the handle's alignment, and the handle is
  // copied in by memcpy.
  alignas(HTREEITEM) RECT r{};
  HTREEITEM item = TTreeNodes::ToItem(f.TreeView1->Items()->Item(1));
  std::memcpy(static_cast<void*>(&r), &item, sizeof item);
  // TRUE asks for the rectangle of the item's text alone, so a point 4 pixels from its left edge
  // falls on the label.
  SendMessageW(f.TreeView1->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  hl::Click(f.Handle(), f.TreeView1->Left() + r.left + 4, f.TreeView1->Top() + (r.top + r.bottom) / 2);
  hl::Pump();
};

// In the mouse cases a button's Click comes before its MouseUp, so acting in Click ends the list
// there. By the space key, Click comes last, after KeyUp. When Tab moves the focus, the KeyUp goes
// to the newly focused Button2.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FreedInHandlerTest,
    ::testing::Values(
        Case{"ButtonClickFreesByMouse",
             "Click(Button1)",
             Act::kFree,
             kClickButton1,
             {"MouseDown(Button1)", "Click(Button1)"},
             "Button1"},
        Case{"ButtonClickReplacesByMouse",
             "Click(Button1)",
             Act::kReplace,
             kClickButton1,
             {"MouseDown(Button1)", "Click(Button1)"},
             "Button1"},
        Case{
            "ButtonMouseDownFrees", "MouseDown(Button1)", Act::kFree, kClickButton1, {"MouseDown(Button1)"}, "Button1"},
        Case{"ButtonMouseUpReplaces",
             "MouseUp(Button1)",
             Act::kReplace,
             kClickButton1,
             {"MouseDown(Button1)", "Click(Button1)", "MouseUp(Button1)"},
             "Button1"},
        Case{"PanelClickFreesByMouse",
             "Click(Panel1)",
             Act::kFree,
             kClickPanel1,
             {"MouseDown(Panel1)", "Click(Panel1)"},
             "Panel1"},
        Case{"PanelClickReplacesByMouse",
             "Click(Panel1)",
             Act::kReplace,
             kClickPanel1,
             {"MouseDown(Panel1)", "Click(Panel1)"},
             "Panel1"},
        Case{"ButtonKeyDownFrees",
             "KeyDown(Button1)",
             Act::kFree,
             [](THandlerForm& f) { KeyOn(f, f.Button1, VK_SPACE); },
             {"KeyDown(Button1)"},
             "Button1"},
        Case{"ButtonKeyPressReplaces",
             "KeyPress(Button1)",
             Act::kReplace,
             [](THandlerForm& f) { KeyOn(f, f.Button1, VK_SPACE); },
             {"KeyDown(Button1)", "KeyPress(Button1)"},
             "Button1"},
        Case{"ButtonClickReplacesBySpace",
             "Click(Button1)",
             Act::kReplace,
             [](THandlerForm& f) { KeyOn(f, f.Button1, VK_SPACE); },
             {"KeyDown(Button1)", "KeyPress(Button1)", "KeyUp(Button1)", "Click(Button1)"},
             "Button1"},
        Case{"FormKeyPreviewFreesTheFocusedButton",
             "KeyDown(Form)",
             Act::kFree,
             [](THandlerForm& f) { KeyOn(f, f.Button1, VK_SPACE); },
             {"KeyDown(Form)"},
             "Button1",
             true},
        Case{"ButtonEnterFreesByTab",
             "Enter(Button1)",
             Act::kFree,
             [](THandlerForm& f) {
               // Moving the focus to the tree raises Exit on Button1 but not Enter, so the trigger
               // stays armed for the Tab that follows.
               f.TreeView1->SetFocus();
               hl::Pump();
               f.Heard.clear();
               hl::Key(f.Handle(), VK_TAB);
               hl::Pump();
             },
             {"Exit(TreeView1)", "Enter(Button1)"},
             "Button1"},
        Case{"ButtonExitReplacesByTab",
             "Exit(Button1)",
             Act::kReplace,
             [](THandlerForm& f) { KeyOn(f, f.Button1, VK_TAB); },
             {"Exit(Button1)", "Enter(Button2)", "KeyUp(Button2)"},
             "Button1"},
        Case{"TreeChangeReplacesByMouse",
             "Change(TreeView1)",
             Act::kReplace,
             kClickSecondNode,
             {"Exit(Button1)", "Enter(TreeView1)", "Change(TreeView1)", "MouseUp(TreeView1)"},
             "TreeView1"},
        Case{"TreeChangeFreesByKey",
             "Change(TreeView1)",
             Act::kFree,
             [](THandlerForm& f) { KeyOn(f, f.TreeView1, VK_DOWN); },
             {"KeyDown(TreeView1)", "Change(TreeView1)"},
             "TreeView1"},
        Case{"TreeClickFreesByMouse",
             "Click(TreeView1)",
             Act::kFree,
             kClickSecondNode,
             {"Exit(Button1)", "Enter(TreeView1)", "Change(TreeView1)", "MouseDown(TreeView1)", "Click(TreeView1)"},
             "TreeView1"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
