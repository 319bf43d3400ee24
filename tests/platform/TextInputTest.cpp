// Text from an input method as a person sees it in an edit box: what is being composed
// shows at the caret, underlined, without being part of the text; what is committed
// arrives once; the desktop is told where the caret is.
#include <gtest/gtest.h>

#include <string>

#include "platform/CommCtrl.h"
#include "platform/TextConv.h"
#include "TestWindow.h"

namespace {

using platform::headless::PixelColor;

class TextInputTest : public sxtest::WindowTest {
 protected:
  void SetUp() override {
    sxtest::WindowTest::SetUp();
    top = sxtest::MakeTop(300, 80, WS_POPUP | WS_VISIBLE);
    edit = CreateWindowExW(0, WC_EDITW, L"ab", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, top, nullptr, nullptr, nullptr);
    SetFocus(edit);
    platform::headless::Key(top, VK_END);
  }
  std::string Text() {
    wchar_t buffer[64] = {};
    GetWindowTextW(edit, buffer, 64);
    return platform::WideToUtf8(buffer);
  }
  // Columns of the box with ink on the text's bottom line: the underline of a preedit.
  int UnderlinedFrom() {
    for (int y = 33; y >= 20; --y) {
      int run = 0;
      for (int x = 12; x < 200; ++x) {
        run = GetRValue(PixelColor(top, x, y)) < 100 ? run + 1 : 0;
        if (run >= 6) return x - run + 1;
      }
    }
    return -1;
  }
  HWND top = nullptr;
  HWND edit = nullptr;
};

TEST_F(TextInputTest, WhatIsComposedShowsUnderlinedAtTheCaretAndIsNotYetText) {
  const RECT caretBefore = platform::headless::TextCaretOf(top);
  EXPECT_GT(caretBefore.left, 10 + 2) << "the desktop hears where the caret is, in the surface";
  EXPECT_EQ(UnderlinedFrom(), -1);
  platform::headless::Preedit(top, "xyz", 1);
  const int underline = UnderlinedFrom();
  EXPECT_GE(underline, caretBefore.left - 1) << "at the caret, after ab";
  EXPECT_LE(underline, caretBefore.left + 1);
  EXPECT_EQ(Text(), "ab");
  const RECT caretInside = platform::headless::TextCaretOf(top);
  EXPECT_GT(caretInside.left, caretBefore.left) << "the caret is one character into what is composed";

  platform::headless::Preedit(top, "", 0);
  EXPECT_EQ(UnderlinedFrom(), -1);
  EXPECT_EQ(platform::headless::TextCaretOf(top).left, caretBefore.left);
  // The commit comes as typed text of no key.
  platform::headless::KeyDown(top, 0, 0, "xyz");
  EXPECT_EQ(Text(), "abxyz");
}

TEST_F(TextInputTest, ACompositionForAnotherWindowsSurfaceIsNotShownHere) {
  const HWND other = sxtest::MakeTop(100, 50, WS_POPUP | WS_VISIBLE, 500, 500);
  SetActiveWindow(top);
  SetFocus(edit);
  platform::headless::Pump();
  platform::headless::Preedit(other, "xyz", 3);
  EXPECT_EQ(UnderlinedFrom(), -1);
  platform::headless::Preedit(other, "", 0);
  platform::headless::Preedit(top, "xyz", 3);
  EXPECT_NE(UnderlinedFrom(), -1);
}

// The composition belongs to the box it started in: another box that takes the focus
// meanwhile does not show it.
TEST_F(TextInputTest, AnotherBoxFocusedWhileComposingDoesNotShowIt) {
  platform::headless::Preedit(top, "xyz", 3);
  ASSERT_NE(UnderlinedFrom(), -1);
  DestroyWindow(edit);
  edit = CreateWindowExW(0, WC_EDITW, L"ab", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, top, nullptr, nullptr, nullptr);
  SetFocus(edit);
  platform::headless::Pump();
  EXPECT_EQ(UnderlinedFrom(), -1);
  platform::headless::Preedit(top, "", 0);
  platform::headless::Preedit(top, "xyz", 3);
  EXPECT_NE(UnderlinedFrom(), -1) << "a new composition starts in the focused box";
}

}  // namespace
