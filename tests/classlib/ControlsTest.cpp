/*
 * Checks windowed controls against the headless window system: alignment, tab order, inherited
 * fonts, colours, clicks, window re-creation, edit text and exceptions from message handlers. The
 * fixture makes a form with a 200 by 100 client area, and its Add helper places controls on it.
 * Many tests compare the control's own state with what the underlying window reports, because a
 * control may exist before its window does and may outlive it. Input and resizing come in through
 * the headless driver, as a desktop would deliver them.
 */
#include <gtest/gtest.h>

#include "classlib/controls/Application.h"
#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "classlib/classes/MemoryStream.h"
#include "classlib/rtl/TypInfo.h"
#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"

namespace hl = platform::headless;

namespace {

// Application owns the form and the form owns what Add creates, so destroying Application's
// components frees all of them, whatever parent a control has.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Use();
    form = Construct<TForm>(Application);
    form->SetClientSize(200, 100);
  }
  void TearDown() override { Application->DestroyComponents(); }

  // Parent decides where the control sits; its owner is the form in either case. The bounds are
  // set before the alignment, so Extent is the thickness the control keeps while alignment
  // stretches it along the edge.
  template <class T>
  T* Add(TWinControl* Parent, TAlign Align, int Extent) {
    T* c = Construct<T>(form);
    c->SetParent(Parent);
    c->SetBounds(0, 0, Extent, Extent);
    c->SetAlign(Align);
    return c;
  }

  TForm* form = nullptr;
};

struct AlignCase {
  const char* name;
  TAlign align;
  RECT expected;  // for a 200 x 100 client area and an extent of 30
};

class AlignTest : public ControlsTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTest, PlacesTheControlAlongItsEdge) {
  TPanel* p = Add<TPanel>(form, GetParam().align, 30);
  EXPECT_EQ(p->BoundsRect(), GetParam().expected);
}

// Extent 30 is measured inwards from the edge: the bottom panel starts at 100 - 30 = 70 and the
// right one at 200 - 30 = 170. The lambda names the test instances after the cases.
INSTANTIATE_TEST_SUITE_P(
    Edges, AlignTest,
    ::testing::Values(AlignCase{"none", alNone, {0, 0, 30, 30}}, AlignCase{"top", alTop, {0, 0, 200, 30}},
                      AlignCase{"bottom", alBottom, {0, 70, 200, 100}}, AlignCase{"left", alLeft, {0, 0, 30, 100}},
                      AlignCase{"right", alRight, {170, 0, 200, 100}}, AlignCase{"client", alClient, {0, 0, 200, 100}}),
    [](const ::testing::TestParamInfo<AlignCase>& p) { return std::string(p.param.name); });

// The panels are added in the reverse of the order in which they are placed, so the result cannot
// come from creation order. Top and bottom take the full width and leave rows 10 to 90; left and
// right take 20 columns each of that band; the client gets columns 20 to 180.
TEST_F(ControlsTest, ClientTakesWhatTopBottomLeftAndRightLeave) {
  TPanel* client = Add<TPanel>(form, alClient, 10);  // added first, still placed last
  TPanel* right = Add<TPanel>(form, alRight, 20);
  TPanel* left = Add<TPanel>(form, alLeft, 20);
  TPanel* bottom = Add<TPanel>(form, alBottom, 10);
  TPanel* top = Add<TPanel>(form, alTop, 10);
  EXPECT_EQ(top->BoundsRect(), (RECT{0, 0, 200, 10}));
  EXPECT_EQ(bottom->BoundsRect(), (RECT{0, 90, 200, 100}));
  EXPECT_EQ(left->BoundsRect(), (RECT{0, 10, 20, 90}));
  EXPECT_EQ(right->BoundsRect(), (RECT{180, 10, 200, 90}));
  EXPECT_EQ(client->BoundsRect(), (RECT{20, 10, 180, 90}));

  form->SetClientSize(300, 50);
  EXPECT_EQ(top->BoundsRect(), (RECT{0, 0, 300, 10}));
  EXPECT_EQ(client->BoundsRect(), (RECT{20, 10, 280, 40}));
  top->SetVisible(false);
  // A hidden control gives up its space: the client's top moves from 10 to 0.
  EXPECT_EQ(client->BoundsRect(), (RECT{20, 0, 280, 40}));
}

TEST_F(ControlsTest, AlignmentFollowsTheWindowWhenTheDesktopResizesIt) {
  TPanel* top = Add<TPanel>(form, alTop, 32);
  TPanel* client = Add<TPanel>(form, alClient, 10);
  form->Show();
  // Resizes the window from outside instead of through SetClientSize, so the form has to learn its
  // new size from the window system and align its children again.
  hl::ResizeSurface(form->Handle(), 150, 300);
  EXPECT_EQ(form->ClientWidth(), 150);
  EXPECT_EQ(top->BoundsRect(), (RECT{0, 0, 150, 32}));
  EXPECT_EQ(client->BoundsRect(), (RECT{0, 32, 150, 300}));
  RECT r;
  GetClientRect(client->Handle(), &r);
  // The window was moved along with the control: 300 rows less the 32 of the top panel leave 268.
  EXPECT_EQ(r, (RECT{0, 0, 150, 268}));
}

TEST_F(ControlsTest, TabOrderMovesWithinTheParentAndClampsToTheEnd) {
  TButton* a = Add<TButton>(form, alNone, 10);
  TButton* b = Add<TButton>(form, alNone, 10);
  TButton* c = Add<TButton>(form, alNone, 10);
  EXPECT_EQ(a->TabOrder(), 0);
  EXPECT_EQ(c->TabOrder(), 2);
  // Moving c to the front pushes the others back by one: c, a, b.
  c->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  EXPECT_EQ(b->TabOrder(), 2);
  // Both 7, which is past the end, and -1 mean the last place, which is index 2 of three controls.
  c->SetTabOrder(7);
  EXPECT_EQ(c->TabOrder(), 2);
  c->SetTabOrder(-1);
  EXPECT_EQ(c->TabOrder(), 2);
  TButton* later = Add<TButton>(form, alNone, 10);
  EXPECT_EQ(later->TabOrder(), 3);
  // The order was a, b, c, later. Taking a away from the parent closes the gap, so later drops
  // from 3 to 2.
  a->SetParent(nullptr);
  EXPECT_EQ(b->TabOrder(), 0);
  EXPECT_EQ(later->TabOrder(), 2);
}

// The strip takes part in the form's order, but the focus goes to the button inside it. At the end
// of the order Tab wraps around to the start, and Shift+Tab wraps the other way.
TEST_F(ControlsTest, TabAndShiftTabWalkTheTabOrderAcrossContainers) {
  TPanel* strip = Add<TPanel>(form, alTop, 30);
  TButton* inStrip = Add<TButton>(strip, alNone, 10);
  TButton* second = Add<TButton>(form, alNone, 10);
  TButton* third = Add<TButton>(form, alNone, 10);
  third->SetTabOrder(1);  // strip, third, second
  form->Show();
  inStrip->SetFocus();
  ASSERT_TRUE(inStrip->Focused());
  hl::Key(form->Handle(), VK_TAB);
  EXPECT_TRUE(third->Focused());
  hl::Key(form->Handle(), VK_TAB);
  EXPECT_TRUE(second->Focused());
  hl::Key(form->Handle(), VK_TAB);
  EXPECT_TRUE(inStrip->Focused());
  hl::Key(form->Handle(), VK_TAB, MK_SHIFT);
  EXPECT_TRUE(second->Focused());
  inStrip->SetFocus();
  // Going back from the first button would now wrap to the second, as it did above; being
  // disabled, it is skipped and the third gets the focus.
  second->SetEnabled(false);
  hl::Key(form->Handle(), VK_TAB, MK_SHIFT);
  EXPECT_TRUE(third->Focused());
}

TEST_F(ControlsTest, ChildrenTakeTheParentsFontUntilTheyGetTheirOwn) {
  form->Font()->SetName("Arial");
  form->Font()->SetHeight(-13);
  TButton* b = Add<TButton>(form, alNone, 10);
  EXPECT_TRUE(b->ParentFont());
  EXPECT_EQ(b->Font()->Name(), "Arial");
  // Size is in points while Height is in pixels: at 96 dots per inch, 13 * 72 / 96 = 9.75, rounded
  // to 10.
  EXPECT_EQ(b->Font()->Size(), 10);
  form->Font()->SetStyle({fsBold});
  EXPECT_TRUE(b->Font()->Style().Contains(fsBold));
  // An inherited font is not stored with the control. Writing it would give the control a font of
  // its own on reading and cut it off from its parent.
  EXPECT_FALSE(IsStoredProp(b, GetPropInfo(b, "Font")));

  // Changing the control's own font ends the inheritance, so the parent's later change to -9
  // passes it by.
  b->Font()->SetHeight(-20);
  EXPECT_FALSE(b->ParentFont());
  EXPECT_TRUE(IsStoredProp(b, GetPropInfo(b, "Font")));
  form->Font()->SetHeight(-9);
  EXPECT_EQ(b->Font()->Height(), -20);
  // Turning inheritance on again takes over the parent's current font at once, without waiting for
  // its next change.
  b->SetParentFont(true);
  EXPECT_EQ(b->Font()->Height(), -9);
}

TEST_F(ControlsTest, FontChangeReachesTheWindow) {
  TButton* b = Add<TButton>(form, alNone, 10);
  HWND h = b->Handle();
  b->Font()->SetHeight(-17);
  // Asks the window for its font rather than the control, since the Font object could have changed
  // without the window being told.
  auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
  LOGFONTW lf;
  ASSERT_NE(GetObjectW(font, sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfHeight, -17);
}

// What a window is told by WM_SETFONT, in order.
struct FontLog {
  static std::vector<LOGFONTW>& Sent() {
    static std::vector<LOGFONTW> sent;
    return sent;
  }
  static WNDPROC& Next() {
    static WNDPROC next = nullptr;
    return next;
  }
  // Records the font's description instead of its handle, because the handle may no longer be
  // valid when the test looks. The message then goes on to the previous procedure, so the window
  // really takes the font.
  static LRESULT Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETFONT) {
      LOGFONTW lf{};
      GetObjectW(reinterpret_cast<HGDIOBJ>(wParam), sizeof lf, &lf);
      Sent().push_back(lf);
    }
    return CallWindowProcW(Next(), h, msg, wParam, lParam);
  }
  // Puts Proc in front of the window's own procedure and keeps the old one for forwarding. The log
  // and the saved procedure are static, so one window can be watched at a time; the log is cleared
  // to drop entries of an earlier use.
  static void Watch(HWND h) {
    Sent().clear();
    Next() = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
};

LOGFONTW WindowFont(HWND h) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf;
}

// The stream sets the font's height, name and style one by one; the window is handed
// the finished font once, not each step on the way.
TEST_F(ControlsTest, AFontReadFromAStreamReachesTheWindowOnceFinished) {
  TButton* source = Add<TButton>(form, alNone, 10);
  source->Font()->SetHeight(-20);
  source->Font()->SetName("Arial");
  source->Font()->SetStyle({fsBold});
  TMemoryStream stream;
  stream.WriteComponent(source);
  source->Free();

  TButton* target = Add<TButton>(form, alNone, 10);
  // The window has to exist before the component is read; otherwise it would be created later with
  // the finished font, and no intermediate steps could show up.
  const HWND h = target->Handle();
  FontLog::Watch(h);
  // Writing left the position at the end of the stream, so it is set back before reading.
  stream.SetPosition(0);
  stream.ReadComponent(target);
  ASSERT_EQ(FontLog::Sent().size(), 1u);
  EXPECT_EQ(FontLog::Sent()[0].lfHeight, -20);
  EXPECT_EQ(std::wstring(FontLog::Sent()[0].lfFaceName), L"Arial");
  EXPECT_GE(FontLog::Sent()[0].lfWeight, FW_BOLD);
  EXPECT_EQ(WindowFont(h).lfHeight, -20);

  // Once read, a change reaches the window at once again.
  target->Font()->SetHeight(-9);
  // The font sent during reading plus this one.
  EXPECT_EQ(FontLog::Sent().size(), 2u);
  EXPECT_EQ(WindowFont(h).lfHeight, -9);
}

// A reading that breaks off never gets to Loaded; the window still shows what was read.
TEST_F(ControlsTest, AFontReadBeforeTheStreamBreaksOffReachesTheWindow) {
  TButton* source = Add<TButton>(form, alNone, 10);
  source->Font()->SetHeight(-20);
  TMemoryStream stream;
  stream.WriteComponent(source);
  source->Free();
  stream.SetSize(stream.Size() - 2);  // the end of the property list is cut off

  TButton* target = Add<TButton>(form, alNone, 10);
  const HWND h = target->Handle();
  stream.SetPosition(0);
  EXPECT_ANY_THROW(stream.ReadComponent(target));
  // The font had been read before the missing bytes were reached, so both the control and its
  // window have to show it.
  EXPECT_EQ(target->Font()->Height(), -20);
  EXPECT_EQ(WindowFont(h).lfHeight, -20);
}

TEST_F(ControlsTest, ColoursAreSystemColourReferencesAndNamedInTheFormText) {
  // A system colour has 0xFF in its top byte and the system's colour index in the low one;
  // clWindowText, for example, is index 8. ColorToRGB looks such values up, while a plain colour
  // like clRed passes through unchanged.
  EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0xFF000000u | COLOR_BTNFACE);
  EXPECT_EQ(static_cast<std::uint32_t>(clWindowText), 0xFF000008u);
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  Int64 v = 0;
  ASSERT_TRUE(IdentToInt(TTypeInfoOf<TColor>::Get(), "clBtnFace", v));
  EXPECT_EQ(v, static_cast<Int64>(clBtnFace));
  String name;
  ASSERT_TRUE(IntToIdent(TTypeInfoOf<TFontCharset>::Get(), 1, name));
  EXPECT_EQ(name, "DEFAULT_CHARSET");
}

// A button's window reports a click to its parent window, here the strip, so OnClick fires only if
// the strip hands the notification back to the button.
TEST_F(ControlsTest, ButtonClickIsReflectedFromTheParent) {
  struct Counter : TObject {
    int clicks = 0;
    TObject* sender = nullptr;
    void Clicked(TObject* Sender) {
      ++clicks;
      sender = Sender;
    }
  } counter;
  TPanel* strip = Add<TPanel>(form, alTop, 40);
  TButton* b = Add<TButton>(strip, alNone, 30);
  b->SetBounds(5, 5, 60, 25);
  b->OnClick = MakeEvent<&Counter::Clicked>(&counter);
  form->Show();
  // The strip starts at the form's origin and the button covers 5 to 65 across and 5 to 30 down,
  // so (20, 15) hits it; x = 150 below is past its right edge.
  hl::Click(form->Handle(), 20, 15);
  EXPECT_EQ(counter.clicks, 1);
  EXPECT_EQ(counter.sender, b);
  hl::Click(form->Handle(), 150, 15);  // on the panel, not the button
  EXPECT_EQ(counter.clicks, 1);
}

// ---- window re-creation ---------------------------------------------------------------------

class RecreateTest : public ControlsTest {
 protected:
  // The middle button has a sibling on either side, so a change in stacking order would show. It
  // covers (40, 20) to (110, 45).
  void SetUp() override {
    ControlsTest::SetUp();
    first = Add<TButton>(form, alNone, 10);
    middle = Add<TButton>(form, alNone, 10);
    last = Add<TButton>(form, alNone, 10);
    middle->SetBounds(40, 20, 70, 25);
  }
  TButton* first = nullptr;
  TButton* middle = nullptr;
  TButton* last = nullptr;
};

// Re-creation replaces an existing window; it must not bring one into being for a control that has
// none yet.
TEST_F(RecreateTest, WithoutAWindowNothingHappens) {
  ASSERT_FALSE(middle->HandleAllocated());
  middle->RecreateWnd();
  EXPECT_FALSE(middle->HandleAllocated());
}

TEST_F(RecreateTest, ShowingControlGetsANewWindowInTheSamePlaceAndStackingOrder) {
  form->Show();
  HWND old = middle->Handle();
  // The neighbours are noted first, since a newly created window would not by itself land between
  // the same two siblings.
  HWND above = GetWindow(old, GW_HWNDPREV);
  HWND below = GetWindow(old, GW_HWNDNEXT);
  RECT before;
  GetWindowRect(old, &before);
  middle->RecreateWnd();
  ASSERT_TRUE(middle->HandleAllocated());
  HWND now = middle->Handle();
  EXPECT_NE(now, old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_TRUE(IsWindowVisible(now));
  EXPECT_EQ(GetWindow(now, GW_HWNDPREV), above);
  EXPECT_EQ(GetWindow(now, GW_HWNDNEXT), below);
  RECT after;
  GetWindowRect(now, &after);
  EXPECT_EQ(after, before);
}

TEST_F(RecreateTest, FocusComesBackOnlyToTheControlThatHadIt) {
  form->Show();
  middle->SetFocus();
  ASSERT_TRUE(middle->Focused());
  middle->RecreateWnd();
  EXPECT_TRUE(middle->Focused());

  // With the focus on another control, re-creating the middle one must not draw the focus to
  // itself.
  first->SetFocus();
  middle->RecreateWnd();
  EXPECT_TRUE(first->Focused());
  EXPECT_FALSE(middle->Focused());
}

TEST_F(RecreateTest, NotShowingDelaysTheNewWindowUntilItIsNeeded) {
  HWND old = middle->Handle();  // the hidden form's windows exist, nothing shows
  ASSERT_FALSE(middle->Showing());
  // The old window is destroyed at once, but while nothing shows no new one is made; Show creates
  // it, with the bounds the control has kept.
  middle->RecreateWnd();
  EXPECT_FALSE(IsWindow(old));
  EXPECT_FALSE(middle->HandleAllocated());
  form->Show();
  ASSERT_TRUE(middle->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(middle->Handle()));
  EXPECT_EQ(middle->BoundsRect(), (RECT{40, 20, 110, 45}));
}

// ---- text of a windowed control -------------------------------------------------------------

// A control over the system's edit: the one control a person types text into.
class TTestEdit : public TWinControl {
  SX_DECLARE_CLASS(TTestEdit, TWinControl)
 public:
  using TWinControl::TWinControl;

 protected:
  // The inherited call comes first because it fills in Params; the subclassing and the extra style
  // bits build on those values.
  void CreateParams(TCreateParams& Params) override {
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_EDITW);
    Params.Style |= WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
  }
};

SX_IMPLEMENT_CLASS(TTestEdit) {}

TEST_F(ControlsTest, TextIsWhatThePersonTypedAndOutlivesTheWindow) {
  TTestEdit* edit = Add<TTestEdit>(form, alNone, 10);
  edit->SetBounds(10, 10, 120, 24);
  edit->SetText("12");
  form->Show();
  edit->SetFocus();
  hl::Pump();
  HWND top = form->Handle();
  // Moves the caret in front of "12", so that typing 9 gives "912" wherever the caret was before.
  hl::Key(top, VK_HOME);
  hl::Type(top, "9");
  hl::Pump();
  EXPECT_EQ(edit->Text(), "912");

  edit->RecreateWnd();
  EXPECT_EQ(edit->Text(), "912") << "the new window shows what the old one held";
  wchar_t shown[16] = {};
  GetWindowTextW(edit->Handle(), shown, 16);
  EXPECT_STREQ(shown, L"912");

  // The window holds "912", although "12" was the last text set through the control. If SetText
  // compared against that old value and skipped the call, the window would keep the typed text.
  edit->SetText("12");  // what the control held before the typing
  GetWindowTextW(edit->Handle(), shown, 16);
  EXPECT_STREQ(shown, L"12");
  // Losing its parent costs the control its window, so the text has to be fetched from the window
  // before that goes.
  edit->SetParent(nullptr);
  EXPECT_EQ(edit->Text(), "12") << "without a window the control keeps the last text";
  edit->Free();
}

// ---- exceptions from message handlers ---------------------------------------------------------

class TThrowingPanel : public TPanel {
  SX_DECLARE_CLASS(TThrowingPanel, TPanel)
 public:
  using TPanel::TPanel;
  bool abort = false;

 protected:
  // Leaves by an exception in either case: Abort throws the silent kind, which gets no box, and
  // otherwise the error is to be reported.
  void WMUser(TMessage& /*Message*/) {
    if (abort) Abort();
    throw EInvalidOperation("Handler failed");
  }
};

SX_IMPLEMENT_CLASS(TThrowingPanel) { c.Message<&TThrowingPanel::WMUser>(WM_USER + 7); }

TEST_F(ControlsTest, ExceptionInAMessageHandlerIsReportedAndTheProgramGoesOn) {
  TThrowingPanel* p = Add<TThrowingPanel>(form, alNone, 10);
  // SendMessageW returns normally, with 0, because the exception is caught on the way out of the
  // window procedure and does not reach the sender.
  EXPECT_EQ(SendMessageW(p->Handle(), WM_USER + 7, 0, 0), 0);
  const platform::testing::MessageBoxInfo box = platform::testing::LastMessageBox();
  EXPECT_EQ(box.text, L"Handler failed.");
  EXPECT_EQ(box.caption, platform::Utf8ToWide(Application->Title()));
  EXPECT_TRUE(box.stopIcon);
  EXPECT_TRUE(IsWindow(p->Handle()));

  // Replaces the box of the first half; finding this text again afterwards proves that the abort
  // showed none.
  MessageBoxW(nullptr, L"marker", L"marker", MB_OK);
  p->abort = true;
  SendMessageW(p->Handle(), WM_USER + 7, 0, 0);
  EXPECT_EQ(platform::testing::LastMessageBox().text, L"marker");
}

}  // namespace
