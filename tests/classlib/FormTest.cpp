/*
 * Checks forms against a headless window system: size and frame, centring, focus, closing, and
 * loading from and writing to form resources. Tests set up a screen, build a form directly or
 * through CreateForm with a temporary resource, then act as the person or the window manager would
 * and compare window rectangles, focus or text. Application owns the forms and the fixture
 * destroys them after each test, so globals that pointed to them are stale from then on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "classlib/classes/ObjectText.h"
#include "classlib/controls/Application.h"
#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "classlib/treeview/TreeView.h"
#include "platform/Headless.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"
#include "tests/classlib/MainFormSurface.h"
#include "tests/classlib/TestFormResource.h"

namespace hl = platform::headless;

namespace {

class FormTest : public ::testing::Test {
 protected:
  // Starts each test on a default desktop; a test that needs another screen or frame calls Use
  // again before it makes its form.
  void SetUp() override { hl::Use(); }
  void TearDown() override { Application->DestroyComponents(); }
};

TEST_F(FormTest, ClientAreaHasExactlyTheStoredSizeWhateverTheFrame) {
  hl::Options options;
  // The extents run left, top, right, bottom. This frame makes the outer window 203 + 8 = 211 wide
  // and 259 + 32 = 291 high, while the client area must stay at 203 by 259.
  options.frame = platform::FrameExtents{4, 28, 4, 4};
  hl::Use(options);
  TForm* form = Construct<TForm>(Application);
  form->SetClientSize(203, 259);
  RECT client;
  ASSERT_TRUE(GetClientRect(form->Handle(), &client));
  EXPECT_EQ(client, (RECT{0, 0, 203, 259}));
  RECT outer;
  GetWindowRect(form->Handle(), &outer);
  EXPECT_EQ(form->Width(), outer.right - outer.left);
  EXPECT_EQ(form->ClientWidth(), 203);
  EXPECT_EQ(form->ClientHeight(), 259);
}

TEST_F(FormTest, BorderIconsGiveTheWindowStyle) {
  TForm* form = Construct<TForm>(Application);
  const auto style = static_cast<DWORD>(GetWindowLongW(form->Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CAPTION),
            WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CAPTION);
  // Dropping the minimize and maximize icons must clear just those two bits on the existing
  // window; the sizing border stays.
  form->SetBorderIcons({biSystemMenu});
  const auto after = static_cast<DWORD>(GetWindowLongW(form->Handle(), GWL_STYLE));
  EXPECT_EQ(after & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), WS_SYSMENU | WS_THICKFRAME);
  // Without WS_CHILD and without a parent, the form is a top-level window.
  EXPECT_EQ(after & WS_CHILD, 0u);
  EXPECT_EQ(GetParent(form->Handle()), nullptr);
}

struct CenterCase {
  const char* name;
  int screenWidth;
  int screenHeight;
  platform::FrameExtents frame;
};

// Runs the same test once per screen and frame listed in the instantiation below.
class CenterTest : public FormTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(CenterTest, FirstShowingCentresTheOuterWindowOnThePrimaryScreen) {
  const CenterCase& c = GetParam();
  hl::Options options;
  options.screenWidth = c.screenWidth;
  options.screenHeight = c.screenHeight;
  options.frame = c.frame;
  hl::Use(options);
  TForm* form = Construct<TForm>(Application);
  // A place far from the centre, so a form that was never moved would fail.
  form->SetBounds(421, 219, 10, 10);
  form->SetClientSize(203, 259);
  form->SetPosition(poMainFormCenter);
  form->Show();
  RECT outer;
  GetWindowRect(form->Handle(), &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // With the "framed" case the outer width is 203 + 5 + 5 = 213, giving (1280 - 213) / 2 = 533.
  // With "tooSmall" it is 211 on a screen of 150, so the half difference is -30 and the desktop's
  // left edge is used instead.
  EXPECT_EQ(outer.left, std::max((c.screenWidth - width) / 2, GetSystemMetrics(SM_XVIRTUALSCREEN)));
  EXPECT_EQ(outer.top, std::max((c.screenHeight - height) / 2, GetSystemMetrics(SM_YVIRTUALSCREEN)));
  EXPECT_EQ(form->Left(), outer.left);

  // Centring belongs to the first showing: after a move, hiding and showing again must keep the
  // new place.
  form->SetBounds(30, 40, form->Width(), form->Height());
  form->Hide();
  form->Show();
  EXPECT_EQ(form->Left(), 30);
  EXPECT_EQ(form->Top(), 40);
}

INSTANTIATE_TEST_SUITE_P(Screens, CenterTest,
                         ::testing::Values(CenterCase{"plain", 1280, 1024, {}},
                                           CenterCase{"framed", 1280, 1024, {5, 25, 5, 6}},
                                           CenterCase{"odd", 1001, 777, {1, 1, 2, 2}},
                                           CenterCase{"tooSmall", 150, 120, {4, 20, 4, 4}}),
                         [](const ::testing::TestParamInfo<CenterCase>& p) { return std::string(p.param.name); });

// A desktop whose window manager tells its frame only after the window was centred
// without it (a slow one under load, or one that tells it only when the window maps).
class LateFrameTest : public FormTest {
 protected:
  // Left, top, right, bottom: it adds 2 to the width and 25 to the height.
  static constexpr platform::FrameExtents kFrame{1, 20, 1, 5};

  // Shows the form while no frame is known, so it is centred as if it had none.
  TForm* ShownCentred() {
    TForm* form = Construct<TForm>(Application);
    form->SetBounds(421, 219, 10, 10);
    form->SetClientSize(203, 259);
    form->SetPosition(poMainFormCenter);
    form->Show();
    return form;
  }
  static RECT Outer(TForm* form) {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    return r;
  }
  // A client rectangle starts at 0, 0, so its right and bottom are the size.
  static SIZE Client(TForm* form) {
    RECT r;
    GetClientRect(form->Handle(), &r);
    return SIZE{r.right, r.bottom};
  }
};

TEST_F(LateFrameTest, TheCentredWindowIsCentredAgainWithTheFrame) {
  TForm* form = ShownCentred();
  // (1280 - 203) / 2 = 538 and (1024 - 259) / 2 = 382, both rounded down.
  EXPECT_EQ(Outer(form), (RECT{538, 382, 741, 641}));  // centred on the client size alone
  hl::TellFrameExtents(form->Handle(), kFrame);
  const RECT outer = Outer(form);
  EXPECT_EQ(outer.right - outer.left, 203 + 1 + 1);
  EXPECT_EQ(outer.bottom - outer.top, 259 + 20 + 5);
  // The outer size is now 205 by 284, so the window moves from 538, 382 to 537, 370 and the client
  // size is kept.
  EXPECT_EQ(outer.left, (1280 - 205) / 2);
  EXPECT_EQ(outer.top, (1024 - 284) / 2);
  EXPECT_EQ(form->Left(), outer.left);
  EXPECT_EQ(form->Top(), outer.top);
  const SIZE client = Client(form);
  EXPECT_EQ(client.cx, 203);
  EXPECT_EQ(client.cy, 259);
  EXPECT_EQ(form->ClientHeight(), 259);
}

TEST_F(LateFrameTest, AWindowThePersonResizedStaysWhereItIs) {
  TForm* form = ShownCentred();
  // A resize coming from the desktop, not from the form's own methods, must cancel the pending
  // second centring.
  hl::ResizeSurface(form->Handle(), 250, 300);
  const RECT before = Outer(form);
  hl::TellFrameExtents(form->Handle(), kFrame);
  const RECT after = Outer(form);
  // The outer rectangle grows around the client area the person left, no more.
  EXPECT_EQ(after, (RECT{before.left - 1, before.top - 20, before.right + 1, before.bottom + 5}));
  EXPECT_EQ(Client(form).cx, 250);
}

TEST_F(LateFrameTest, AWindowTheProgramMovedStaysWhereItIs) {
  TForm* form = ShownCentred();
  form->SetBounds(30, 40, form->Width(), form->Height());
  hl::TellFrameExtents(form->Handle(), kFrame);
  // The client area stays at 30, 40 and the frame grows outwards: left 30 - 1 = 29, top 40 - 20 =
  // 20.
  EXPECT_EQ(Outer(form), (RECT{29, 20, 29 + 205, 20 + 284}));
  EXPECT_EQ(Client(form).cx, 203);
}

TEST_F(LateFrameTest, OnlyTheFirstFrameRecentres) {
  TForm* form = ShownCentred();
  hl::TellFrameExtents(form->Handle(), kFrame);
  form->SetBounds(30, 40, form->Width(), form->Height());
  hl::TellFrameExtents(form->Handle(), platform::FrameExtents{4, 30, 4, 4});
  // The client area starts at 31, 60 inside the first frame. The new frame is laid around that
  // point, which gives 31 - 4 = 27 and 60 - 30 = 30; a second centring would move it away.
  EXPECT_EQ(Outer(form).left, 30 + 1 - 4);
  EXPECT_EQ(Outer(form).top, 40 + 20 - 30);
}

TEST_F(FormTest, TooSmallScreenPutsTheWindowAtTheDesktopEdge) {
  hl::Options options;
  options.screenWidth = 100;
  options.screenHeight = 100;
  hl::Use(options);
  TForm* form = Construct<TForm>(Application);
  form->SetClientSize(203, 259);
  form->SetPosition(poScreenCenter);
  form->Show();
  // Half the difference would be negative in both directions, (100 - 203) / 2 across, which would
  // put the title bar off the screen. The edge of the desktop is the lower bound.
  EXPECT_EQ(form->Left(), GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(form->Top(), GetSystemMetrics(SM_YVIRTUALSCREEN));
}

TEST_F(FormTest, ActiveControlIsRecordedThenFocusedWhenTheFormIsActivated) {
  TForm* form = Construct<TForm>(Application);
  TButton* first = Construct<TButton>(form);
  first->SetParent(form);
  TButton* second = Construct<TButton>(form);
  second->SetParent(form);
  second->SetTop(40);
  // The window is not showing yet, so the choice can only be remembered; Show then turns it into
  // real focus.
  form->SetActiveControl(second);
  EXPECT_EQ(form->ActiveControl(), second);
  EXPECT_FALSE(second->Focused());
  form->Show();
  EXPECT_TRUE(form->Active());
  EXPECT_TRUE(second->Focused());
  EXPECT_EQ(form->ActiveControl(), second);

  first->SetVisible(false);
  // A hidden control cannot take the focus. The call must throw and leave the focus where it was.
  EXPECT_THROW(form->SetActiveControl(first), EInvalidOperation);
  EXPECT_TRUE(second->Focused());
}

TEST_F(FormTest, WithoutActiveControlTheFirstTabStopGetsTheFocus) {
  TForm* form = Construct<TForm>(Application);
  TButton* b = Construct<TButton>(form);
  b->SetParent(form);
  form->Show();
  EXPECT_TRUE(b->Focused());
}

TEST_F(FormTest, EnterAndExitFollowTheFocus) {
  // The handlers cast Sender to TComponent unchecked, so they may be attached to components only.
  struct Log : TObject {
    std::string text;
    void Enter(TObject* Sender) { text += "enter " + static_cast<TComponent*>(Sender)->Name() + ";"; }
    void Exit(TObject* Sender) { text += "exit " + static_cast<TComponent*>(Sender)->Name() + ";"; }
  } log;
  TForm* form = Construct<TForm>(Application);
  TButton* a = Construct<TButton>(form);
  a->SetName("A");
  a->SetParent(form);
  TButton* b = Construct<TButton>(form);
  b->SetName("B");
  b->SetParent(form);
  for (TButton* x : {a, b}) {
    x->OnEnter = MakeEvent<&Log::Enter>(&log);
    x->OnExit = MakeEvent<&Log::Exit>(&log);
  }
  form->Show();
  b->SetFocus();
  // Show gives the focus to A, the first button created. Moving it to B reports the exit of the
  // old control before the entry of the new one.
  EXPECT_EQ(log.text, "enter A;exit A;enter B;");
}

TEST_F(FormTest, ClosingTheMainFormEndsTheLoopButKeepsTheWindow) {
  TForm* form = nullptr;
  // The first form made through CreateForm becomes the main form, which is what ties its closing
  // to the end of the program.
  Application->CreateForm(ClassOf<TForm>(), form);
  ASSERT_EQ(Application->MainForm(), form);
  form->Show();
  hl::RequestClose(form->Handle());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(IsWindow(form->Handle()));
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  MSG msg;
  // GetMessageW returns FALSE only for the quit message, so this shows that a message loop would
  // stop, even though the window still exists and is visible.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
}

TEST_F(FormTest, OnCloseCanRefuse) {
  struct Refuser : TObject {
    // Action is passed by reference; setting it to caNone calls the closing off, so the
    // application goes on running.
    void Closing(TObject* /*Sender*/, TCloseAction& Action) { Action = caNone; }
  } refuser;
  TForm* form = nullptr;
  Application->CreateForm(ClassOf<TForm>(), form);
  form->OnClose = MakeEvent<&Refuser::Closing>(&refuser);
  form->Show();
  hl::RequestClose(form->Handle());
  EXPECT_FALSE(Application->Terminated());
}

// A form with a resource of its own whose OnCreate fails.
class TFailingForm : public TForm {
  SX_DECLARE_CLASS(TFailingForm, TForm)
 public:
  using TForm::TForm;
  TButton* Button1 = nullptr;
  // Set from inside the handler, because after CreateForm returns it is too late to tell when the
  // reference was assigned.
  bool referenceSetInOnCreate = false;
  void FormCreate(TObject* Sender);
};

TFailingForm* FailingForm = nullptr;

SX_IMPLEMENT_CLASS(TFailingForm) {
  c.Field("Button1", &TFailingForm::Button1);
  c.Method<&TFailingForm::FormCreate>("FormCreate");
}

void TFailingForm::FormCreate(TObject* /*Sender*/) {
  // Must come before the throw. It holds if CreateForm stores the new form in the caller's
  // variable before OnCreate runs, on which handlers using the global depend.
  referenceSetInOnCreate = FailingForm == this;
  throw EInvalidOperation("OnCreate failed");
}

TEST_F(FormTest, ReadsItsResourceAndReportsAFailingOnCreate) {
  const TestFormResource resource(L"TFAILINGFORM",
                                  "object FailingForm: TFailingForm\n"
                                  "  Caption = 'Failing'\n"
                                  "  ClientHeight = 50\n"
                                  "  ClientWidth = 120\n"
                                  "  OnCreate = FormCreate\n"
                                  "  object Button1: TButton\n"
                                  "    Left = 5\n"
                                  "    Top = 6\n"
                                  "    Caption = 'Go'\n"
                                  "    TabOrder = 0\n"
                                  "  end\n"
                                  "end\n");
  // The exception from OnCreate must not leave this call: it is shown in a message box and the
  // form stays usable.
  Application->CreateForm(ClassOf<TFailingForm>(), FailingForm);
  ASSERT_NE(FailingForm, nullptr);
  EXPECT_TRUE(FailingForm->referenceSetInOnCreate);
  // The thrown message has no full stop; the report adds it.
  EXPECT_EQ(platform::testing::LastMessageBox().text, L"OnCreate failed.");
  ASSERT_NE(FailingForm->Button1, nullptr);
  EXPECT_EQ(FailingForm->Button1->Caption(), "Go");
  EXPECT_EQ(FailingForm->Button1->Parent(), FailingForm);
  ASSERT_TRUE(FailingForm->HandleAllocated());
  // Creating the form makes its window but does not show it.
  EXPECT_FALSE(IsWindowVisible(FailingForm->Handle()));
  RECT client;
  GetClientRect(FailingForm->Handle(), &client);
  EXPECT_EQ(client, (RECT{0, 0, 120, 50}));
  wchar_t text[32] = {};
  GetWindowTextW(FailingForm->Handle(), text, 32);
  EXPECT_STREQ(text, L"Failing");
  FailingForm = nullptr;
}

}  // namespace

namespace {

// Streamed tab orders that differ from the creation order.
class TTabForm : public TForm {
  SX_DECLARE_CLASS(TTabForm, TForm)
 public:
  using TForm::TForm;
  TButton* First = nullptr;
  TButton* Second = nullptr;
  TButton* Third = nullptr;
};

TTabForm* TabForm = nullptr;

}  // namespace

// The reader binds the streamed buttons through these names, and the test reaches them through the
// fields.
SX_IMPLEMENT_CLASS(TTabForm) {
  c.Field("First", &TTabForm::First);
  c.Field("Second", &TTabForm::Second);
  c.Field("Third", &TTabForm::Third);
}

namespace {

TEST_F(FormTest, StreamedTabOrdersApplyAmongControlsReadTogether) {
  // First asks for place 2 before its siblings have been read. The stored 2, 0, 1 must win over
  // the creation order 0, 1, 2, so no order can be final until all three buttons exist.
  const TestFormResource resource(L"TTABFORM",
                                  "object TabForm: TTabForm\n"
                                  "  object First: TButton\n"
                                  "    TabOrder = 2\n"
                                  "  end\n"
                                  "  object Second: TButton\n"
                                  "    TabOrder = 0\n"
                                  "  end\n"
                                  "  object Third: TButton\n"
                                  "    TabOrder = 1\n"
                                  "  end\n"
                                  "end\n");
  Application->CreateForm(ClassOf<TTabForm>(), TabForm);
  ASSERT_NE(TabForm, nullptr);
  EXPECT_EQ(TabForm->Second->TabOrder(), 0);
  EXPECT_EQ(TabForm->Third->TabOrder(), 1);
  EXPECT_EQ(TabForm->First->TabOrder(), 2);
}

TMainFormSurface* WrittenForm = nullptr;

String ToText(TMemoryStream& Binary) {
  // Writing leaves the position at the end, and the conversion reads from the current position.
  Binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&Binary, &text);
  // The size is passed along because the stream's memory is not a terminated string.
  return String(reinterpret_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size()));
}

// The nesting of the objects and their handlers, one line each as the text shows them.
std::vector<String> Outline(const String& Text) {
  std::vector<String> out;
  std::istringstream lines(Text);
  for (String line; std::getline(lines, line);) {
    // Only the test for the kind of line uses the trimmed text; the line is kept with its
    // indentation, so comparing outlines also compares depth. Each line needs a character other
    // than a space, or substr throws.
    const String trimmed = line.substr(line.find_first_not_of(' '));
    if (trimmed.starts_with("object ") || trimmed == "end" || trimmed.starts_with("On")) out.push_back(line);
  }
  return out;
}

// A form is written with every control it owns, nested as they sit in their parents,
// with their handlers; what it writes reads back to the same.
TEST_F(FormTest, AWrittenFormHoldsItsControlsNestedAsTheyAre) {
  std::ifstream file(std::string(SX_SOURCE_DIR) + "/main_window/Unit1.form", std::ios::binary);
  std::stringstream source;
  source << file.rdbuf();
  String text = source.str();
  // Renames the class at its first mention, so that the resource fits the form class used here; 6
  // is the length of "TForm1".
  text.replace(text.find("TForm1"), 6, "TMainFormSurface");
  // Guards the comparisons below, which would prove little if the form file were missing or had
  // lost its objects.
  ASSERT_EQ(Outline(text).size(), 10u);

  TMemoryStream first;
  {
    // The inner block ends this resource before the second one takes the same name.
    const TestFormResource resource(L"TMAINFORMSURFACE", text);
    Application->CreateForm(ClassOf<TMainFormSurface>(), WrittenForm);
    ASSERT_NE(WrittenForm, nullptr);
    first.WriteComponent(WrittenForm);
    // Against the source file only nesting and handlers are compared, not the other properties.
    EXPECT_EQ(Outline(ToText(first)), Outline(text));
    WrittenForm->Free();
  }
  // The form's own output now serves as its resource, so the second form is built purely from what
  // the first one wrote.
  const TestFormResource again(L"TMAINFORMSURFACE", ToText(first));
  Application->CreateForm(ClassOf<TMainFormSurface>(), WrittenForm);
  ASSERT_NE(WrittenForm, nullptr);
  EXPECT_EQ(WrittenForm->Button1->Parent(), WrittenForm->Panel1);
  TMemoryStream second;
  second.WriteComponent(WrittenForm);
  // Here the whole text must match: writing, reading and writing again may change nothing.
  EXPECT_EQ(ToText(second), ToText(first));
  WrittenForm = nullptr;
}

}  // namespace
