/*
 * Checks the main window's layout, streamed settings, painting and focus by running the real form
 * on a headless display. Start destroys any earlier form, sets the display options and creates
 * Form1 through Application; the tests then show it, send input, and read window rectangles or
 * pixels. SetUp already starts once with default options, and a test that needs another screen or
 * frame calls Start again. Application, Form1 and the SX_THEME variable are shared by the whole
 * process, so TearDown resets the form and the variable after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "classlib/controls/Application.h"
#include "main_window/Unit1.h"
#include "platform/Headless.h"
#include "platform/UxTheme.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"

namespace hl = platform::headless;

namespace {

// The form exists but is not shown when a test body begins, so tests can look at the state before
// the first display.
class MainWindowLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(hl::Options{}); }
  // Form1 is a global pointer and would dangle once the components are destroyed, hence the reset.
  // The variable is removed here so that a look chosen by one test does not carry over to the
  // next.
  void TearDown() override {
    Application->DestroyComponents();
    Form1 = nullptr;
    unsetenv("SX_THEME");
  }

  // The old form goes before the display is set up anew, so its windows are not carried into the
  // new one. The assertion leaves only this function: after a failure in SetUp GoogleTest skips
  // the test body, but a test that calls Start itself runs on.
  static void Start(const hl::Options& Options) {
    Application->DestroyComponents();
    hl::Use(Options);
    Application->CreateForm(ClassOf<TForm1>(), Form1);
    ASSERT_NE(Form1, nullptr);
  }
  static HWND Top() { return Form1->Handle(); }
  // Invalidates the window, its frame and all its children, then pumps so that the paint messages
  // are handled before any pixel is read.
  static void Repaint() {
    RedrawWindow(Top(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    hl::Pump();
  }
  // Bounds in the parent's client area, from the window itself.
  static RECT WindowBounds(HWND hwnd) {
    // GetWindowRect answers in screen coordinates. Mapping both corners from the screen (the null
    // window) to the parent makes the result independent of where the form stands.
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, GetParent(hwnd), pts, 2);
    return RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
  }
};

TEST_F(MainWindowLayoutTest, ResourceBuildsTheWindowTree) {
  // Compares class, text, bounds and styles in one string, with indentation showing the nesting.
  // The tree fills 203x227, the 259 rows less the strip's 32, and its client area is 21 pixels
  // smaller each way for the edge and scroll bars.
  EXPECT_EQ(hl::DumpWindowTree(Top()),
            "TForm1 \"Form1\" (421,219)-(624,478) client 203x259 "
            "WS_CLIPCHILDREN|WS_BORDER|WS_DLGFRAME|WS_SYSMENU|WS_THICKFRAME\n"
            "  TPanel \"\" (0,0)-(203,32) client 203x32 WS_CHILD|WS_VISIBLE|WS_CLIPSIBLINGS|WS_CLIPCHILDREN\n"
            "    TButton \"Button1\" (10,3)-(85,28) client 75x25 WS_CHILD|WS_VISIBLE|WS_CLIPSIBLINGS|WS_TABSTOP\n"
            "  TsxTreeView \"\" (0,32)-(203,259) client 182x206 "
            "WS_CHILD|WS_VISIBLE|WS_CLIPSIBLINGS|WS_VSCROLL|WS_HSCROLL|WS_TABSTOP|0x081F ex 0x00000200\n");
  EXPECT_FALSE(IsWindowVisible(Top()));
  EXPECT_EQ(Form1->Panel1->Parent(), Form1);
  EXPECT_EQ(Form1->Button1->Parent(), Form1->Panel1);
  EXPECT_EQ(Form1->TreeView1->Parent(), Form1);
}

TEST_F(MainWindowLayoutTest, StreamedSettingsArrive) {
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(Form1->Position(), poMainFormCenter);
  EXPECT_TRUE(Form1->KeyPreview());
  EXPECT_FALSE(Form1->Scaled());
  EXPECT_FALSE(Form1->HorzScrollBar()->Visible());
  EXPECT_FALSE(Form1->VertScrollBar()->Visible());
  EXPECT_EQ(Form1->Color(), clBtnFace);
  EXPECT_EQ(Form1->Font()->Name(), "Tahoma");
  // The button has ParentFont set, so this height comes to it from the form, while the tree below
  // carries a font of its own.
  EXPECT_EQ(Form1->Button1->Font()->Height(), -11);
  EXPECT_TRUE(Form1->Button1->ParentFont());
  EXPECT_EQ(Form1->TreeView1->Font()->Name(), "Arial");
  EXPECT_EQ(Form1->TreeView1->Font()->Height(), -13);
  EXPECT_EQ(Form1->TreeView1->Font()->Charset(), static_cast<TFontCharset>(ANSI_CHARSET));
  EXPECT_FALSE(Form1->TreeView1->ParentFont());
  EXPECT_EQ(Form1->Panel1->Caption(), "");
  EXPECT_EQ(Form1->Panel1->TabOrder(), 0);
  EXPECT_EQ(Form1->TreeView1->TabOrder(), 1);
  // An event is a pair of code and object. MethodName turns the code pointer back into the
  // published name, and Data must be the form, which shows that the name in the resource was bound
  // to this instance.
  EXPECT_EQ(Form1->MethodName(Form1->OnCreate.Method().Code), "FormCreate");
  EXPECT_EQ(Form1->OnCreate.Method().Data, Form1);
  EXPECT_EQ(Form1->MethodName(Form1->Button1->OnClick.Method().Code), "Button1Click");
  EXPECT_EQ(Application->MainForm(), Form1);
}

TEST_F(MainWindowLayoutTest, MainWindowStyleIconAndTaskbar) {
  const auto style = static_cast<DWORD>(GetWindowLongW(Top(), GWL_STYLE));
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME), WS_SYSMENU | WS_THICKFRAME);
  EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0u);
  EXPECT_NE(SendMessageW(Top(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(Top(), WM_GETICON, ICON_SMALL, 0), 0);
  // A visible top-level window without an owner gets its own taskbar button.
  EXPECT_EQ(GetWindow(Top(), GW_OWNER), nullptr);
}

TEST_F(MainWindowLayoutTest, ResizingKeepsTheStripAndGivesTheTreeTheRest) {
  Form1->Show();
  // Larger, much smaller, then back to the initial size. At 150x60 the strip still takes 32 rows
  // and the tree gets the remaining 28; the button never moves.
  for (const SIZE size : {SIZE{320, 400}, SIZE{150, 60}, SIZE{203, 259}}) {
    hl::ResizeSurface(Top(), size.cx, size.cy);
    EXPECT_EQ(WindowBounds(Form1->Panel1->Handle()), (RECT{0, 0, size.cx, 32}));
    EXPECT_EQ(WindowBounds(Form1->Button1->Handle()), (RECT{10, 3, 85, 28}));
    EXPECT_EQ(WindowBounds(Form1->TreeView1->Handle()), (RECT{0, 32, size.cx, size.cy}));
  }
}

// The frame can be dragged no smaller than the platform's minimum track size, 136 x 39
// with the frame; a window manager's frame of 1, 20, 1, 5 leaves 134 x 14 for the client.
TEST_F(MainWindowLayoutTest, TheFrameStopsAtTheMinimumTrackSize) {
  hl::Options options;
  options.frame = platform::FrameExtents{1, 20, 1, 5};
  Start(options);
  Form1->Show();
  // Asks for a client area far below the minimum, so the size found afterwards is the limit and
  // not the request.
  hl::ResizeSurface(Top(), 10, 10);
  RECT client;
  GetClientRect(Top(), &client);
  EXPECT_EQ(client, (RECT{0, 0, 134, 14}));
  RECT outer;
  GetWindowRect(Top(), &outer);
  EXPECT_EQ(outer.right - outer.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(outer.bottom - outer.top, GetSystemMetrics(SM_CYMINTRACK));
  EXPECT_EQ(WindowBounds(Form1->Panel1->Handle()), (RECT{0, 0, 134, 32})) << "the strip keeps its height";
}

// The frame lists left, top, right and bottom, in pixels around the client area.
struct CenterCase {
  const char* name;
  int screenWidth;
  int screenHeight;
  platform::FrameExtents frame;
};

// Adds a parameter to the existing fixture, so Start, Top and the tear-down are shared with the
// plain tests.
class MainWindowCenterTest : public MainWindowLayoutTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(MainWindowCenterTest, OpensCentredWhateverTheStoredPosition) {
  hl::Options options;
  options.screenWidth = GetParam().screenWidth;
  options.screenHeight = GetParam().screenHeight;
  options.frame = GetParam().frame;
  Start(options);
  Form1->Show();
  RECT outer;
  GetWindowRect(Top(), &outer);
  const int width = 203 + GetParam().frame.left + GetParam().frame.right;
  const int height = 259 + GetParam().frame.top + GetParam().frame.bottom;
  EXPECT_EQ(outer.right - outer.left, width);
  EXPECT_EQ(outer.bottom - outer.top, height);
  // The division drops the half pixel: "decorated" is 203 + 3 + 3 = 209 wide, and (1280 - 209) / 2
  // gives 535. On the 180 wide screen a 207 wide window would start at -13, so the maximum holds
  // it at the virtual screen's edge.
  EXPECT_EQ(outer.left, std::max((GetParam().screenWidth - width) / 2, GetSystemMetrics(SM_XVIRTUALSCREEN)));
  EXPECT_EQ(outer.top, std::max((GetParam().screenHeight - height) / 2, GetSystemMetrics(SM_YVIRTUALSCREEN)));
  RECT client;
  GetClientRect(Top(), &client);
  EXPECT_EQ(client, (RECT{0, 0, 203, 259}));
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowCenterTest,
                         ::testing::Values(CenterCase{"bare", 1280, 1024, {}},
                                           CenterCase{"decorated", 1280, 1024, {3, 29, 3, 3}},
                                           CenterCase{"oddSizes", 1366, 767, {1, 24, 2, 1}},
                                           CenterCase{"smallerThanTheWindow", 180, 200, {2, 20, 2, 2}}),
                         [](const ::testing::TestParamInfo<CenterCase>& p) { return std::string(p.param.name); });

TEST_F(MainWindowLayoutTest, PanelShowsARaisedOnePixelBevelOnTheButtonFace) {
  Form1->Show();
  Repaint();
  // The strip covers columns 0 to 202 and rows 0 to 31. The light edge is expected at column 0 and
  // row 0, the shadow at column 202 and row 31, and the plain face one pixel further in.
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(hl::PixelColor(Top(), 0, 0), light);
  EXPECT_EQ(hl::PixelColor(Top(), 150, 0), light);
  EXPECT_EQ(hl::PixelColor(Top(), 0, 20), light);
  EXPECT_EQ(hl::PixelColor(Top(), 202, 20), shadow);
  EXPECT_EQ(hl::PixelColor(Top(), 150, 31), shadow);
  EXPECT_EQ(hl::PixelColor(Top(), 150, 1), face);
  EXPECT_EQ(hl::PixelColor(Top(), 201, 30), face);
  EXPECT_EQ(hl::PixelColor(Top(), 120, 16), face);  // no caption
}

class ButtonLookTest : public MainWindowLayoutTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ButtonLookTest, ButtonFaceAndCaptionInBothLooks) {
  const bool themed = GetParam();
  if (themed) unsetenv("SX_THEME");
  else setenv("SX_THEME", "classic", 1);
  // Makes sure the variable took effect before any colour is compared, since the expected face
  // depends on the look.
  ASSERT_EQ(IsAppThemed() != FALSE, themed);
  Form1->Show();
  Repaint();
  const COLORREF face = themed ? platform::testing::Theme::kButtonFace : GetSysColor(COLOR_BTNFACE);
  // Button1 spans 10,3 - 85,28 on the form; sample beside the caption, inside the frame.
  EXPECT_EQ(hl::PixelColor(Top(), 14, 15), face);
  EXPECT_EQ(hl::PixelColor(Top(), 80, 15), face);
  // Looks for the caption without relying on glyph shapes. A pixel counts as dark when its three
  // channels add up to less than 300, and more than 20 of the 675 sampled must be dark.
  int dark = 0;
  for (int y = 8; y < 23; ++y)
    for (int x = 25; x < 70; ++x) {
      const COLORREF c = hl::PixelColor(Top(), x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100) ++dark;
    }
  EXPECT_GT(dark, 20);
}

INSTANTIATE_TEST_SUITE_P(Looks, ButtonLookTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "themed" : "classic"; });

TEST_F(MainWindowLayoutTest, TreeHasTheFocusAtFirstAndTabMovesBetweenItAndTheButton) {
  Form1->Show();
  EXPECT_EQ(Form1->ActiveControl(), Form1->TreeView1);
  EXPECT_TRUE(Form1->TreeView1->Focused());
  hl::Key(Top(), VK_TAB);
  EXPECT_TRUE(Form1->Button1->Focused());
  hl::Key(Top(), VK_TAB);
  EXPECT_TRUE(Form1->TreeView1->Focused());
  // Button and tree are the only two stops, so Shift+Tab also leads from the tree to the button.
  hl::Key(Top(), VK_TAB, MK_SHIFT);
  EXPECT_TRUE(Form1->Button1->Focused());
}

// Button1 at 10,3, 75x25: its dotted focus rectangle runs 3 pixels inside the frame.
TEST_F(MainWindowLayoutTest, Button1ShowsNoFocusRectangleAfterAMousePressButAfterTab) {
  Form1->Show();
  hl::Pump();
  // Counts dark pixels along the top line of the focus rectangle: row 6 is the button's top, 3,
  // plus 3. The 63 columns from 16 to 78 keep clear of the corners. A dotted line darkens only
  // part of them, hence the threshold of 20.
  auto dottedPixels = [] {
    int n = 0;
    for (int x = 16; x < 79; ++x)
      if (GetRValue(hl::PixelColor(Top(), x, 6)) < 128) ++n;
    return n;
  };
  hl::Click(Top(), 47, 15);
  ASSERT_TRUE(Form1->Button1->Focused());
  EXPECT_EQ(dottedPixels(), 0) << "after a mouse press";
  // The first Tab leaves the button for the tree and the second returns, so the button now has the
  // focus by way of the keyboard.
  hl::Key(Top(), VK_TAB);
  hl::Key(Top(), VK_TAB);
  ASSERT_TRUE(Form1->Button1->Focused());
  EXPECT_GT(dottedPixels(), 20) << "after Tab";
  hl::Click(Top(), 47, 15);
  hl::Click(Top(), 47, 15);
  EXPECT_GT(dottedPixels(), 20) << "the cues stay once the keyboard was used";
}

// Closing the main window ends the application's loop but does not destroy or hide the form here;
// TearDown does the destroying.
TEST_F(MainWindowLayoutTest, ClosingTheWindowEndsTheProgramsLoop) {
  Form1->Show();
  hl::RequestClose(Top());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(IsWindowVisible(Top()));
}

}  // namespace
