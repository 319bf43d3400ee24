// The pointer's shape as a person sees it over each kind of window, and the bell.
#include <gtest/gtest.h>

#include "platform/CommCtrl.h"
#include "TestWindow.h"

namespace {

using platform::PointerShape;
using platform::headless::PointerShapeOf;
using sxtest::CurrentHandler;

// A popup with three children that differ in their cursor: an edit box, a button, and a window
// whose class has none. In the popup's coordinates the edit box covers x 10 to 129 and y 10 to 33,
// the button x 10 to 89 and y 50 to 73, the plain window x 200 to 349 and y 10 to 159.
class CursorTest : public sxtest::WindowTest {
 protected:
  void SetUp() override {
    sxtest::WindowTest::SetUp();
    top = sxtest::MakeTop(400, 300, WS_POPUP | WS_VISIBLE);
    edit = CreateWindowExW(0, WC_EDITW, L"text", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 24, top, nullptr,
                           nullptr, nullptr);
    button =
        CreateWindowExW(0, WC_BUTTONW, L"OK", WS_CHILD | WS_VISIBLE, 10, 50, 80, 24, top, nullptr, nullptr, nullptr);
    // A window of a class without a cursor, with a vertical scroll bar on its right.
    plain = sxtest::MakeChild(top, 200, 10, 150, 150, WS_VSCROLL);
    platform::headless::Pump();
  }
  HWND top = nullptr;
  HWND edit = nullptr;
  HWND button = nullptr;
  HWND plain = nullptr;
};

TEST_F(CursorTest, EachWindowShowsItsClassCursorInItsClientAreaAndTheArrowElsewhere) {
  struct Case {
    const char* where;
    int x, y;
    PointerShape shape;
  };
  // The order matters, as the shape carries over from one row to the next: the last row expects
  // the arrow that the scroll bar before it has set. At x 345 the pointer is on the bar, at 250
  // well clear of it.
  const Case cases[] = {
      {"over the edit box", 40, 20, PointerShape::IBeam},
      {"over the button", 40, 60, PointerShape::Arrow},
      {"back over the edit box", 100, 22, PointerShape::IBeam},
      {"on the scroll bar of a class without a cursor", 345, 80, PointerShape::Arrow},
      // No class cursor: the shape stays what it was.
      {"in the client area of a class without a cursor", 250, 80, PointerShape::Arrow},
  };
  for (const Case& c : cases) {
    platform::headless::MouseMove(top, c.x, c.y);
    EXPECT_EQ(PointerShapeOf(top), c.shape) << c.where;
  }
  // The same place again, now reached from the edit box. The I-beam that remains shows that the
  // arrow in the table was kept and not set.
  platform::headless::MouseMove(top, 40, 20);
  platform::headless::MouseMove(top, 250, 80);
  EXPECT_EQ(PointerShapeOf(top), PointerShape::IBeam) << "a class without a cursor keeps the last shape";
}

TEST_F(CursorTest, AParentThatAnswersSetCursorDecidesForItsChildren) {
  CurrentHandler() = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // An empty result leaves the message to its normal handling. WM_SETCURSOR names the window
    // under the pointer in wParam, while hwnd is the window being asked.
    if (msg != WM_SETCURSOR || hwnd != top) return std::nullopt;
    // The parent hears of the child the pointer is over.
    if (reinterpret_cast<HWND>(wParam) != edit) return std::nullopt;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    // TRUE ends the matter, so the edit box does not go on to set its own I-beam.
    return TRUE;
  };
  platform::headless::MouseMove(top, 40, 20);
  EXPECT_EQ(PointerShapeOf(top), PointerShape::Hand);
  platform::headless::MouseMove(top, 40, 60);
  EXPECT_EQ(PointerShapeOf(top), PointerShape::Arrow) << "the button's own class cursor, the parent passing";
}

TEST_F(CursorTest, SetCursorChangesTheShapeAtOnceAndNullHidesIt) {
  platform::headless::MouseMove(top, 40, 60);
  // Leaves the pointer where no class cursor applies, with the button's arrow still showing. That
  // arrow is what SetCursor then returns as the previous one.
  platform::headless::MouseMove(top, 250, 80);
  const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_EQ(before, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(PointerShapeOf(top), PointerShape::Wait);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  SetCursor(nullptr);
  EXPECT_EQ(PointerShapeOf(top), PointerShape::Hidden);
}

TEST_F(CursorTest, OnlyTheSystemCursorsLoad) {
  EXPECT_NE(LoadCursorW(nullptr, IDC_SIZENS), nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_SIZENS), LoadCursorW(nullptr, IDC_SIZEWE));
  // Loading the same cursor twice gives the same handle, which lets the tests compare cursors by
  // handle.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZENS), LoadCursorW(nullptr, IDC_SIZENS));
  EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(1)), nullptr);
  EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), L"NOSUCHCURSOR"), nullptr);
}

TEST_F(CursorTest, SizingBordersShowTheirArrowsAndAPressOnNothingBeeps) {
  struct Case {
    LRESULT hit;
    PointerShape shape;
  };
  // HTERROR has to stay last, because the presses after the loop rely on its handler.
  const Case cases[] = {{HTLEFT, PointerShape::SizeWE},      {HTBOTTOM, PointerShape::SizeNS},
                        {HTTOPLEFT, PointerShape::SizeNWSE}, {HTBOTTOMLEFT, PointerShape::SizeNESW},
                        {HTCAPTION, PointerShape::Arrow},    {HTERROR, PointerShape::Arrow}};
  for (const Case& c : cases) {
    CurrentHandler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg == WM_NCHITTEST && hwnd == plain) return c.hit;
      return std::nullopt;
    };
    // Starts each round from an I-beam, so that an arrow in the result was really set and is not a
    // leftover.
    SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    platform::headless::MouseMove(top, 250, 80);
    EXPECT_EQ(PointerShapeOf(top), c.shape) << "hit code " << c.hit;
  }
  // The last handler is still in place, so the plain window goes on answering HTERROR, for which a
  // move is silent and a press beeps.
  const int bells = platform::headless::Bells();
  platform::headless::MouseMove(top, 250, 80);
  EXPECT_EQ(platform::headless::Bells(), bells) << "moving over nothing is silent";
  platform::headless::Click(top, 250, 80);
  EXPECT_EQ(platform::headless::Bells(), bells + 1);
}

TEST_F(CursorTest, TheEditBoxRingsTheBellWhenItRefusesAKey) {
  SetFocus(edit);
  // The box already holds the four letters of "text", so it is full at once.
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  platform::headless::Key(top, VK_END);
  const int bells = platform::headless::Bells();
  platform::headless::Type(top, "x");
  EXPECT_EQ(platform::headless::Bells(), bells + 1) << "the text is at its limit";
  // Down to three letters, so the next one fits and the count of bells stays the same.
  platform::headless::Key(top, VK_BACK);
  platform::headless::Type(top, "y");
  EXPECT_EQ(platform::headless::Bells(), bells + 1);
}

}  // namespace
