/*
 * Drives one single-line edit control through a headless platform and checks its text, selection,
 * notifications, painting, scrolling and layout cost. Before each test the fixture builds a
 * visible host window with a focused edit inside it. Keys and mouse events go in through the host,
 * while results come back as window messages or as pixels read from the host's surface. Positions
 * are written in the edit's client coordinates and mapped to the host's by one helper. The host's
 * window procedure records notification codes in a vector shared by all tests, so it must be
 * emptied before a test counts them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/TextConv.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"

namespace {

using platform::headless::PixelColor;

// Lives outside the fixture because the window procedure is a plain function with no fixture to
// reach.
std::vector<WORD> g_notes;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The low word is the id of the child that sent the command, 5 for the edit made in SetUp; the
  // high word is the notification code. The message still goes on to the default procedure.
  if (msg == WM_COMMAND && LOWORD(wParam) == 5) g_notes.push_back(HIWORD(wParam));
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Use();
    g_notes.clear();
    WNDCLASSW wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"EditTestHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"EditTestHost", L"Host", WS_POPUP | WS_VISIBLE, 50, 50, 300, 80, nullptr, nullptr,
                           nullptr, nullptr);
    // For a child window the menu argument carries the control's id, and HostProc filters on this
    // same 5. ES_AUTOHSCROLL lets the text grow past the 120 pixel width, which the scrolling
    // tests need.
    edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 120, 24, host,
                           reinterpret_cast<void*>(UINT_PTR{5}), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    platform::headless::Pump();
    // Giving the edit the focus notifies the host too. Dropping those codes here lets a test
    // compare the whole vector with just what it caused.
    g_notes.clear();
  }
  void TearDown() override { platform::headless::Use(); }  // destroys the windows, and the edit's state

  std::string Text() {
    int length = GetWindowTextLengthW(edit);
    // The length leaves out the terminator, so the buffer has one unit more. The second resize
    // then cuts to the count really copied: for "abc" the buffer holds 4 units and ends up with 3.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    return platform::WideToUtf8(text);
  }
  void SetText(const std::string& utf8) { SetWindowTextW(edit, platform::Utf8ToWide(utf8).c_str()); }
  std::pair<DWORD, DWORD> Selection() {
    DWORD start = 0;
    DWORD end = 0;
    // Read through the two pointers, the positions are full 32-bit values, unlike the packed
    // result with its 16 bits for each. Equal values mean a bare caret.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  // A point of the edit's client area, in the host's client coordinates.
  POINT At(int x, int y) {
    POINT pt{x, y};
    MapWindowPoints(edit, host, &pt, 1);
    return pt;
  }
  int ClientWidth() {
    RECT r;
    GetClientRect(edit, &r);
    return r.right;
  }
  // Whether any text-dark pixel lies in the columns [from, to) of the edit's client area.
  bool InkIn(int from, int to) {
    RECT r;
    GetClientRect(edit, &r);
    for (int x = from; x < to; ++x)
      for (int y = 2; y < r.bottom - 2; ++y) {
        POINT p = At(x, y);
        // Red below 100 counts as dark, enough for dark text on a light ground. The caret passes
        // the same threshold, so a caret within the columns counts as ink too.
        if (GetRValue(PixelColor(host, p.x, p.y)) < 100) return true;
      }
    return false;
  }
  // Clicks apart in time, so that two never make a double click.
  void Click(int x, unsigned modifiers = 0) {
    // Takes x in the edit's client coordinates on the fixed row 10; MK_SHIFT as modifier turns the
    // click into one that extends the selection.
    POINT p = At(x, 10);
    platform::headless::Advance(1000);
    platform::headless::Click(host, p.x, p.y, platform::MouseButton::Left, modifiers);
    platform::headless::Advance(1000);
  }

  HWND host = nullptr;
  HWND edit = nullptr;
};

TEST_F(EditTest, TypingAndDeleting) {
  platform::headless::Type(host, "abcd");
  EXPECT_EQ(Text(), "abcd");
  // One EN_CHANGE for each of the four characters. Comparing whole vectors also fails on any other
  // code that reaches the host.
  EXPECT_EQ(g_notes, std::vector<WORD>(4, EN_CHANGE));

  platform::headless::Key(host, VK_BACK);
  EXPECT_EQ(Text(), "abc");
  platform::headless::Key(host, VK_HOME);
  platform::headless::Key(host, VK_DELETE);
  EXPECT_EQ(Text(), "bc");
  platform::headless::Key(host, VK_BACK);
  EXPECT_EQ(Text(), "bc") << "nothing before the caret";
  platform::headless::Key(host, VK_END);
  platform::headless::Key(host, VK_DELETE);
  EXPECT_EQ(Text(), "bc") << "nothing after the caret";
  // The caret goes from 2 to 1, between the letters, so the "x" lands there and leaves the caret
  // at 2.
  platform::headless::Key(host, VK_LEFT);
  platform::headless::Type(host, "x");
  EXPECT_EQ(Text(), "bxc");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{2}));
}

TEST_F(EditTest, ControlCharactersAreNotInserted) {
  platform::headless::Type(host, "a");
  platform::headless::Key(host, VK_RETURN);
  platform::headless::Key(host, VK_ESCAPE);
  platform::headless::Key(host, VK_TAB);
  EXPECT_EQ(Text(), "a");
}

TEST_F(EditTest, ShiftArrowsSelectAndTypingReplaces) {
  SetText("hello");
  platform::headless::Key(host, VK_END);
  platform::headless::Key(host, VK_LEFT, MK_SHIFT);
  platform::headless::Key(host, VK_LEFT, MK_SHIFT);
  // The anchor stays at 5 while the caret moves to 3; the message reports the smaller position
  // first, whichever end the caret is on.
  EXPECT_EQ(Selection(), std::make_pair(DWORD{3}, DWORD{5}));
  // The "p" replaces "lo" and the "!" is a plain insertion, which leaves the caret at 5 for the
  // Shift+Home that follows.
  platform::headless::Type(host, "p!");
  EXPECT_EQ(Text(), "help!");

  platform::headless::Key(host, VK_HOME, MK_SHIFT);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{5}));
  // The caret is at 0 here, so a plain step would give 1; with a selection the arrow goes to its
  // right end instead.
  platform::headless::Key(host, VK_RIGHT);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{5}, DWORD{5})) << "an arrow collapses to the selection's end";
}

TEST_F(EditTest, BackspaceAndDeleteRemoveTheSelection) {
  for (UINT key : {VK_BACK, VK_DELETE}) {
    SetText("one two");
    // Positions 1 to 5 of "one two" cover "ne t", so both keys must leave "o" and "wo". Neither
    // may remove a further character beside the selection.
    SendMessageW(edit, EM_SETSEL, 1, 5);
    platform::headless::Key(host, key);
    EXPECT_EQ(Text(), "owo") << key;
  }
}

TEST_F(EditTest, ControlASelectsAll) {
  SetText("some words");
  platform::headless::Key(host, 'A', MK_CONTROL);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{10}));
  platform::headless::Type(host, "z");
  EXPECT_EQ(Text(), "z");
}

TEST_F(EditTest, ControlArrowsJumpWords) {
  SetText("alpha beta gamma");
  platform::headless::Key(host, VK_HOME);
  platform::headless::Key(host, VK_RIGHT, MK_CONTROL);
  // Words start at 0, 6 and 11. The jump goes past the blank to the next word's start and does not
  // stop at 5, the end of "alpha".
  EXPECT_EQ(Selection().first, 6u);
  platform::headless::Key(host, VK_RIGHT, MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{6}, DWORD{11}));
  platform::headless::Key(host, VK_END);
  platform::headless::Key(host, VK_LEFT, MK_CONTROL);
  EXPECT_EQ(Selection().first, 11u);
}

TEST_F(EditTest, SetSelMessages) {
  SetText("abcdef");
  struct Case {
    int start;
    int end;
    DWORD wantStart;
    DWORD wantEnd;
  };
  // An end of -1 means the end of the text, reversed positions are put in order, and 100 is cut to
  // the length 6. A start of -1 gives an empty selection at 6, where the case before it ended.
  const Case cases[] = {{0, -1, 0, 6}, {2, 4, 2, 4}, {4, 2, 2, 4}, {3, 100, 3, 6}, {-1, 0, 6, 6}};
  for (const Case& c : cases) {
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(Selection(), std::make_pair(c.wantStart, c.wantEnd)) << c.start << "," << c.end;
  }
  // Without pointers the positions come back packed in the result, the start in the low word. The
  // last case above left both at 6.
  LRESULT packed = SendMessageW(edit, EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(packed)), 6);
}

TEST_F(EditTest, MouseClickDragAndDoubleClick) {
  SetText("hello world");
  Click(1);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{0}));

  POINT from = At(1, 10);
  // Two pixels inside the right edge lies beyond the end of this short text, so a hit there gives
  // position 11, the last one.
  POINT to = At(ClientWidth() - 2, 10);
  platform::headless::Advance(1000);
  platform::headless::MouseDown(host, from.x, from.y);
  platform::headless::MouseMove(host, to.x, to.y);
  platform::headless::MouseUp(host, to.x, to.y);
  platform::headless::Pump();
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{11}));

  Click(1);
  // The plain click before it set the anchor at 0; the shift-click keeps that anchor and moves
  // only the caret.
  Click(ClientWidth() - 2, MK_SHIFT);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{11})) << "shift-click extends";

  platform::headless::Advance(1000);
  // The point is past the text, so the double click takes the last word, "world", from 6 to 11.
  platform::headless::DoubleClick(host, to.x, to.y);
  platform::headless::Pump();
  EXPECT_EQ(Selection(), std::make_pair(DWORD{6}, DWORD{11}));
}

TEST_F(EditTest, ClickTakesTheFocus) {
  SetFocus(host);
  platform::headless::Pump();
  // Taking the focus away has just sent EN_KILLFOCUS; without this clear it would be the first
  // code instead of the EN_SETFOCUS that the click causes.
  g_notes.clear();
  Click(5);
  EXPECT_EQ(GetFocus(), edit);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.front(), EN_SETFOCUS);
  SetFocus(host);
  EXPECT_EQ(g_notes.back(), EN_KILLFOCUS);
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretVisible) {
  // The hundred blanks are wider than the field, so "a" and "b" cannot both be in view, and ink at
  // one side tells which end is shown.
  SetText("a" + std::string(100, ' ') + "b");
  platform::headless::Pump();
  int w = ClientWidth();
  EXPECT_TRUE(InkIn(0, 12));
  EXPECT_FALSE(InkIn(w / 2, w));

  platform::headless::Key(host, VK_END);
  platform::headless::Pump();
  EXPECT_FALSE(InkIn(0, w / 2)) << "the start scrolled out";
  EXPECT_TRUE(InkIn(w - 16, w - 1)) << "the end is in view";

  platform::headless::Key(host, VK_HOME);
  platform::headless::Pump();
  EXPECT_TRUE(InkIn(0, 12));
  EXPECT_FALSE(InkIn(w / 2, w));
}

TEST_F(EditTest, TypingPastTheRightEdgeScrolls) {
  // These letters alone overflow the field; ink in the left half then shows that the view is still
  // filled with them after scrolling.
  platform::headless::Type(host, std::string(60, 'm'));
  platform::headless::Type(host, "  ");
  platform::headless::Pump();
  EXPECT_EQ(Text().size(), 62u);
  // Scrolled: the blanks just typed sit before the caret at the right edge.
  int w = ClientWidth();
  EXPECT_TRUE(InkIn(0, w / 2));
  // The last three columns are left out because the caret there would count as ink.
  EXPECT_FALSE(InkIn(w - 6, w - 3));
}

// Past the right edge the text jumps a third of the width, so that the next keystrokes
// and Backspace leave it where it is, as the platform's edit control does.
TEST_F(EditTest, TextTypedPastTheRightEdgeJumpsAndThenStaysPut) {
  // Letters that differ, so that text moved by any amount looks different.
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  platform::headless::Type(host, letters);
  const int w = ClientWidth();
  // One row of the left half serves as a fingerprint of the scroll position. New letters and the
  // caret appear further right, so a difference here means that the older text moved.
  auto leftHalf = [&] {
    std::vector<COLORREF> pixels;
    for (int x = 0; x < w / 2; ++x) {
      const POINT p = At(x, 12);
      pixels.push_back(PixelColor(host, p.x, p.y));
    }
    return pixels;
  };
  int moves = 0;
  for (int i = 0; i < 12; ++i) {
    const auto before = leftHalf();
    platform::headless::Type(host, letters.substr(static_cast<std::size_t>(i), 1));
    if (leftHalf() != before) ++moves;
  }
  EXPECT_GE(moves, 1) << "the text scrolled on";
  EXPECT_LE(moves, 4) << "not with every keystroke";
  const auto typed = leftHalf();
  platform::headless::Key(host, VK_BACK);
  platform::headless::Key(host, VK_BACK);
  EXPECT_EQ(leftHalf(), typed) << "Backspace at the end does not move the text";
}

// A keystroke lays out the few runs of text it changes and the part in view, however
// long the text: 20,000 characters once cost 77 ms a keystroke.
TEST_F(EditTest, AKeystrokeInALongTextLaysOutOnlyWhatItChanges) {
  std::string text;
  while (text.size() < 20000) text += "label words ";
  // The loop adds 12 characters at a time and stops at 20,004; the cut makes the length exact, so
  // that 10,000 steps left from the end reach the true middle.
  text.resize(20000);
  SetText(text);
  platform::headless::Pump();
  struct Case {
    const char* where;
    UINT key;
    int lefts;
  };
  const Case cases[] = {{"end", VK_END, 0}, {"middle", VK_END, 10000}, {"start", VK_HOME, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    platform::headless::Key(host, c.key);
    for (int i = 0; i < c.lefts; ++i) SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
    platform::headless::Pump();
    // Taken after the pump, so that the layout work of moving the caret and repainting is not
    // charged to the keystroke.
    const std::uint64_t before = platform::testing::LaidOutBytes();
    platform::headless::Type(host, "x");
    platform::headless::Pump();
    const std::uint64_t typed = platform::testing::LaidOutBytes() - before;
    platform::headless::Key(host, VK_BACK);
    platform::headless::Pump();
    EXPECT_LT(typed, 1000u);
    // Counted from the same start, so this bound covers the typing and the Backspace together.
    // Laying out the whole text even once would cost 20,000 bytes.
    EXPECT_LT(platform::testing::LaidOutBytes() - before, 2000u);
    // Backspace restores the text, so each case starts from the same 20,000 characters.
    EXPECT_EQ(Text(), text);
  }
  EXPECT_TRUE(InkIn(0, ClientWidth())) << "the start of the text is drawn";
}

// Text changed in place (only the runs it touches measured again) draws and hit-tests as
// the same text measured anew: typing and deleting at the start, the middle and the end.
TEST_F(EditTest, ALongTextChangedInPlacesDrawsAndHitsAsTheSameTextSetAnew) {
  std::string text;
  while (text.size() < 3000) text += "label words ";
  SetText(text);
  platform::headless::Pump();
  const auto key = [&](UINT vk, int times = 1) {
    for (int i = 0; i < times; ++i) SendMessageW(edit, WM_KEYDOWN, vk, 0);
  };
  // The edits leave 2906 characters: 3000, plus 3, less 40, plus 7, less 70, plus 8, less 2. The
  // 70 Backspaces take "middle " and the 63 characters before it, so a removal spans both typed
  // and original text.
  key(VK_HOME);
  key(VK_RIGHT, 5);
  platform::headless::Type(host, "xyz");
  key(VK_DELETE, 40);
  key(VK_RIGHT, 1500);
  platform::headless::Type(host, "middle ");
  key(VK_BACK, 70);
  key(VK_END);
  platform::headless::Type(host, " the end");
  key(VK_LEFT, 300);
  key(VK_BACK, 2);
  platform::headless::Pump();

  struct Look {
    std::vector<COLORREF> pixels;
    std::pair<DWORD, DWORD> clicked;
  };
  const auto look = [&] {
    Look seen;
    for (const int back : {300, 1400}) {  // two places in view, each with the caret shown
      // Going to the end first makes both looks reach each place by the same keys, since the
      // scroll position depends on how the caret got there.
      key(VK_END);
      key(VK_LEFT, back);
      platform::headless::Pump();
      RECT r;
      GetClientRect(edit, &r);
      for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) {
          const POINT p = At(x, y);
          seen.pixels.push_back(PixelColor(host, p.x, p.y));
        }
    }
    Click(47);
    seen.clicked = Selection();
    return seen;
  };
  const Look changed = look();
  // Setting the very same content discards what the edits built up and gives the reference to
  // compare with.
  SetText(Text());
  platform::headless::Pump();
  const Look fresh = look();
  EXPECT_EQ(changed.clicked, fresh.clicked);
  EXPECT_TRUE(changed.pixels == fresh.pixels) << "the changed text draws otherwise than the same text set anew";
}

TEST_F(EditTest, Utf8RoundTrip) {
  const std::string text = "Grüße 漢字";
  SetText(text);
  EXPECT_EQ(Text(), text);
  // Eight UTF-16 units, though the same text takes 14 bytes in UTF-8. The caret and Backspace work
  // in the former, so the Backspace below removes a whole character.
  EXPECT_EQ(GetWindowTextLengthW(edit), 8);

  SetText("");
  platform::headless::Type(host, text);
  EXPECT_EQ(Text(), text);
  platform::headless::Key(host, VK_LEFT);
  platform::headless::Key(host, VK_BACK);
  EXPECT_EQ(Text(), "Grüße 字");
}

TEST_F(EditTest, LimitText) {
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  platform::headless::Type(host, "abcdef");
  EXPECT_EQ(Text(), "abc");
  // Replacing "b" with "X" keeps the length at 3, so it is allowed in a full field; the "Y" would
  // be a fourth character and is refused.
  SendMessageW(edit, EM_SETSEL, 1, 2);
  platform::headless::Type(host, "XY");
  EXPECT_EQ(Text(), "aXc");
}

TEST_F(EditTest, CaretBlinks) {
  platform::headless::Pump();
  // The field is empty, so a dark pixel in its first columns can only be the caret.
  auto caretShown = [&] {
    for (int x = 0; x < 5; ++x) {
      POINT p = At(x, 11);
      if (GetRValue(PixelColor(host, p.x, p.y)) < 100) return true;
    }
    return false;
  };
  const int blink = static_cast<int>(GetCaretBlinkTime());
  EXPECT_TRUE(caretShown());
  platform::headless::Advance(blink);
  EXPECT_FALSE(caretShown());
  platform::headless::Advance(blink);
  EXPECT_TRUE(caretShown());
  // The caret is in its shown phase here, so its vanishing is due to the lost focus and not to a
  // blink.
  SetFocus(host);
  platform::headless::Pump();
  EXPECT_FALSE(caretShown());
}

// A changed blink takes hold from the next phase on; a caret that does not blink stays.
TEST_F(EditTest, CaretBlinksAsTheDesktopSays) {
  platform::headless::Pump();
  auto caretShown = [&] {
    for (int x = 0; x < 5; ++x) {
      POINT p = At(x, 11);
      if (GetRValue(PixelColor(host, p.x, p.y)) < 100) return true;
    }
    return false;
  };
  platform::DesktopSettings settings;
  settings.caretBlinkMs = 200;
  platform::headless::ChangeDesktopSettings(settings);
  EXPECT_EQ(GetCaretBlinkTime(), 200u);
  // The running phase keeps its old length, so one flip has happened and the caret is hidden. Had
  // 200 ms applied at once, two flips would have left it shown.
  platform::headless::Advance(530);
  EXPECT_FALSE(caretShown());
  platform::headless::Advance(200);
  EXPECT_TRUE(caretShown());
  platform::headless::Advance(200);
  EXPECT_FALSE(caretShown());
  // Blinking is switched off while the caret is hidden: it must come back and stay, not freeze out
  // of sight.
  settings.caretBlinks = false;
  platform::headless::ChangeDesktopSettings(settings);
  EXPECT_EQ(GetCaretBlinkTime(), INFINITE);
  for (int i = 0; i < 5; ++i) {
    platform::headless::Advance(200);
    EXPECT_TRUE(caretShown()) << "phase " << i;
  }
  SetFocus(host);
  platform::headless::Pump();
  EXPECT_FALSE(caretShown());
}

TEST_F(EditTest, LooksLikeAnEditField) {
  SetText("W");
  // With the focus elsewhere no caret is drawn, so the ink found at the end must come from the
  // "W".
  SetFocus(host);
  platform::headless::Pump();
  POINT inside = At(ClientWidth() - 5, 10);
  EXPECT_EQ(PixelColor(host, inside.x, inside.y), GetSysColor(COLOR_WINDOW));
  // One pixel left of the client area is the frame that WS_BORDER draws.
  POINT border = At(-1, 10);
  EXPECT_LT(GetRValue(PixelColor(host, border.x, border.y)), 128);
  EXPECT_TRUE(InkIn(0, 16));
}

TEST_F(EditTest, SelectionIsHighlightedWhileFocused) {
  SetText("WWWWWWWW");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  platform::headless::Pump();
  POINT p = At(4, 3);
  auto highlighted = [&] {
    // Glyphs may cover some rows of this column, so one pixel in the highlight colour is enough.
    for (int y = 0; y < 22; ++y) {
      POINT q = At(4, y);
      if (PixelColor(host, q.x, q.y) == GetSysColor(COLOR_HIGHLIGHT)) return true;
    }
    return false;
  };
  EXPECT_TRUE(highlighted()) << p.x;
  SetFocus(host);
  platform::headless::Pump();
  EXPECT_FALSE(highlighted());
}

TEST_F(EditTest, DialogCodeAndFont) {
  // DLGC_WANTTAB is absent, which leaves Tab to the dialog for moving the focus.
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL);
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, L"Arial");
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), font);
  // Takes the font out of the edit before it is deleted.
  SendMessageW(edit, WM_SETFONT, 0, FALSE);
  DeleteObject(font);
}

}  // namespace
