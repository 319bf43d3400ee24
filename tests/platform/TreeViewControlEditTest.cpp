/*
 * Drives label editing and info tips through a host window that feeds keys, clicks and pointer
 * moves to the tree and records the notifications coming back. The host's `answer` callback plays
 * the owner: its result lets an edit begin or refuses it, and it alone writes accepted text to the
 * model. A test therefore checks both the notification and the model, since an edit can end
 * without the model changing. Pauses and delays pass through platform::headless::Advance, so a
 * check that something does not appear must come after the time at which it would have.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

#include "platform/Testing.h"
#include "tests/platform/TreeViewTestModel.h"

namespace {

using treetest::TestTreeModel;
using treetest::TreeHost;

// The zeroed buffer gives an empty string when the window has no text or the call fails; longer
// text is cut at 255 characters.
std::wstring WindowText(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

// The owner accepts an edited label by changing its model, as the class library does,
// and refuses to begin an edit while `refuseBegin` is set.
std::function<LRESULT(const NMHDR&)> Accepting(TreeHost& host, TestTreeModel& model, const bool& refuseBegin) {
  // All three are captured by reference, so they must outlive the callback, and a test can flip
  // the flag after the callback is installed.
  return [&host, &model, &refuseBegin](const NMHDR& h) -> LRESULT {
    // For this notification TRUE means refuse, the reverse of its meaning for the end notification
    // below.
    if (h.code == TVN_BEGINLABELEDITW) return refuseBegin ? TRUE : 0;
    if (h.code != TVN_ENDLABELEDITW) return 0;
    const auto& disp = reinterpret_cast<const NMTVDISPINFOW&>(h);
    // A null text means that the edit was cancelled, so there is nothing to store.
    if (!disp.text) return FALSE;
    // The model changes before the message goes out, so that a tree reading the label in response
    // finds the new text.
    model.SetText(disp.item, platform::WideToUtf8(disp.text));
    SendMessageW(host.tree, TVM_MODELCHANGED, TVMC_TEXT, reinterpret_cast<LPARAM>(disp.item));
    return TRUE;
  };
}

// Label editing in place and info tips: both open a window of their own over a label.
class TreeViewEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    alpha_ = model_.Add(nullptr, "Alpha");
    beta_ = model_.Add(nullptr, "Beta");
    host_.Attach(&model_);
    host_.answer = Accepting(host_, model_, refuse_);
    host_.Focus();
    host_.Select(beta_);
  }

  // Edits the selected item, which is beta_ after SetUp; returns null when no edit opened.
  HWND StartWithF2() {
    host_.Key(VK_F2);
    return host_.Edit();
  }

  TestTreeModel model_;
  TreeHost host_;
  HTREEITEM alpha_, beta_;
  bool refuse_ = false;
};

TEST_F(TreeViewEditTest, F2OpensAnEditOverTheLabelWithTheTextSelected) {
  HWND edit = StartWithF2();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(host_.Last(TVN_BEGINLABELEDITW)->itemNew, beta_);
  EXPECT_EQ(WindowText(edit), L"Beta");
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetParent(edit), host_.tree);
  RECT editRect;
  GetWindowRect(edit, &editRect);
  // ItemRect is in client coordinates while GetWindowRect gives screen ones, so the label corner
  // is converted before comparing.
  POINT labelTop{host_.ItemRect(beta_).left, host_.ItemRect(beta_).top};
  ClientToScreen(host_.tree, &labelTop);
  EXPECT_EQ(editRect.left, labelTop.x);
  EXPECT_EQ(editRect.top, labelTop.y);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The range 0 to 4 covers the whole of "Beta", which is why text typed next replaces the label
  // instead of extending it.
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 4u);
}

TEST_F(TreeViewEditTest, EnterCommitsTheNewText) {
  HWND edit = StartWithF2();
  ASSERT_NE(edit, nullptr);
  host_.Type("Zeta");
  host_.Key(VK_RETURN);
  const auto* end = host_.Last(TVN_ENDLABELEDITW);
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->hasText);
  EXPECT_EQ(end->text, L"Zeta");
  EXPECT_EQ(model_.TextOf(beta_), "Zeta");
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(host_.Edit(), nullptr);
  EXPECT_EQ(GetFocus(), host_.tree);
  // Closing the edit also takes the focus from it, and losing the focus is itself a way to commit;
  // the two together must still give a single notification.
  EXPECT_EQ(host_.Count(TVN_ENDLABELEDITW), 1);
  EXPECT_EQ(host_.Count(NM_RETURN), 0) << "Enter belonged to the edit";
}

// A cancelled edit still sends the end notification, but without text, so the owner leaves the
// model as it was.
TEST_F(TreeViewEditTest, EscapeCancels) {
  HWND edit = StartWithF2();
  ASSERT_NE(edit, nullptr);
  host_.Type("Zeta");
  host_.Key(VK_ESCAPE);
  const auto* end = host_.Last(TVN_ENDLABELEDITW);
  ASSERT_NE(end, nullptr);
  EXPECT_FALSE(end->hasText);
  EXPECT_EQ(model_.TextOf(beta_), "Beta");
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(host_.Count(TVN_ENDLABELEDITW), 1);
}

// Every way out of the edit but Escape keeps the text: the end notification carries it.
TEST(TreeViewEditEndTest, LeavingTheEditAnyWayButEscapeCommits) {
  struct Case {
    const char* name;
    std::function<void(TreeHost&, HTREEITEM other)> leave;
    // True where the tree must hold the focus afterwards; false where the focus went elsewhere and
    // only its leaving the edit is checked.
    bool treeFocusedAfter;
  };
  const Case cases[] = {
      {"the focus moves to another window", [](TreeHost& h, HTREEITEM) { SetFocus(h.other); }, false},
      {"a click on another item",
       [](TreeHost& h, HTREEITEM other) {
         const RECT r = h.ItemRect(other);
         h.Click(r.left + 4, r.top + 4);
       },
       true},
      {"a click on the tree's empty part", [](TreeHost& h, HTREEITEM) { h.Click(60, 150); }, true},
      {"another top-level window is activated",
       [](TreeHost& h, HTREEITEM) { platform::headless::SetSurfaceFocus(h.host, false); }, false},
      {"the tree scrolls", [](TreeHost& h, HTREEITEM) { SendMessageW(h.tree, WM_VSCROLL, SB_LINEDOWN, 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own model and host, because leaving the edit changes the focus, the
    // scroll position or the label, which would spill into the next case.
    TestTreeModel model;
    HTREEITEM first = model.Add(nullptr, "First");
    HTREEITEM edited = model.Add(nullptr, "Edited");
    // With the two items above this makes 22 rows, to give the scrolling case something to scroll.
    for (int i = 0; i < 20; ++i) model.Add(nullptr, "Row " + std::to_string(i));
    TreeHost host;
    const bool refuseBegin = false;
    host.answer = Accepting(host, model, refuseBegin);
    host.Attach(&model);
    host.Focus();
    host.Select(edited);
    host.Key(VK_F2);
    HWND edit = host.Edit();
    ASSERT_NE(edit, nullptr);
    host.Type("hello");
    c.leave(host, first);
    platform::headless::Pump();
    ASSERT_EQ(host.Count(TVN_ENDLABELEDITW), 1);
    EXPECT_EQ(host.Last(TVN_ENDLABELEDITW)->text, L"hello");
    EXPECT_EQ(model.TextOf(edited), "hello");
    EXPECT_FALSE(IsWindow(edit));
    if (c.treeFocusedAfter) EXPECT_EQ(GetFocus(), host.tree);
    else EXPECT_NE(GetFocus(), edit);
  }
}

TEST_F(TreeViewEditTest, TheOwnerCanRefuseTheTextWhenTheFocusLeaves) {
  // Replaces the accepting owner from SetUp. The result is zero for both kinds of notification: at
  // the beginning that lets the edit open, at the end it rejects the text.
  host_.answer = [](const NMHDR& h) -> LRESULT { return h.code == TVN_ENDLABELEDITW ? FALSE : 0; };
  HWND edit = StartWithF2();
  ASSERT_NE(edit, nullptr);
  host_.Type("Zeta");
  SetFocus(host_.other);
  platform::headless::Pump();
  ASSERT_NE(host_.Last(TVN_ENDLABELEDITW), nullptr);
  EXPECT_EQ(host_.Last(TVN_ENDLABELEDITW)->text, L"Zeta");
  EXPECT_EQ(model_.TextOf(beta_), "Beta");
  EXPECT_FALSE(IsWindow(edit));
  // A refusal neither reopens the edit nor pulls the focus back to the tree.
  EXPECT_EQ(GetFocus(), host_.other) << "the focus stays where it went";
}

TEST_F(TreeViewEditTest, TheOwnerCanRefuse) {
  // The callback installed in SetUp reads this flag by reference, so the change takes effect at
  // once.
  refuse_ = true;
  EXPECT_EQ(StartWithF2(), nullptr);
  EXPECT_EQ(host_.Count(TVN_BEGINLABELEDITW), 1);
  EXPECT_EQ(SendMessageW(host_.tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(alpha_)), 0);
  EXPECT_EQ(GetFocus(), host_.tree);
}

TEST_F(TreeViewEditTest, EndEditNowCommitsOrCancels) {
  // The message names its item, so alpha_ is edited although beta_ is the selected one.
  HWND edit = reinterpret_cast<HWND>(SendMessageW(host_.tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(alpha_)));
  ASSERT_NE(edit, nullptr);
  host_.Type("Omega");
  // The FALSE in wParam means "do not cancel", so the typed text is committed. The second call
  // finds no open edit and returns FALSE.
  EXPECT_TRUE(SendMessageW(host_.tree, TVM_ENDEDITLABELNOW, FALSE, 0));
  EXPECT_EQ(model_.TextOf(alpha_), "Omega");
  EXPECT_FALSE(SendMessageW(host_.tree, TVM_ENDEDITLABELNOW, FALSE, 0)) << "nothing left to end";
}

TEST_F(TreeViewEditTest, ASecondClickOnTheSelectedLabelEditsAfterAPause) {
  const RECT label = host_.ItemRect(beta_);
  // SetUp has already focused the tree and selected beta_, so this click changes no selection and
  // counts as the second one.
  host_.Click(label.left + 4, label.top + 4);
  EXPECT_EQ(host_.Edit(), nullptr) << "not before the pause";
  // Until the double-click time is over, the click could still be the first half of a double
  // click; the extra 50 ms carries the clock past that limit.
  platform::headless::Advance(static_cast<int>(GetDoubleClickTime()) + 50);
  ASSERT_NE(host_.Edit(), nullptr);
  EXPECT_EQ(host_.Last(TVN_BEGINLABELEDITW)->itemNew, beta_);
}

TEST_F(TreeViewEditTest, ADoubleClickOrAClickOnAnotherItemDoesNotEdit) {
  const RECT beta = host_.ItemRect(beta_);
  host_.DoubleClick(beta.left + 4, beta.top + 4);
  // An edit would open only after the pause, so checking straight after the click would prove
  // nothing.
  platform::headless::Advance(static_cast<int>(GetDoubleClickTime()) + 50);
  EXPECT_EQ(host_.Edit(), nullptr);
  const RECT alpha = host_.ItemRect(alpha_);
  host_.Click(alpha.left + 4, alpha.top + 4);
  platform::headless::Advance(static_cast<int>(GetDoubleClickTime()) + 50);
  EXPECT_EQ(host_.Edit(), nullptr);
  EXPECT_EQ(host_.Selected(), alpha_);
}

TEST_F(TreeViewEditTest, DeletingTheEditedItemClosesTheEdit) {
  HWND edit = StartWithF2();
  ASSERT_NE(edit, nullptr);
  // The tree is told before the model drops the item, while the handle still refers to something.
  SendMessageW(host_.tree, TVM_MODELCHANGED, TVMC_DELETING, reinterpret_cast<LPARAM>(beta_));
  model_.Remove(beta_);
  platform::headless::Pump();
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(host_.Edit(), nullptr);
  // The selection goes with the item and does not pass to alpha_, which is still there.
  EXPECT_EQ(host_.Selected(), nullptr);
}

// ---- Info tips ----------------------------------------------------------------------

class TreeViewInfoTipTest : public ::testing::Test {
 protected:
  // The client is made narrow so that the long label is clipped while "Short" still fits.
  TreeViewInfoTipTest() : host_(120, 100) {}
  void SetUp() override {
    short_ = model_.Add(nullptr, "Short");
    long_ = model_.Add(nullptr, "A label much too long for this narrow tree");
    host_.Attach(&model_);
  }
  // Rests the pointer just inside the label for long enough that a due tip has opened. A tip that
  // was dismissed does not return until the pointer has been off the item, so hovering the same
  // item twice running is not enough.
  void Hover(HTREEITEM item) {
    const RECT label = host_.ItemRect(item);
    host_.MouseMove(label.left + 5, label.top + 5);
    platform::headless::Advance(600);
  }

  TestTreeModel model_;
  TreeHost host_;
  HTREEITEM short_, long_;
};

TEST_F(TreeViewInfoTipTest, AClippedLabelShowsItsWholeTextInATip) {
  // The tooltip window exists from the start and is only shown and hidden, so the tests check its
  // visibility, not whether there is a handle.
  HWND tip = host_.Tooltip();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(IsWindowVisible(tip));
  Hover(long_);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(WindowText(tip), L"A label much too long for this narrow tree");
  EXPECT_EQ(host_.Count(TVN_GETINFOTIPW), 1);
  RECT tipRect;
  GetWindowRect(tip, &tipRect);
  POINT label{host_.ItemRect(long_).left, host_.ItemRect(long_).top};
  ClientToScreen(host_.tree, &label);
  // The tip is laid over the label itself; the tolerance of 6 pixels leaves room for its border
  // and margins.
  EXPECT_NEAR(tipRect.left, label.x, 6);
  EXPECT_NEAR(tipRect.top, label.y, 6);
  HFONT tipFont = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0));
  EXPECT_EQ(tipFont, host_.font);

  Hover(short_);
  EXPECT_FALSE(IsWindowVisible(tip)) << "moving to another item hides it";
}

// The tip lies under the pointer, so the server gives the wheel to the tip's window; the
// tip is transparent to the pointer and the tree below turns.
TEST_F(TreeViewInfoTipTest, TheWheelOverTheTipTurnsTheTreeBelowIt) {
  Hover(long_);
  const HWND tip = host_.Tooltip();
  ASSERT_TRUE(IsWindowVisible(tip));
  // Taken before the wheel turns: scrolling the view to the right moves the label left, so its
  // left edge must become smaller.
  const LONG left = host_.ItemRect(long_).left;
  RECT tipRect;
  GetWindowRect(tip, &tipRect);
  platform::headless::HWheel(tip, 8, (tipRect.bottom - tipRect.top) / 2, 1);  // over the tree, not past it
  platform::headless::Pump();
  EXPECT_LT(host_.ItemRect(long_).left, left) << "the tree scrolled sideways";
}

TEST_F(TreeViewInfoTipTest, ALabelThatFitsShowsNoTip) {
  Hover(short_);
  EXPECT_FALSE(IsWindowVisible(host_.Tooltip()));
  // The owner is not even asked for a text when the label fits.
  EXPECT_EQ(host_.Count(TVN_GETINFOTIPW), 0);
}

TEST_F(TreeViewInfoTipTest, TheOwnerCanChangeTheTipText) {
  host_.answer = [](const NMHDR& h) -> LRESULT {
    if (h.code == TVN_GETINFOTIPW) {
      const auto& tip = reinterpret_cast<const NMTVGETINFOTIPW&>(h);
      // The const reference protects only the structure; pszText points to a writable buffer, and
      // the answer goes back through it, with cchTextMax as the limit.
      std::wcsncpy(tip.pszText, L"Owner's words", static_cast<size_t>(tip.cchTextMax));
    }
    return 0;
  };
  Hover(long_);
  EXPECT_EQ(WindowText(host_.Tooltip()), L"Owner's words");
}

TEST_F(TreeViewInfoTipTest, AClickOrAKeyHidesTheTip) {
  Hover(long_);
  ASSERT_TRUE(IsWindowVisible(host_.Tooltip()));
  const RECT label = host_.ItemRect(long_);
  host_.Click(label.left + 5, label.top + 5);
  EXPECT_FALSE(IsWindowVisible(host_.Tooltip()));
  host_.MouseMove(label.left + 5, label.top + 5);
  // Moving to the other row makes the pointer leave the item; without this the click would keep
  // the tip away and the next Hover would show nothing.
  host_.MouseMove(label.left + 5, host_.ItemRect(short_).top + 5);
  Hover(long_);
  ASSERT_TRUE(IsWindowVisible(host_.Tooltip()));
  host_.Key(VK_UP);
  EXPECT_FALSE(IsWindowVisible(host_.Tooltip()));
}

// The tip opens over the label, under the resting pointer, and the presenter reports the
// pointer leaving the tree's surface for the tip's.  That hides neither the tip nor the
// hover look: the tip goes when the pointer leaves the item, a button is pressed, or its
// time runs out, and comes back only after the pointer left the item.
TEST_F(TreeViewInfoTipTest, TheTipStaysUnderTheRestingPointerUntilItsTimeRunsOut) {
  // Both looks are run because a themed tree also paints a hot row, which must survive the tip
  // opening under the pointer.
  for (bool themed : {false, true}) {
    SCOPED_TRACE(themed ? "themed" : "classic");
    if (themed) {
      platform::testing::Theme::SetManifestOverride(true);
      SetWindowTheme(host_.tree, L"explorer", nullptr);
      platform::headless::Pump();
    }
    HWND tip = host_.Tooltip();
    const RECT label = host_.ItemRect(long_);
    Hover(long_);
    ASSERT_TRUE(IsWindowVisible(tip));
    // Counted once the tip is up, so any later frame would be a repaint of the host caused by the
    // move or the wait.
    const int frames = platform::headless::FramesPresented(host_.host);
    // Hover rested at +5,+5, so this is a real move of 4 pixels right and 1 down that stays on the
    // same item.
    host_.MouseMove(label.left + 9, label.top + 6);
    platform::headless::Advance(3000);
    EXPECT_TRUE(IsWindowVisible(tip)) << "a move over the tip, on the same item";
    EXPECT_EQ(platform::headless::FramesPresented(host_.host), frames) << "the tree repainted under its tip";
    // The tip is still up 3000 ms after the move and gone by 5500 ms, so moving within the item
    // does not keep it open for good.
    platform::headless::Advance(2500);
    EXPECT_FALSE(IsWindowVisible(tip)) << "its time ran out";
    host_.MouseMove(label.left + 12, label.top + 6);
    platform::headless::Advance(600);
    EXPECT_FALSE(IsWindowVisible(tip)) << "the pointer has not left the item";
    Hover(short_);
    Hover(long_);
    EXPECT_TRUE(IsWindowVisible(tip)) << "back on the item after leaving it";
    // Leaves the long item with the tip hidden, so that the themed pass can open it afresh.
    Hover(short_);
  }
  // This fixture has no TearDown to undo the override, so the test does it itself.
  platform::testing::Theme::SetManifestOverride(std::nullopt);
}

}  // namespace
