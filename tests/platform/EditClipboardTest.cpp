// The edit control as a desktop text field: the clipboard and the primary selection,
// undo, the context menu, and the caret by grapheme cluster, through the headless
// presenter's keyboard, pointer and shared texts.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/CommCtrl.h"
#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"

namespace {

namespace hl = platform::headless;
using platform::Selection;

// A popup host with one single-line edit inside it. Tests send keys and clicks to the host; focus
// takes the keys on to the edit.
class EditClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Use();
    WNDCLASSW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"EditClipboardHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"EditClipboardHost", L"Host", WS_POPUP | WS_VISIBLE, 50, 50, 300, 80, nullptr, nullptr,
                           nullptr, nullptr);
    edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, host,
                           nullptr, nullptr, nullptr);
    // A fatal failure here keeps the test body from running with a null edit.
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    hl::Pump();
  }
  void TearDown() override {
    // The hooks capture test members and locals by reference, so none may stay installed after the
    // test, even one that ended early.
    hl::SetModalHook(nullptr);
    hl::Use();
  }

  std::wstring Text() {
    // One more than the length, for the terminator GetWindowTextW writes; the resize to the
    // returned count takes it off again.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  void SetText(const std::wstring& text) { SetWindowTextW(edit, text.c_str()); }
  void Select(int from, int to) { SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(from), to); }
  // With nothing selected both ends are equal, and tests then read the first as the caret
  // position.
  std::pair<DWORD, DWORD> Sel() {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  std::optional<std::string> Clipboard() { return hl::SelectionText(Selection::Clipboard); }
  // Clicks are given in host coordinates, so a point inside the edit has to be mapped first.
  POINT InHost(int x, int y) {
    POINT p{x, y};
    MapWindowPoints(edit, host, &p, 1);
    return p;
  }

  HWND host = nullptr;
  HWND edit = nullptr;
};

struct KeyCase {
  const char* name;
  UINT vk;
  unsigned modifiers;
  const wchar_t* text;    // the edit's text after the key, from "hello world" with "world" selected
  const char* clipboard;  // the clipboard after it, from "pasted"
};

TEST_F(EditClipboardTest, TheClipboardKeysCopyCutAndPaste) {
  const KeyCase cases[] = {
      {"Ctrl+C", 'C', MK_CONTROL, L"hello world", "world"},
      {"Ctrl+Insert", VK_INSERT, MK_CONTROL, L"hello world", "world"},
      {"Ctrl+X", 'X', MK_CONTROL, L"hello ", "world"},
      {"Shift+Delete", VK_DELETE, MK_SHIFT, L"hello ", "world"},
      {"Ctrl+V", 'V', MK_CONTROL, L"hello pasted", "pasted"},
      {"Shift+Insert", VK_INSERT, MK_SHIFT, L"hello pasted", "pasted"},
  };
  for (const KeyCase& c : cases) {
    // Text, selection and clipboard are all set anew, since the key before may have changed each
    // of them. The clipboard starts with a word that is not in the text, so a copy that did
    // nothing would show.
    SetText(L"hello world");
    Select(6, 11);
    hl::SetSelectionText(Selection::Clipboard, "pasted");
    hl::Key(host, c.vk, c.modifiers);
    EXPECT_EQ(Text(), c.text) << c.name;
    EXPECT_EQ(Clipboard(), c.clipboard) << c.name;
  }
}

TEST_F(EditClipboardTest, TheClipboardFunctionsTradeTextWithOtherPrograms) {
  hl::SetSelectionText(Selection::Clipboard, "from elsewhere \xC3\xA9");
  ASSERT_TRUE(OpenClipboard(host));
  // The clipboard belongs to the window that opened it until it is closed.
  EXPECT_FALSE(OpenClipboard(edit)) << "open by another window";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  const HGLOBAL got = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(got)), L"from elsewhere \u00e9");
  // The data still belongs to the clipboard, so it is unlocked but not freed.
  GlobalUnlock(got);

  // Emptying makes the window that opened the clipboard its owner, and has to come before new data
  // is set.
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), host);
  // Three letters and the terminator. Clipboard data has to be movable memory.
  const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(wchar_t));
  std::wcscpy(static_cast<wchar_t*>(GlobalLock(mem)), L"our");
  GlobalUnlock(mem);
  // On success the memory passes to the clipboard, so the test does not free it.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, mem), mem);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(Clipboard(), "our");
  EXPECT_TRUE(hl::ProgramOwnsSelection(Selection::Clipboard));
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, mem), nullptr) << "closed";

  hl::SetSelectionText(Selection::Clipboard, std::nullopt);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "its owner went away";
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  CloseClipboard();
}

TEST_F(EditClipboardTest, PastedTextIsMadeFitForOneLine) {
  // A line break or a NUL ends the pasted text, a tab becomes a space, and other control
  // characters are dropped, including U+0085, sent here as the bytes C2 85. The string literals
  // are split after the hex escapes because letters such as "be" would otherwise be read as more
  // hex digits.
  const struct {
    std::string pasted;
    const wchar_t* text;
  } cases[] = {
      {"one\ntwo", L"one"},
      {"one\r\ntwo", L"one"},
      {std::string("nul\0after", 9), L"nul"},
      {"tab\there", L"tab here"},
      {"\x01"
       "bell\x07"
       "del\x7F"
       "end",
       L"belldelend"},
      {"\xC2\x85next line", L"next line"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", L"caf\u00e9 \U0001F600"},
  };
  for (const auto& c : cases) {
    SetText(L"");
    hl::SetSelectionText(Selection::Clipboard, c.pasted);
    SendMessageW(edit, WM_PASTE, 0, 0);
    // The message gives only the length, since some of these texts contain unprintable characters.
    EXPECT_EQ(Text(), c.text) << platform::Utf8ToWide(c.pasted).size();
  }
}

TEST_F(EditClipboardTest, UndoTakesBackTheLastChangeAndUndoingItAgainRedoes) {
  hl::Type(host, "abc");
  // Left and Right bring the caret back to where it was; having moved at all is enough to end the
  // run of typing, so "de" can be undone separately.
  hl::Key(host, VK_LEFT);
  hl::Key(host, VK_RIGHT);
  hl::Type(host, "de");
  EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  hl::Key(host, 'Z', MK_CONTROL);
  EXPECT_EQ(Text(), L"abc") << "typing after the caret moved is a change of its own";
  // There is one level of undo, and taking a change back is itself a change that can be taken
  // back.
  hl::Key(host, 'Z', MK_CONTROL);
  EXPECT_EQ(Text(), L"abcde") << "undoing the undo";

  EXPECT_EQ(Sel(), std::make_pair(DWORD{3}, DWORD{5})) << "what came back is selected";
  // Drops the selection first; otherwise the first Backspace would delete "de" at once instead of
  // one character.
  hl::Key(host, VK_END);
  hl::Key(host, VK_BACK);
  hl::Key(host, VK_BACK);
  hl::Key(host, VK_BACK);
  EXPECT_EQ(Text(), L"ab");
  SendMessageW(edit, WM_UNDO, 0, 0);
  EXPECT_EQ(Text(), L"abcde") << "a run of Backspace is one change";
  EXPECT_EQ(Sel(), std::make_pair(DWORD{2}, DWORD{5}));

  hl::SetSelectionText(Selection::Clipboard, "XY");
  // "cde" is still selected from the undo, so the paste replaces it and leaves "abXY".
  hl::Key(host, 'V', MK_CONTROL);
  EXPECT_EQ(Text(), L"abXY");
  SendMessageW(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(), L"abcde") << "a paste over a selection";

  SetText(L"fresh");
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0)) << "new text forgets the change";
  EXPECT_FALSE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(), L"fresh");
}

TEST_F(EditClipboardTest, TheSelectionIsThePrimarySelectionAndTheMiddleButtonPastesIt) {
  SetText(L"pick me");
  hl::Key(host, VK_END);
  // From the end, one word to the left: "me".
  hl::Key(host, VK_LEFT, MK_SHIFT | MK_CONTROL);
  EXPECT_TRUE(hl::ProgramOwnsSelection(Selection::Primary));
  EXPECT_EQ(hl::SelectionText(Selection::Primary), "me");
  EXPECT_FALSE(hl::ProgramOwnsSelection(Selection::Clipboard)) << "selecting is no copy";

  hl::SetSelectionText(Selection::Primary, "other's ");
  SetText(L"ab");
  // Close to the left edge, before the "a", so the paste has to land in front of the text.
  const POINT start = InHost(2, 10);
  hl::Click(host, start.x, start.y, platform::MouseButton::Middle);
  EXPECT_EQ(Text(), L"other's ab") << "pasted where the button went down";
}

TEST_F(EditClipboardTest, TheCaretStandsBetweenGraphemeClusters) {
  // Positions count wchar_t units, not visible characters, so the expected values below use
  // cluster.size() instead of fixed numbers.
  const std::wstring accented = L"e\u0301";                   // e and a combining acute
  const std::wstring family = L"\U0001F469\u200D\U0001F467";  // woman, joiner, girl
  const std::wstring flag = L"\U0001F1EB\U0001F1F7";          // two regional indicators
  for (const std::wstring& cluster : {accented, family, flag}) {
    SetText(L"a" + cluster + L"b");
    hl::Key(host, VK_HOME);
    // The first Right passes the "a", the second the whole cluster.
    hl::Key(host, VK_RIGHT);
    hl::Key(host, VK_RIGHT);
    EXPECT_EQ(Sel().first, 1 + cluster.size()) << "Right steps over the cluster";
    hl::Key(host, VK_LEFT);
    EXPECT_EQ(Sel().first, 1u);
    hl::Key(host, VK_RIGHT, MK_SHIFT);
    EXPECT_EQ(Sel(), std::make_pair(DWORD{1}, static_cast<DWORD>(1 + cluster.size())));
    // With a selection, Left goes to its start instead of moving a step further, so the caret is
    // at 1 and Delete takes the cluster, not the "a".
    hl::Key(host, VK_LEFT);
    hl::Key(host, VK_DELETE);
    EXPECT_EQ(Text(), L"ab") << "Delete takes the cluster";
  }
  SetText(L"a" + family);
  hl::Key(host, VK_END);
  hl::Key(host, VK_BACK);
  EXPECT_EQ(Text(), L"a") << "Backspace takes an emoji sequence whole";
}

// The context menu, run by the modal hook as a person would: `act` gives the input once
// the menu is up.
class EditMenuTest : public EditClipboardTest {
 protected:
  // Opening the menu does not return until it closes, so the input has to come from the hook while
  // the menu is up. The handle stays in `menu` afterwards, so that tests can check that the window
  // is gone.
  void RunMenu(const std::function<void()>& open, const std::function<void(HWND menu)>& act) {
    menu = nullptr;
    hl::SetModalHook([&](HWND modal) {
      if (menu) return;  // a second round: the input given did not close it
      // Set before `act` runs, so a further call of the hook, even one caused by that input,
      // returns at once.
      menu = modal;
      wchar_t name[16] = {};
      GetClassNameW(modal, name, 16);
      // Read while the window is still alive.
      className = name;
      act(modal);
    });
    open();
    // The hook refers to this call's arguments and has to go before they do.
    hl::SetModalHook(nullptr);
  }
  HWND menu = nullptr;
  std::wstring className;
};

TEST_F(EditMenuTest, TheContextMenuOpensByMouseAndByKeyAndDoesWhatItSays) {
  const struct {
    const char* name;
    std::function<void()> open;
  } openers[] = {
      {"right button",
       [this] {
         const POINT p = InHost(20, 10);
         hl::Click(host, p.x, p.y, platform::MouseButton::Right);
       }},
      {"Menu key", [this] { hl::Key(host, VK_APPS); }},
      {"Shift+F10", [this] { hl::Key(host, VK_F10, MK_SHIFT); }},
  };
  for (const auto& opener : openers) {
    SetText(L"menu text");
    // Each opener has to keep this selection; a right click that moved the caret would leave Copy
    // without "menu" to copy.
    Select(0, 4);
    RunMenu(opener.open, [&](HWND) { hl::Type(host, "c"); });
    EXPECT_EQ(className, L"#32768") << opener.name;
    EXPECT_EQ(Clipboard(), "menu") << opener.name << ": the mnemonic of Copy";
    EXPECT_FALSE(IsWindow(menu)) << opener.name << ": gone once chosen";
    EXPECT_EQ(GetFocus(), edit) << opener.name;
  }

  RunMenu([&] { hl::Key(host, VK_APPS); }, [&](HWND) { hl::Type(host, "a"); });
  EXPECT_EQ(Sel(), std::make_pair(DWORD{0}, DWORD{9})) << "Select All";

  // Down the items: Undo, Cut, Copy, Paste, Delete, Select All; Return takes Delete.
  RunMenu([&] { hl::Key(host, VK_APPS); },
          [&](HWND) {
            // The first Down lands on Undo and the fifth on Delete: separators are passed over,
            // but Undo counts although there is nothing to undo. Select All has just marked the
            // whole text, so Delete empties it.
            for (int i = 0; i < 5; ++i) hl::Key(host, VK_DOWN);
            hl::Key(host, VK_RETURN);
          });
  EXPECT_EQ(Text(), L"");

  SetText(L"kept");
  RunMenu([&] { hl::Key(host, VK_APPS); }, [&](HWND) { hl::Key(host, VK_ESCAPE); });
  EXPECT_EQ(Text(), L"kept");
  EXPECT_FALSE(IsWindow(menu));
}

TEST_F(EditMenuTest, DisabledItemsCannotBeChosenAndAClickElsewhereDismisses) {
  SetText(L"nothing selected");
  hl::SetSelectionText(Selection::Clipboard, "clip");
  bool stillOpen = false;
  RunMenu([&] { hl::Key(host, VK_APPS); },
          [&](HWND m) {
            hl::Type(host, "t");  // Cut: disabled without a selection
            // Read before the click, which closes the menu whether or not the disabled item did.
            stillOpen = IsWindow(m) != FALSE;
            hl::Click(host, 290, 75);  // off the menu
          });
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(IsWindow(menu));
  EXPECT_EQ(Text(), L"nothing selected");
  EXPECT_EQ(Clipboard(), "clip");

  // The pointer down the menu, a step each time the menu loop waits, until Paste is hot
  // (items from the top: Undo, a separator, Cut, Copy, Paste), then a click there.
  int y = 0;
  // Set directly and not through RunMenu, because this hook has to act on each round and not just
  // the first.
  hl::SetModalHook([&](HWND m) {
    RECT r;
    GetClientRect(m, &r);
    // The index counts the separator: Undo is 0, the separator 1, Cut 2, Copy 3 and Paste 4.
    if (SendMessageW(m, platform::testing::kPopupMenuHotItem, 0, 0) == 4) {
      // y is still where the last move left it, so the click lands on the item that has just
      // reported itself hot.
      hl::Click(m, r.right / 2, y);
    } else if (y < r.bottom) {
      // Small steps, so that the pointer does not jump over an item.
      hl::MouseMove(m, r.right / 2, y += 3);
    }
  });
  hl::Key(host, VK_APPS);
  hl::SetModalHook(nullptr);
  // The caret was at the start of the text, so the paste goes in front.
  EXPECT_EQ(Text(), L"clipnothing selected");
}

}  // namespace
