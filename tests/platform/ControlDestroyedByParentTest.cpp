// A parent that destroys a control from inside one of the control's notifications, as an
// owner does that frees a component in its event handler.  The handler that sent the
// notification runs on to its end; under ASan any touch of the freed control, or of the
// model its owner freed with it, fails the test.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "tests/platform/TreeViewTestModel.h"

namespace {

using treetest::TestTreeModel;

// The control's size, from which the host's size and the place of the other button below it are
// derived.
constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr WORD kId = 5;
// Beyond the lines these styles are what the cases need: buttons, also on root items, to click for
// expanding, label editing for F2, and info tips.
constexpr DWORD kTreeStyle = TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_INFOTIP;

// Case::act takes a Scene and Scene keeps a Case, so one of them has to be declared ahead.
class Scene;

// One way to make a control notify its parent. The host destroys the control at the first
// notification that matches both notifyMessage and code, and act is the input that should lead to
// it.
struct Case {
  const char* name;
  LPCWSTR className;
  UINT notifyMessage;  // WM_COMMAND or WM_NOTIFY
  UINT code;
  std::function<void(Scene&)> act;
};

// Found by GoogleTest through the argument's namespace, so that a failure prints the case's name
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A host with the control under test and a button to take the focus away to.
class Scene {
 public:
  explicit Scene(const Case& c) : case_(c) {
    platform::headless::Use();
    WNDCLASSW wc;
    wc.lpfnWndProc = &Scene::HostProc;
    wc.lpszClassName = L"DestroyingHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, L"DestroyingHost", L"host", WS_POPUP | WS_VISIBLE, 50, 50, kWidth + 20, kHeight + 60,
                           nullptr, nullptr, nullptr, nullptr);
    // Set only once the window exists, so HostProc finds null for the messages sent during
    // creation and passes them by.
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    other = CreateWindowExW(0, WC_BUTTONW, L"other", WS_CHILD | WS_VISIBLE, 0, kHeight + 20, 60, 25, host,
                            reinterpret_cast<void*>(UINT_PTR{9}), nullptr, nullptr);
    // Made into a string so that the characters are compared and not the pointers.
    const bool tree = std::wstring(c.className) == WC_TREEVIEWW;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (tree ? kTreeStyle : 0);
    control = CreateWindowExW(0, c.className, L"text", style, 10, 10, kWidth, kHeight, host,
                              reinterpret_cast<void*>(UINT_PTR{kId}), nullptr, nullptr);
    if (tree) {
      // Alpha has a child and can be expanded, Beta is a second root to select, and its long label
      // serves the info tip. The control is handed a plain pointer; the scene stays the owner.
      model = std::make_unique<TestTreeModel>();
      alpha = model->Add(nullptr, "Alpha", false);
      alphaChild = model->Add(alpha, "Alpha one", false);
      model->Add(alphaChild, "Alpha one one");
      beta = model->Add(nullptr, "Beta with a label much too long for the width of this tree");
      SendMessageW(control, TVM_SETMODEL, 0, reinterpret_cast<LPARAM>(model.get()));
    }
    // The focus starts on the other button. Cases about gaining it still have that ahead of them,
    // and cases that type must call Focus first.
    platform::headless::SetSurfaceFocus(host, true);
    SetFocus(other);
    platform::headless::Pump();
  }
  // Runs before the members are destroyed, so a control that is still alive goes before the model
  // it points to.
  ~Scene() { platform::headless::Use(); }
  // The host's user data holds this object's address, so a copy would not be the one notified.
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Host client coordinates of a point of the control.
  POINT At(int x, int y) const {
    POINT p{x, y};
    MapWindowPoints(control, host, &p, 1);
    return p;
  }
  POINT Middle() const { return At(kWidth / 2, kHeight / 2); }
  RECT Item(HTREEITEM item, bool labelOnly = true) const {
    RECT rect;
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle it will fill.
    // The answer is not checked, so the item has to be showing, not hidden below a collapsed
    // parent.
    std::memcpy(static_cast<void*>(&rect), &item, sizeof item);
    SendMessageW(control, TVM_GETITEMRECT, labelOnly, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  // Aims 4 pixels in from the left end and not at the middle, since Beta's label is wider than the
  // control and its middle may be out of view.
  POINT OnLabel(HTREEITEM item) const {
    const RECT r = Item(item);
    return At(r.left + 4, (r.top + r.bottom) / 2);
  }
  // Lets the tree itself say where the button is: walks along the item's row from x 0 until a hit
  // test reports this item's button. If there is none, the walk ends at the left edge of the
  // label.
  POINT OnButton(HTREEITEM item) const {
    const RECT label = Item(item);
    TVHITTESTINFO hit;
    hit.pt = {0, (label.top + label.bottom) / 2};
    for (; hit.pt.x < label.left; ++hit.pt.x) {
      SendMessageW(control, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.hItem == item && (hit.flags & TVHT_ONITEMBUTTON)) break;
    }
    return At(hit.pt.x, hit.pt.y);
  }
  void Click(POINT p, platform::MouseButton button = platform::MouseButton::Left) {
    platform::headless::Click(host, p.x, p.y, button);
  }
  void Key(UINT vk) { platform::headless::Key(host, vk); }
  void Focus() {
    SetFocus(control);
    platform::headless::Pump();
  }
  // Prepares for keys such as F2 and VK_MULTIPLY, which act on the selected item.
  void Select(HTREEITEM item) {
    SendMessageW(control, TVM_SELECTITEM, TVGN_CARET | TVSI_NOTIFY_NONE, reinterpret_cast<LPARAM>(item));
  }

  HWND host = nullptr;
  HWND other = nullptr;
  HWND control = nullptr;
  std::unique_ptr<TestTreeModel> model;
  HTREEITEM alpha = nullptr, alphaChild = nullptr, beta = nullptr;
  int destroyedIn = 0;  // notifications the host destroyed the control in
  // Set only when DestroyWindow has returned, whereas destroyedIn is raised before the call.
  // Between the two the control is still on its way out, and what it sends then is not held
  // against it.
  bool destroyed = false;
  int afterwards = 0;  // notifications the control sent after it was destroyed

 private:
  static LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Scene*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && (msg == WM_COMMAND || msg == WM_NOTIFY)) self->Notified(msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  // The two messages name their sender differently: WM_COMMAND has the handle in lParam and the
  // code in the high word of wParam, WM_NOTIFY has both in the NMHDR that lParam points to.
  void Notified(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool command = msg == WM_COMMAND;
    const auto* header = command ? nullptr : reinterpret_cast<const NMHDR*>(lParam);
    const HWND from = command ? reinterpret_cast<HWND>(lParam) : header->hwndFrom;
    const UINT code = command ? HIWORD(wParam) : header->code;
    if (from != control) return;
    if (destroyed) {
      ++afterwards;
      return;
    }
    // A positive destroyedIn here means a notification sent from within DestroyWindow below. It
    // must not start a second destruction.
    if (destroyedIn > 0 || msg != case_.notifyMessage || code != case_.code) return;
    // Counted before the call, because DestroyWindow can come back into this function.
    ++destroyedIn;
    DestroyWindow(control);  // a focused control says it loses the focus on the way
    destroyed = true;
    model.reset();  // the owner frees what it showed with the control
  }

  // Only a reference, so the case must outlive the scene; the test's parameter does.
  const Case& case_;
};

class ControlDestroyedByParentTest : public ::testing::TestWithParam<Case> {};

TEST_P(ControlDestroyedByParentTest, TheControlsHandlerEndsSafelyAndSendsNothingMore) {
  const Case& c = GetParam();
  Scene scene(c);
  ASSERT_NE(scene.control, nullptr);
  c.act(scene);
  platform::headless::Advance(1000);  // timers the control may have left
  // Without this check a case whose input never raised the notification would pass with nothing
  // tested.
  EXPECT_EQ(scene.destroyedIn, 1) << "the notification never came";
  EXPECT_FALSE(IsWindow(scene.control));
  EXPECT_EQ(scene.afterwards, 0);
  // The host and the other button remain. A label editor or a tip window left behind would make it
  // more than two.
  EXPECT_EQ(platform::headless::LiveWindowCount(), 2) << platform::headless::DumpWindowTree();
  // The host goes on taking input.
  scene.Click(scene.Middle());
  platform::headless::Key(scene.host, VK_DOWN);
  EXPECT_TRUE(IsWindow(scene.host));
}

// One input often raises several notifications, and the code picks the step at which the control
// dies: the same click on Beta serves focus, selection changing and selection changed. The names
// end up in the test names, so they must be unique and made of letters and digits.
const Case kCases[] = {
    {"ButtonClickedByMouse", WC_BUTTONW, WM_COMMAND, BN_CLICKED, [](Scene& s) { s.Click(s.Middle()); }},
    {"ButtonClickedBySpace", WC_BUTTONW, WM_COMMAND, BN_CLICKED,
     [](Scene& s) {
       s.Focus();
       s.Key(VK_SPACE);
     }},
    {"ButtonClickedByEnter", WC_BUTTONW, WM_COMMAND, BN_CLICKED,
     [](Scene& s) {
       s.Focus();
       s.Key(VK_RETURN);
     }},
    {"ButtonClickedByMessage", WC_BUTTONW, WM_COMMAND, BN_CLICKED,
     [](Scene& s) { SendMessageW(s.control, BM_CLICK, 0, 0); }},

    {"EditFocusedByMouse", WC_EDITW, WM_COMMAND, EN_SETFOCUS, [](Scene& s) { s.Click(s.Middle()); }},
    {"EditChangedByTyping", WC_EDITW, WM_COMMAND, EN_CHANGE,
     [](Scene& s) {
       // Focusing sends EN_SETFOCUS first, which is not the code awaited here and so destroys
       // nothing.
       s.Focus();
       platform::headless::Type(s.host, "x");
     }},
    {"EditChangedByBackspace", WC_EDITW, WM_COMMAND, EN_CHANGE,
     [](Scene& s) {
       s.Focus();
       // Puts the caret behind the last letter, so that Backspace has something to delete.
       s.Key(VK_END);
       s.Key(VK_BACK);
     }},
    {"EditChangedBySetText", WC_EDITW, WM_COMMAND, EN_CHANGE, [](Scene& s) { SetWindowTextW(s.control, L"new"); }},
    {"EditLosingFocus", WC_EDITW, WM_COMMAND, EN_KILLFOCUS,
     [](Scene& s) {
       // The focus must have arrived before it can be lost.
       s.Focus();
       SetFocus(s.other);
     }},

    {"TreeFocusedByMouse", WC_TREEVIEWW, WM_NOTIFY, NM_SETFOCUS, [](Scene& s) { s.Click(s.OnLabel(s.beta)); }},
    {"TreeLosingFocus", WC_TREEVIEWW, WM_NOTIFY, NM_KILLFOCUS,
     [](Scene& s) {
       s.Focus();
       SetFocus(s.other);
     }},
    {"TreeSelectionChanging", WC_TREEVIEWW, WM_NOTIFY, TVN_SELCHANGINGW, [](Scene& s) { s.Click(s.OnLabel(s.beta)); }},
    {"TreeSelectionChanged", WC_TREEVIEWW, WM_NOTIFY, TVN_SELCHANGEDW, [](Scene& s) { s.Click(s.OnLabel(s.beta)); }},
    {"TreeSelectionChangedByKey", WC_TREEVIEWW, WM_NOTIFY, TVN_SELCHANGEDW,
     [](Scene& s) {
       s.Focus();
       s.Key(VK_DOWN);
     }},
    {"TreeExpanding", WC_TREEVIEWW, WM_NOTIFY, TVN_ITEMEXPANDINGW, [](Scene& s) { s.Click(s.OnButton(s.alpha)); }},
    {"TreeExpanded", WC_TREEVIEWW, WM_NOTIFY, TVN_ITEMEXPANDEDW, [](Scene& s) { s.Click(s.OnButton(s.alpha)); }},
    {"TreeExpandedByKey", WC_TREEVIEWW, WM_NOTIFY, TVN_ITEMEXPANDEDW,
     [](Scene& s) {
       s.Focus();
       s.Select(s.alpha);
       s.Key(VK_MULTIPLY);
     }},
    {"TreeKeyDown", WC_TREEVIEWW, WM_NOTIFY, TVN_KEYDOWN,
     [](Scene& s) {
       s.Focus();
       s.Key(VK_DOWN);
     }},
    {"TreeReturn", WC_TREEVIEWW, WM_NOTIFY, NM_RETURN,
     [](Scene& s) {
       s.Focus();
       s.Key(VK_RETURN);
     }},
    {"TreeClick", WC_TREEVIEWW, WM_NOTIFY, NM_CLICK, [](Scene& s) { s.Click(s.OnLabel(s.alpha)); }},
    {"TreeRightClick", WC_TREEVIEWW, WM_NOTIFY, NM_RCLICK,
     [](Scene& s) { s.Click(s.OnLabel(s.alpha), platform::MouseButton::Right); }},
    {"TreeDoubleClick", WC_TREEVIEWW, WM_NOTIFY, NM_DBLCLK,
     [](Scene& s) {
       const POINT p = s.OnLabel(s.alpha);
       platform::headless::DoubleClick(s.host, p.x, p.y);
     }},
    {"TreeBeginLabelEdit", WC_TREEVIEWW, WM_NOTIFY, TVN_BEGINLABELEDITW,
     [](Scene& s) {
       s.Focus();
       s.Select(s.alpha);
       s.Key(VK_F2);
     }},
    {"TreeEndLabelEdit", WC_TREEVIEWW, WM_NOTIFY, TVN_ENDLABELEDITW,
     [](Scene& s) {
       s.Focus();
       s.Select(s.alpha);
       s.Key(VK_F2);
       platform::headless::Type(s.host, "new");
       // With the label being edited, Return ends the edit, unlike in the TreeReturn case, where
       // it reaches the tree itself.
       s.Key(VK_RETURN);
     }},
    {"TreeEndLabelEditByFocus", WC_TREEVIEWW, WM_NOTIFY, TVN_ENDLABELEDITW,
     [](Scene& s) {
       s.Focus();
       s.Select(s.alpha);
       s.Key(VK_F2);
       // Ends the edit without a key: the focus simply goes elsewhere.
       SetFocus(s.other);
     }},
    {"TreeInfoTip", WC_TREEVIEWW, WM_NOTIFY, TVN_GETINFOTIPW,
     [](Scene& s) {
       const POINT p = s.OnLabel(s.beta);
       platform::headless::MouseMove(s.host, p.x, p.y);
       // The tip's text is asked for only after the pointer has rested on the label for a while,
       // so time has to pass with no further input.
       platform::headless::Advance(600);
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryNotifyingControl, ControlDestroyedByParentTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
