// Replacing components that hold other components: containers with children of their
// own and of others, handlers across components, and classes that cannot replace.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/classes/Classes.h"
#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "component_class/sxChgCompo.h"
#include "platform/Headless.h"
#include "platform/WinUser.h"

namespace hl = platform::headless;

namespace {

// Every handler here says which object ran it, so that a handler left bound to a
// destroyed object is a use after free the sanitizer reports.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::string NameOf(TObject* Object) {
  auto* Component = dynamic_cast<TComponent*>(Object);
  return Component ? Component->Name() : std::string("?");
}

// A component without a window that owns a handler of its own.
class TNote : public TComponent {
  SX_DECLARE_CLASS(TNote, TComponent)
 public:
  using TComponent::TComponent;
  TNotifyEvent OnRing;
  void Ring(TObject* Sender) { Calls().push_back(Name() + ".Ring(" + NameOf(Sender) + ")"); }
};

// A container with published fields for the components it owns and a method of its own.
class TOuterPanel : public TPanel {
  SX_DECLARE_CLASS(TOuterPanel, TPanel)
 public:
  using TPanel::TPanel;
  TPanel* Inner1 = nullptr;
  TButton* Deep1 = nullptr;
  TNote* Note1 = nullptr;
  TButton* Stray1 = nullptr;
  void DeepClick(TObject* Sender) { Calls().push_back(Name() + ".DeepClick(" + NameOf(Sender) + ")"); }
};

class TOuterPanelEx : public TOuterPanel {
  SX_DECLARE_CLASS(TOuterPanelEx, TOuterPanel)
 public:
  using TOuterPanel::TOuterPanel;
};

// Refuses to finish loading while Armed: a replacement that fails after the old
// instance is gone.
class TBrittleNote : public TNote {
  SX_DECLARE_CLASS(TBrittleNote, TNote)
 public:
  using TNote::TNote;
  static inline bool Armed = false;

 protected:
  void Loaded() override {
    TNote::Loaded();
    if (Armed) throw EReadError("loading refused");
  }
};

// Made only with a setting of its own: no stream can make one anew.
class TFixedNote : public TNote {
  SX_DECLARE_CLASS(TFixedNote, TNote)
 public:
  TFixedNote(TComponent* AOwner, int ASetting) : TNote(AOwner), Setting(ASetting) {}
  const int Setting;
};

class TCaseForm : public TForm {
  SX_DECLARE_CLASS(TCaseForm, TForm)
 public:
  using TForm::TForm;
  TOuterPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Misnamed = nullptr;
  void FormClick(TObject* Sender) { Calls().push_back(Name() + ".FormClick(" + NameOf(Sender) + ")"); }
};

}  // namespace

SX_IMPLEMENT_CLASS(TNote) {
  c.Property("OnRing", &TNote::OnRing, &TNote::OnRing);
  c.Method<&TNote::Ring>("Ring");
}
SX_IMPLEMENT_CLASS(TOuterPanel) {
  c.Field("Inner1", &TOuterPanel::Inner1);
  c.Field("Deep1", &TOuterPanel::Deep1);
  c.Field("Note1", &TOuterPanel::Note1);
  c.Field("Stray1", &TOuterPanel::Stray1);
  c.Method<&TOuterPanel::DeepClick>("DeepClick");
}
SX_IMPLEMENT_CLASS(TOuterPanelEx) {}
SX_IMPLEMENT_CLASS(TFixedNote) {}
SX_IMPLEMENT_CLASS(TBrittleNote) {}
SX_IMPLEMENT_CLASS(TCaseForm) {
  c.Field("Panel1", &TCaseForm::Panel1);
  c.Field("Button1", &TCaseForm::Button1);
  c.Field("Button2", &TCaseForm::Button2);
  c.Field("Misnamed", &TCaseForm::Misnamed);
  c.Method<&TCaseForm::FormClick>("FormClick");
}

namespace {

void AddOwned(TComponent* Owner, std::vector<TComponent*>& List) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    List.push_back(Owner->Components(i));
    AddOwned(Owner->Components(i), List);
  }
}

std::vector<TComponent*> Tree(TComponent* Root) {
  std::vector<TComponent*> List{Root};
  AddOwned(Root, List);
  return List;
}

int Depth(const TComponent* Component) {
  int d = 0;
  for (const TComponent* c = Component->Owner(); c; c = c->Owner()) ++d;
  return d;
}

// Position among the parent's child windows, topmost first; -1 without a window.
int Stacking(TWinControl* Control) {
  if (!Control->HandleAllocated()) return -1;
  int i = 0;
  for (HWND w = GetWindow(GetParent(Control->Handle()), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++i)
    if (w == Control->Handle()) return i;
  return -1;
}

// The form as a person debugging it would list it: each component under its owner
// with its class, its place in its parent (control index, tab order, stacking), its
// text, what its published fields designate and what its handlers are bound to.  An
// object that is no longer in the form shows as <gone>.
std::string Describe(TForm* Form) {
  const std::vector<TComponent*> live = Tree(Form);
  auto label = [&](const TObject* Object) -> std::string {
    for (TComponent* c : live)
      if (c == Object) return c->Name().empty() ? c->ClassName() : c->Name();
    return "<gone>";
  };
  std::string out;
  for (TComponent* c : live) {
    out += std::string(static_cast<std::size_t>(2 * Depth(c)), ' ') + label(c) + ": " + c->ClassName();
    if (auto* control = dynamic_cast<TControl*>(c); control && control != Form) {
      out += " in " + (control->Parent() ? label(control->Parent()) : "none");
      if (TWinControl* parent = control->Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
          if (parent->Controls(i) == control) out += " #" + std::to_string(i);
      if (auto* windowed = dynamic_cast<TWinControl*>(control))
        out += " tab " + std::to_string(windowed->TabOrder()) + " z " + std::to_string(Stacking(windowed));
      if (!control->Text().empty()) out += " '" + control->Text() + "'";
    }
    for (TClass k = c->ClassType(); k; k = k->ClassParent())
      for (const TFieldInfo& f : k->OwnFields())
        if (TComponent* target = f.Get(c)) out += " " + f.Name + "=" + label(target);
    TPropList events;
    GetPropList(c->ClassInfo(), TTypeKinds{tkMethod}, events, true);
    for (PPropInfo e : events) {
      const TMethod m = GetMethodProp(c, e);
      if (!m.Assigned()) continue;
      const std::string target = label(m.Data);
      const auto* owner = dynamic_cast<const TComponent*>(m.Data);
      const std::string method = target == "<gone>" || !owner ? "?" : owner->MethodName(m.Code);
      out.append(" ").append(e->Name).append("=").append(target).append(".").append(method);
    }
    out += "\n";
  }
  return out;
}

// Raises every OnClick and OnRing in the form, in ownership order.
void FireAll(TForm* Form) {
  for (TComponent* c : Tree(Form))
    for (const char* name : {"OnClick", "OnRing"})
      if (PPropInfo e = GetPropInfo(c, name)) TNotifyEvent(GetMethodProp(c, e))(c);
}

template <class T>
T* Make(TComponent* Owner, const char* Name, TWinControl* Parent = nullptr) {
  T* c = Construct<T>(Owner);
  if constexpr (std::is_base_of_v<TControl, T>)
    if (Parent) c->SetParent(Parent);
  c->SetName(Name);
  return c;
}

// Panel1 on the form, owning Inner1 (on Panel1), Deep1 (on Inner1) and Note1.
struct Shape {
  TCaseForm* Form;
  TOuterPanel* Panel1;
  TPanel* Inner1;
  TButton* Deep1;
  TNote* Note1;
};

Shape NestedPanel(TCaseForm* Form) {
  Shape s{Form, nullptr, nullptr, nullptr, nullptr};
  s.Panel1 = Make<TOuterPanel>(Form, "Panel1", Form);
  s.Panel1->SetBounds(0, 0, 300, 120);
  s.Panel1->SetCaption("outer");
  s.Inner1 = Make<TPanel>(s.Panel1, "Inner1", s.Panel1);
  s.Inner1->SetBounds(5, 5, 200, 80);
  s.Inner1->SetCaption("inner");
  s.Deep1 = Make<TButton>(s.Panel1, "Deep1", s.Inner1);
  s.Deep1->SetBounds(5, 5, 80, 25);
  s.Deep1->SetCaption("deep");
  s.Note1 = Make<TNote>(s.Panel1, "Note1");
  return s;
}

struct ReplacementCase {
  const char* name;
  // Builds the form's content and returns the component to replace.
  std::function<TComponent*(TCaseForm*)> build;
  std::function<TComponentClass()> newClass;
  // After the replacement; for a refusal the exception's message, and nothing changes.
  const char* expected;
  bool refused;
  // Further checks on the survivors, with what build made.
  std::function<void(TCaseForm*, TComponent* Result)> check;
  std::vector<std::string> calls;  // what FireAll raises afterwards
};

void PrintTo(const ReplacementCase& Case, std::ostream* Out) { *Out << Case.name; }

class ReplacementTest : public ::testing::TestWithParam<ReplacementCase> {
 protected:
  void SetUp() override {
    hl::Use();
    Calls().clear();
    Form = new TCaseForm(nullptr);  // without AfterConstruction: no form resource
    Form->SetName("Form");
    Form->SetClientSize(320, 200);
  }
  void TearDown() override {
    FreeAndNil(Form);
    hl::Use();
  }
  TCaseForm* Form = nullptr;
};

// Kept objects, by name, that the checks compare with the survivors.
std::vector<TComponent*>& Kept() {
  static std::vector<TComponent*> kept;
  return kept;
}

TComponent* KeptNamed(const std::string& Name) {
  for (TComponent* c : Kept())
    if (c->Name() == Name) return c;
  return nullptr;
}

TEST_P(ReplacementTest, SurvivesRePointsOrRefuses) {
  const ReplacementCase& c = GetParam();
  Kept().clear();
  TComponent* instance = c.build(Form);
  Form->Show();
  hl::Pump();
  const std::string before = Describe(Form);
  const int windows = hl::LiveWindowCount();

  if (c.refused) {
    try {
      ChangeComponentClass(instance, c.newClass());
      ADD_FAILURE() << "not refused";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.expected);
    }
    EXPECT_EQ(Describe(Form), before) << "nothing changes";
    EXPECT_EQ(hl::LiveWindowCount(), windows);
  } else {
    TComponent* result = ChangeComponentClass(instance, c.newClass());
    hl::Pump();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ClassType(), c.newClass().ClassType());
    EXPECT_EQ(Describe(Form), c.expected) << "before:\n" << before;
    if (c.check) c.check(Form, result);
  }
  FireAll(Form);
  EXPECT_EQ(Calls(), c.calls);
  Kept().clear();
}

const ReplacementCase kCases[] = {
    {"NestedOwnedChildrenWithFieldsAndHandlers",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       s.Deep1->OnClick = MakeEvent<&TOuterPanel::DeepClick>(s.Panel1);  // in the stream
       s.Inner1->OnClick = MakeEvent<&TCaseForm::FormClick>(Form);       // not in the stream
       s.Note1->OnRing = MakeEvent<&TNote::Ring>(s.Note1);               // bound to itself
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TOuterPanelEx>(); },
     "Form: TCaseForm Panel1=Panel1\n"
     "  Panel1: TOuterPanelEx in Form #0 tab 0 z 0 'outer' Inner1=Inner1 Deep1=Deep1 Note1=Note1\n"
     "    Note1: TNote OnRing=Note1.Ring\n"
     "    Inner1: TPanel in Panel1 #0 tab 0 z 0 'inner' OnClick=Form.FormClick\n"
     "    Deep1: TButton in Inner1 #0 tab 0 z 0 'deep' OnClick=Panel1.DeepClick\n",
     false,
     [](TCaseForm* Form, TComponent* Result) {
       auto* panel = dynamic_cast<TOuterPanelEx*>(Result);
       ASSERT_NE(panel, nullptr);
       EXPECT_EQ(Form->Panel1, panel);
       EXPECT_EQ(panel->Inner1->Owner(), panel);
       EXPECT_EQ(panel->Deep1->BoundsRect(), (RECT{5, 5, 85, 30}));
       EXPECT_TRUE(IsWindowVisible(panel->Deep1->Handle()));
     },
     {"Note1.Ring(Note1)", "Form.FormClick(Inner1)", "Panel1.DeepClick(Deep1)"}},

    {"ChildControlsOwnedByTheFormKeepTheirPlaces",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       // Panel1 holds Button1, Inner1, Button2 in that order, tabbing Button2, Button1,
       // Inner1, and stacking Button2 on top; Inner1 holds Misnamed beside its own Deep1.
       TButton* b1 = Make<TButton>(Form, "Button1", s.Panel1);
       TButton* b2 = Make<TButton>(Form, "Button2", s.Panel1);
       TButton* b3 = Make<TButton>(Form, "Misnamed", s.Inner1);
       s.Panel1->SetControlIndex(b1, 0);
       b2->SetTabOrder(0);
       b1->SetTabOrder(1);
       b1->SetBounds(210, 5, 60, 25);
       b2->SetBounds(210, 40, 60, 25);
       b3->SetBounds(90, 5, 60, 25);
       b1->SetCaption("one");
       b2->SetCaption("two");
       b3->SetCaption("three");
       b1->Handle();
       SetWindowPos(b2->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
       Kept() = {b1, b2, b3};
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TOuterPanelEx>(); },
     "Form: TCaseForm Panel1=Panel1 Button1=Button1 Button2=Button2 Misnamed=Misnamed\n"
     "  Button1: TButton in Panel1 #0 tab 1 z 1 'one'\n"
     "  Button2: TButton in Panel1 #2 tab 0 z 0 'two'\n"
     "  Misnamed: TButton in Inner1 #1 tab 1 z 1 'three'\n"
     "  Panel1: TOuterPanelEx in Form #0 tab 0 z 0 'outer' Inner1=Inner1 Deep1=Deep1 Note1=Note1\n"
     "    Note1: TNote\n"
     "    Inner1: TPanel in Panel1 #1 tab 2 z 2 'inner'\n"
     "    Deep1: TButton in Inner1 #0 tab 0 z 0 'deep'\n",
     false,
     [](TCaseForm* Form, TComponent*) {
       EXPECT_EQ(Form->Button1, KeptNamed("Button1")) << "the same object, not a copy";
       EXPECT_EQ(Form->Button2, KeptNamed("Button2"));
       EXPECT_EQ(Form->Misnamed, KeptNamed("Misnamed"));
       for (TButton* b : {Form->Button1, Form->Button2, Form->Misnamed}) EXPECT_TRUE(IsWindowVisible(b->Handle()));
       EXPECT_EQ(Form->Button1->BoundsRect(), (RECT{210, 5, 270, 30}));
     },
     {}},

    {"HandlersOfTheFormOnTheInstanceAndOfTheFormBoundToIt",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       s.Panel1->OnClick = MakeEvent<&TCaseForm::FormClick>(Form);
       Form->OnClick = MakeEvent<&TOuterPanel::DeepClick>(s.Panel1);
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TOuterPanelEx>(); },
     "Form: TCaseForm Panel1=Panel1 OnClick=Panel1.DeepClick\n"
     "  Panel1: TOuterPanelEx in Form #0 tab 0 z 0 'outer' Inner1=Inner1 Deep1=Deep1 Note1=Note1 "
     "OnClick=Form.FormClick\n"
     "    Note1: TNote\n"
     "    Inner1: TPanel in Panel1 #0 tab 0 z 0 'inner'\n"
     "    Deep1: TButton in Inner1 #0 tab 0 z 0 'deep'\n",
     false,
     nullptr,
     {"Panel1.DeepClick(Form)", "Form.FormClick(Panel1)"}},

    {"AnotherComponentsHandlerBoundToTheInstance",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       TButton* b1 = Make<TButton>(Form, "Button1", Form);
       b1->SetBounds(0, 150, 60, 25);
       b1->OnClick = MakeEvent<&TOuterPanel::DeepClick>(s.Panel1);
       Kept() = {b1};
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TOuterPanelEx>(); },
     "Form: TCaseForm Panel1=Panel1 Button1=Button1\n"
     "  Button1: TButton in Form #0 tab 0 z 0 OnClick=Panel1.DeepClick\n"
     "  Panel1: TOuterPanelEx in Form #1 tab 1 z 1 'outer' Inner1=Inner1 Deep1=Deep1 Note1=Note1\n"
     "    Note1: TNote\n"
     "    Inner1: TPanel in Panel1 #0 tab 0 z 0 'inner'\n"
     "    Deep1: TButton in Inner1 #0 tab 0 z 0 'deep'\n",
     false,
     [](TCaseForm* Form, TComponent* Result) {
       EXPECT_EQ(Form->Button1, KeptNamed("Button1"));
       EXPECT_EQ(Form->Button1->OnClick.Method().Data, Result);
     },
     {"Panel1.DeepClick(Button1)"}},

    {"HandlersBoundToOwnedSubComponents",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       s.Panel1->OnClick = MakeEvent<&TNote::Ring>(s.Note1);  // the instance's own, on what it owns
       s.Deep1->OnClick = MakeEvent<&TNote::Ring>(s.Note1);   // one owned component's, on another
       TButton* b1 = Make<TButton>(Form, "Button1", Form);    // outside, on what it owns
       b1->SetBounds(0, 150, 60, 25);
       b1->OnClick = MakeEvent<&TNote::Ring>(s.Note1);
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TOuterPanelEx>(); },
     "Form: TCaseForm Panel1=Panel1 Button1=Button1\n"
     "  Button1: TButton in Form #0 tab 0 z 0 OnClick=Note1.Ring\n"
     "  Panel1: TOuterPanelEx in Form #1 tab 1 z 1 'outer' Inner1=Inner1 Deep1=Deep1 Note1=Note1 "
     "OnClick=Note1.Ring\n"
     "    Note1: TNote\n"
     "    Inner1: TPanel in Panel1 #0 tab 0 z 0 'inner'\n"
     "    Deep1: TButton in Inner1 #0 tab 0 z 0 'deep' OnClick=Note1.Ring\n",
     false,
     [](TCaseForm*, TComponent* Result) {
       auto* panel = dynamic_cast<TOuterPanel*>(Result);
       ASSERT_NE(panel, nullptr);
       EXPECT_EQ(panel->OnClick.Method().Data, panel->Note1) << "the re-created Note1";
     },
     {"Note1.Ring(Button1)", "Note1.Ring(Panel1)", "Note1.Ring(Deep1)"}},

    {"OwnedComponentsTheStreamDoesNotCarry",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       // Owned by Panel1 but placed on the form; owned by Inner1 and placed on it.
       TButton* stray = Make<TButton>(s.Panel1, "Stray1", Form);
       stray->SetBounds(0, 150, 60, 25);
       stray->SetCaption("stray");
       stray->OnClick = MakeEvent<&TOuterPanel::DeepClick>(s.Panel1);
       TNote* nested = Make<TNote>(s.Inner1, "Note2");
       nested->OnRing = MakeEvent<&TNote::Ring>(s.Note1);
       Kept() = {stray, nested};
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TOuterPanelEx>(); },
     "Form: TCaseForm Panel1=Panel1\n"
     "  Panel1: TOuterPanelEx in Form #1 tab 1 z 1 'outer' Inner1=Inner1 Deep1=Deep1 Note1=Note1 Stray1=Stray1\n"
     "    Note1: TNote\n"
     "    Inner1: TPanel in Panel1 #0 tab 0 z 0 'inner'\n"
     "      Note2: TNote OnRing=Note1.Ring\n"
     "    Deep1: TButton in Inner1 #0 tab 0 z 0 'deep'\n"
     "    Stray1: TButton in Form #0 tab 0 z 0 'stray' OnClick=Panel1.DeepClick\n",
     false,
     [](TCaseForm*, TComponent* Result) {
       auto* panel = dynamic_cast<TOuterPanel*>(Result);
       ASSERT_NE(panel, nullptr);
       EXPECT_EQ(panel->Stray1, KeptNamed("Stray1"));
       EXPECT_EQ(panel->Inner1->FindComponent("Note2"), KeptNamed("Note2"));
     },
     {"Note1.Ring(Note2)", "Panel1.DeepClick(Stray1)"}},

    {"AnAncestorClassIsRefused",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       s.Deep1->OnClick = MakeEvent<&TOuterPanel::DeepClick>(s.Panel1);
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TPanel>(); },
     "Cannot replace Panel1 (TOuterPanel) by a TPanel: the new class must be TOuterPanel or a descendant of it",
     true,
     nullptr,
     {"Panel1.DeepClick(Deep1)"}},

    {"AnUnrelatedClassIsRefused",
     [](TCaseForm* Form) -> TComponent* { return NestedPanel(Form).Panel1; },
     []() -> TComponentClass { return ClassOf<TNote>(); },
     "Cannot replace Panel1 (TOuterPanel) by a TNote: the new class must be TOuterPanel or a descendant of it",
     true,
     nullptr,
     {}},

    {"AnOwnedComponentThatCannotBeMadeAnewIsRefused",
     [](TCaseForm* Form) -> TComponent* {
       Shape s = NestedPanel(Form);
       (new TFixedNote(s.Panel1, 7))->SetName("Fixed1");
       return s.Panel1;
     },
     []() -> TComponentClass { return ClassOf<TOuterPanelEx>(); },
     "Cannot replace Panel1 (TOuterPanel): it owns Fixed1 (TFixedNote), which cannot be made anew from its class",
     true,
     nullptr,
     {}},

    {"AFieldThatCouldNotHoldTheNewInstanceIsRefused",
     [](TCaseForm* Form) -> TComponent* {
       // Named before it joined the form, so the field TButton* Misnamed never took it.
       auto* note = Make<TNote>(nullptr, "Misnamed");
       Form->InsertComponent(note);
       return note;
     },
     []() -> TComponentClass { return ClassOf<TNote>(); },
     "Cannot replace Misnamed (TNote) by a TNote: the field TCaseForm.Misnamed holds a TButton",
     true,
     nullptr,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplacementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReplacementCase>& Info) { return Info.param.name; });

}  // namespace

namespace {

// A form is a container too: it comes back with its controls nested as they were, and
// keeps its name, as the old form is gone before the new one takes it.
TEST(ReplaceFormTest, AFormComesBackWithItsControls) {
  hl::Use();
  TForm* old = new TForm(nullptr);
  old->SetName("Dialog1");
  old->SetCaption("Dialog");
  old->SetClientSize(200, 120);
  TPanel* panel = Make<TPanel>(old, "Panel1", old);
  panel->SetAlign(alTop);
  panel->SetHeight(40);
  TButton* button = Make<TButton>(old, "Button1", panel);
  button->SetBounds(10, 5, 75, 25);
  button->SetCaption("Go");
  old->Show();
  hl::Pump();

  auto* result = dynamic_cast<TForm*>(ChangeComponentClass(old, ClassOf<TForm>()));
  ASSERT_NE(result, nullptr);
  hl::Pump();
  EXPECT_EQ(result->Name(), "Dialog1");
  EXPECT_EQ(result->Caption(), "Dialog");
  ASSERT_EQ(result->ComponentCount(), 2);
  auto* newPanel = dynamic_cast<TPanel*>(result->FindComponent("Panel1"));
  auto* newButton = dynamic_cast<TButton*>(result->FindComponent("Button1"));
  ASSERT_NE(newPanel, nullptr);
  ASSERT_NE(newButton, nullptr);
  EXPECT_EQ(newPanel->Parent(), result);
  EXPECT_EQ(newButton->Parent(), newPanel);
  EXPECT_EQ(newButton->Caption(), "Go");
  EXPECT_EQ(newPanel->BoundsRect(), (RECT{0, 0, 200, 40}));
  EXPECT_TRUE(IsWindowVisible(result->Handle())) << "it was shown, and so is its replacement";
  EXPECT_TRUE(IsWindowVisible(newButton->Handle()));
  result->Free();
  hl::Use();
}

}  // namespace

namespace {

// What the stream does not carry is looked after on a failure too: children of others
// stay on the new instance, and the old instance's components that the stream does not
// carry go as they would have with it; nothing leaks, nothing dangles.
TEST(ReplaceFailureTest, AFailedReadKeepsTheChildrenOfOthersAndLeaksNothing) {
  hl::Use();
  auto* form = new TCaseForm(nullptr);
  Shape s = NestedPanel(form);
  TButton* kept = Make<TButton>(form, "Button1", s.Inner1);
  Make<TButton>(s.Panel1, "Stray1", form);
  Make<TBrittleNote>(s.Panel1, "Brittle1");
  form->Show();
  hl::Pump();
  const int components = form->ComponentCount();

  TBrittleNote::Armed = true;
  EXPECT_THROW(ChangeComponentClass(s.Panel1, ClassOf<TOuterPanelEx>()), EReadError);
  TBrittleNote::Armed = false;
  hl::Pump();
  auto* fresh = dynamic_cast<TOuterPanelEx*>(form->Panel1);
  ASSERT_NE(fresh, nullptr) << "the new instance took the name before the failure";
  EXPECT_EQ(form->ComponentCount(), components);
  EXPECT_EQ(form->Button1, kept);
  EXPECT_EQ(kept->Parent(), fresh) << "parked on the new instance, not orphaned";
  EXPECT_TRUE(IsWindowVisible(kept->Handle()));
  EXPECT_EQ(fresh->Stray1, nullptr) << "freed with what the old instance owned";
  form->Free();
  hl::Use();
}

}  // namespace

namespace {

// A top-aligned panel with a top-aligned sibling below it comes back above that sibling,
// where the eye finds it; the tab order puts it last, as a control newly given a parent.
TEST(ReplaceAlignedTest, ATopAlignedPanelKeepsItsPlaceAboveItsSibling) {
  hl::Use();
  auto* form = new TCaseForm(nullptr);
  form->SetClientSize(200, 150);
  auto* top = Make<TOuterPanel>(form, "Panel1", form);
  auto* below = Make<TPanel>(form, "Inner1", form);
  auto* rest = Make<TPanel>(form, "Deep1", form);
  const struct {
    TPanel* panel;
    TAlign align;
    int height;
    TColor color;
  } layout[] = {
      {top, alTop, 40, TColor{0x0000FF}}, {below, alTop, 30, TColor{0xFF0000}}, {rest, alClient, 0, TColor{0x00FF00}}};
  for (const auto& l : layout) {
    l.panel->SetAlign(l.align);
    if (l.height) l.panel->SetHeight(l.height);
    l.panel->SetColor(l.color);
    l.panel->SetTabStop(true);
  }
  form->Show();
  hl::Pump();
  HWND window = form->Handle();
  const auto colourAt = [&](int y) { return hl::PixelColor(window, 100, y); };
  ASSERT_EQ(colourAt(20), COLORREF{0x0000FF});

  auto* fresh = dynamic_cast<TOuterPanelEx*>(ChangeComponentClass(top, ClassOf<TOuterPanelEx>()));
  ASSERT_NE(fresh, nullptr);
  hl::Pump();
  EXPECT_EQ(fresh->BoundsRect(), (RECT{0, 0, 200, 40}));
  EXPECT_EQ(below->BoundsRect(), (RECT{0, 40, 200, 70}));
  EXPECT_EQ(rest->BoundsRect(), (RECT{0, 70, 200, 150}));
  EXPECT_EQ(colourAt(20), COLORREF{0x0000FF}) << "the replaced panel is still on top";
  EXPECT_EQ(colourAt(55), COLORREF{0xFF0000});
  EXPECT_EQ(colourAt(100), COLORREF{0x00FF00});
  EXPECT_EQ(fresh->TabOrder(), 2) << "last in the tab order";
  EXPECT_EQ(below->TabOrder(), 0);
  form->Free();
  hl::Use();
}

}  // namespace
