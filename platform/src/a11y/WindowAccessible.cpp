/*
 * Presents a window to ATK by reducing its class and style to one Kind, which then decides role,
 * interfaces, name, states and actions. Children are gathered anew on each request, while the told
 * fields keep what assistive technology last heard; Created sets that baseline, and later
 * announcements compare with it and send the difference. Without an ATK object there is nobody to
 * tell, so text, caret and child updates return early. Focus and text changes wait in the bridge's
 * queue, and clicks are posted to the window.
 */
#include "a11y/WindowAccessible.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "platform/CommCtrl.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "a11y/AccessibilityBridge.h"
#include "a11y/ApplicationAccessible.h"
#include "a11y/MenuItemAccessible.h"
#include "a11y/MessageTextAccessible.h"
#include "a11y/ScrollBarAccessible.h"
#include "controls/ControlWindow.h"
#include "controls/MessageBox.h"
#include "controls/PopupMenu.h"

namespace platform::a11y {

namespace {

// Compares without regard to case, as window class names do: "EDIT" and "Edit" are the same class.
bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// The label of the item a tree's label edit box edits: the item on the row the box lies
// over (an edit may start on any item, and typing may have changed the box's text).
std::string EditedLabel(HWND edit) {
  const HWND tree = GetParent(edit);
  if (!tree || WindowAccessible::KindOf(tree) != WindowAccessible::Kind::Tree) return {};
  RECT box;
  GetWindowRect(edit, &box);
  TVHITTESTINFO hit;
  // The probe sits 1 pixel inside the left edge at half height: a box with left 50, top 100 and
  // bottom 120 gives (51, 110), clear of the rows above and below even if the box overlaps them
  // slightly. TVM_HITTEST wants client coordinates, so it is converted next.
  hit.pt = POINT{box.left + 1, (box.top + box.bottom) / 2};
  ScreenToClient(tree, &hit.pt);
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  std::wstring text(4096, L'\0');
  TVITEMW info;
  info.mask = TVIF_TEXT | TVIF_HANDLE;
  info.hItem = item;
  info.pszText = text.data();
  info.cchTextMax = static_cast<int>(text.size());
  if (!item || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info))) return {};
  text.resize(text.find(L'\0'));
  return WideToUtf8(text);
}

}  // namespace

// The class decides first, and the style settles the rest: a window of another class is a panel if
// it has WS_CHILD and a frame if not.
WindowAccessible::Kind WindowAccessible::KindOf(HWND hwnd) {
  wchar_t name[64] = {};
  RealGetWindowClassW(hwnd, name, 64);
  const std::wstring_view real(name);
  if (SameName(real, WC_BUTTONW)) {
    // The low four bits of a button's style are its type, a number and not flags, so it is
    // compared whole. Types other than the two check box ones count as push buttons.
    const DWORD type = StyleOf(hwnd) & 0xFu;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ? Kind::CheckBox : Kind::PushButton;
  }
  if (SameName(real, WC_STATICW)) return Kind::Label;
  if (SameName(real, WC_EDITW)) return Kind::Edit;
  if (SameName(real, WC_TREEVIEWW)) return Kind::Tree;
  if (SameName(real, TOOLTIPS_CLASSW)) return Kind::Tooltip;
  if (SameName(real, MessageBox::kClassName)) return Kind::Alert;
  if (SameName(real, PopupMenu::kClassName)) return Kind::Menu;
  return (StyleOf(hwnd) & WS_CHILD) ? Kind::Panel : Kind::Frame;
}

WindowAccessible::WindowAccessible(AccessibilityBridge& bridge, HWND hwnd, Kind kind)
    : bridge_(bridge), hwnd_(hwnd), kind_(kind) {
  // Both bars exist for the life of the node, whatever the kind; WindowChildren lists one just
  // while it is shown.
  vbar_ = std::make_unique<ScrollBarAccessible>(*this, hwnd, OBJID_VSCROLL);
  hbar_ = std::make_unique<ScrollBarAccessible>(*this, hwnd, OBJID_HSCROLL);
  if (kind_ == Kind::Alert) message_ = std::make_unique<MessageTextAccessible>(*this, hwnd);
  // Read once, while the box lies over its item; Name returns this copy from then on, even if the
  // tree scrolls.
  if (kind_ == Kind::Edit) editedLabel_ = EditedLabel(hwnd);
}

// Defined here because the header only declares the types its unique_ptrs own, and destroying them
// needs the full definitions.
WindowAccessible::~WindowAccessible() = default;

// The kind is not worked out again, so the new window must be of the same kind as the old one. The
// scroll bars were built with the old handle and have to follow.
void WindowAccessible::Rebind(HWND hwnd) {
  hwnd_ = hwnd;
  vbar_->Rebind(hwnd);
  hbar_->Rebind(hwnd);
}

unsigned WindowAccessible::Interfaces() const {
  // The switch names each Kind and has no default, so a compiler can warn when a new one is added
  // without a choice here.
  switch (kind_) {
    case Kind::Frame:
    case Kind::Alert: return kComponent | kWindow;
    case Kind::PushButton:
    case Kind::CheckBox: return kComponent | kAction;
    case Kind::Edit: return kComponent | kText | kEditableText;
    case Kind::Tree: return kComponent | kSelection | kTable;
    case Kind::Panel:
    case Kind::Label:
    case Kind::Tooltip:
    case Kind::Menu: return kComponent;
  }
  return kComponent;
}

AtkRole WindowAccessible::Role() const {
  switch (kind_) {
    case Kind::Frame: return ATK_ROLE_FRAME;
    case Kind::Panel: return ATK_ROLE_PANEL;
    case Kind::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case Kind::CheckBox: return ATK_ROLE_CHECK_BOX;
    case Kind::Label: return ATK_ROLE_LABEL;
    case Kind::Edit: return ATK_ROLE_ENTRY;
    case Kind::Tooltip: return ATK_ROLE_TOOL_TIP;
    case Kind::Alert: return ATK_ROLE_ALERT;
    case Kind::Tree: return ATK_ROLE_TREE;
    case Kind::Menu: return ATK_ROLE_MENU;
  }
  return ATK_ROLE_UNKNOWN;
}

std::string WindowAccessible::Name() const {
  // The window text of an edit box is its content, which goes out through Text; its name is the
  // label being edited.
  if (kind_ == Kind::Edit) return editedLabel_;
  if (kind_ == Kind::Tree || kind_ == Kind::Panel || kind_ == Kind::Menu) return {};
  return WideToUtf8(WindowText(hwnd_));
}

// A destroyed window has no parent. A top-level window hangs under the application, and so does a
// child whose parent window has no node.
AccessibleNode* WindowAccessible::Parent() {
  if (!IsWindow(hwnd_)) return nullptr;
  if (!(StyleOf(hwnd_) & WS_CHILD)) return &bridge_.Application();
  AccessibleNode* parent = bridge_.ForWindow(GetParent(hwnd_));
  return parent ? parent : &bridge_.Application();
}

// The order here fixes the child indices: message text, menu items, visible child windows, then
// the vertical and the horizontal bar. ChildAt, ChildCount and the told list all rely on it.
std::vector<AccessibleNode*> WindowAccessible::WindowChildren() {
  std::vector<AccessibleNode*> out;
  if (message_) out.push_back(message_.get());
  if (kind_ == Kind::Menu) {
    // A negative reply is taken as 0, since as a size_t it would become a huge count.
    const auto count =
        static_cast<std::size_t>(std::max<LRESULT>(0, SendMessageW(hwnd_, PopupMenu::kGetItemCount, 0, 0)));
    // Item objects are added but not dropped here: a menu that goes from 5 items to 3 keeps 5
    // objects and lists the first 3.
    while (items_.size() < count) {
      items_.push_back(std::make_unique<MenuItemAccessible>(*this, hwnd_, static_cast<int>(items_.size())));
    }
    for (std::size_t i = 0; i < count; ++i) out.push_back(items_[i].get());
  }
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Tests the child's own style bit, so the children of a hidden window are still listed.
    if (!(StyleOf(child) & WS_VISIBLE)) continue;
    if (WindowAccessible* w = bridge_.ForWindow(child)) out.push_back(w);
  }
  if (vbar_->Shown()) out.push_back(vbar_.get());
  if (hbar_->Shown()) out.push_back(hbar_.get());
  return out;
}

AccessibleNode* WindowAccessible::MenuItem(int index) {
  if (kind_ != Kind::Menu || index < 0) return nullptr;
  WindowChildren();  // makes the items
  return static_cast<std::size_t>(index) < items_.size() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

int WindowAccessible::ChildCount() { return static_cast<int>(WindowChildren().size()); }

// The list is built again for each call, so an index from before a window came or went may now
// mean another child, or give null.
AccessibleNode* WindowAccessible::ChildAt(int index) {
  const auto children = WindowChildren();
  return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)] : nullptr;
}

// Records the present children, text, caret and selection as already known, so that the first
// announcement reports just what changed since.
void WindowAccessible::Created() {
  told_.Reset(WindowChildren());
  if (kind_ == Kind::Edit) {
    toldText_ = WindowText(hwnd_);
    toldCaret_ = CaretOffset();
    toldSelection_ = TextSelection();
  }
}

void WindowAccessible::ChildGone(AtkObject* child) {
  if (HasAtk()) told_.Remove(Atk(), child, ChildOffset());
}

void WindowAccessible::ReconcileChildren() {
  if (HasAtk() && IsWindow(hwnd_)) told_.Update(Atk(), WindowChildren(), ChildOffset());
}

StateBits WindowAccessible::States() {
  // A dead window reports DEFUNCT alone, as the questions below need a live handle.
  if (!IsWindow(hwnd_)) return Bit(ATK_STATE_DEFUNCT);
  const DWORD style = StyleOf(hwnd_);
  StateBits bits = 0;
  // VISIBLE is the window's own style bit, whereas SHOWING also needs its ancestors visible: a
  // shown button in a hidden panel gets just the first.
  if (style & WS_VISIBLE) bits |= Bit(ATK_STATE_VISIBLE);
  if (IsWindowVisible(hwnd_)) bits |= Bit(ATK_STATE_SHOWING);
  if (IsWindowEnabled(hwnd_)) bits |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
  if (GetFocus() == hwnd_) bits |= Bit(ATK_STATE_FOCUSED);
  switch (kind_) {
    case Kind::Frame:
    case Kind::Alert:
      if (GetActiveWindow() == hwnd_) bits |= Bit(ATK_STATE_ACTIVE);
      if (style & WS_THICKFRAME) bits |= Bit(ATK_STATE_RESIZABLE);
      if (kind_ == Kind::Alert) bits |= Bit(ATK_STATE_MODAL);
      break;
    case Kind::PushButton:
      bits |= Bit(ATK_STATE_FOCUSABLE);
      // BM_GETSTATE answers with flags, hence the mask; BM_GETCHECK below answers with one value,
      // so an indeterminate box is not reported as checked.
      if (SendMessageW(hwnd_, BM_GETSTATE, 0, 0) & BST_PUSHED) bits |= Bit(ATK_STATE_PRESSED);
      if ((style & 0xFu) == BS_DEFPUSHBUTTON) bits |= Bit(ATK_STATE_DEFAULT);
      break;
    case Kind::Edit:
      bits |= Bit(ATK_STATE_FOCUSABLE) | Bit(ATK_STATE_EDITABLE) | Bit(ATK_STATE_SINGLE_LINE) |
              Bit(ATK_STATE_SELECTABLE_TEXT);
      break;
    case Kind::CheckBox:
      bits |= Bit(ATK_STATE_FOCUSABLE) | Bit(ATK_STATE_CHECKABLE);
      if (SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED) bits |= Bit(ATK_STATE_CHECKED);
      break;
    case Kind::Tree: bits |= Bit(ATK_STATE_FOCUSABLE); break;
    case Kind::Panel:
    case Kind::Label:
    case Kind::Tooltip:
    case Kind::Menu: break;
  }
  return bits;
}

std::optional<RECT> WindowAccessible::ScreenExtents() {
  RECT r;
  if (!GetWindowRect(hwnd_, &r)) return std::nullopt;
  return r;
}

AtkLayer WindowAccessible::Layer() const {
  switch (kind_) {
    case Kind::Frame:
    case Kind::Alert: return ATK_LAYER_WINDOW;
    case Kind::Tooltip:
    case Kind::Menu: return ATK_LAYER_POPUP;
    default: return ATK_LAYER_WIDGET;
  }
}

bool WindowAccessible::GrabFocus() {
  if (!IsWindow(hwnd_)) return false;
  // The handle is captured and not `this`, because the node may be gone when the work runs; the
  // window is tested again then for the same reason.
  const HWND hwnd = hwnd_;
  bridge_.Defer([hwnd] {
    if (IsWindow(hwnd)) SetFocus(hwnd);
  });
  return true;
}

int WindowAccessible::ActionCount() { return kind_ == Kind::PushButton || kind_ == Kind::CheckBox ? 1 : 0; }

const char* WindowAccessible::ActionName(int index) {
  return (kind_ == Kind::PushButton || kind_ == Kind::CheckBox) && index == 0 ? "click" : nullptr;
}

// Posted, as a press would come through the queue: the reply to the caller goes out
// first, and a handler that opens a modal box does not hold up assistive technology.
bool WindowAccessible::DoAction(int index) {
  if ((kind_ != Kind::PushButton && kind_ != Kind::CheckBox) || index != 0 || !IsWindowEnabled(hwnd_)) return false;
  return PostMessageW(hwnd_, BM_CLICK, 0, 0) != FALSE;
}

std::string WindowAccessible::Text() { return kind_ == Kind::Edit ? WideToUtf8(WindowText(hwnd_)) : std::string(); }

int WindowAccessible::CaretOffset() {
  if (kind_ != Kind::Edit) return 0;
  DWORD start = 0, end = 0;
  SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // EM_GETSEL does not say at which end the caret stands, so the end is taken: a selection from 2
  // to 5 gives 5.
  return static_cast<int>(end);
}

bool WindowAccessible::SetCaretOffset(int offset) {
  if (kind_ != Kind::Edit) return false;
  // Equal start and end make an empty selection, which is how EM_SETSEL places the caret.
  SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(offset), offset);
  return true;
}

std::optional<std::pair<int, int>> WindowAccessible::TextSelection() {
  if (kind_ != Kind::Edit) return std::nullopt;
  DWORD start = 0, end = 0;
  SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // A bare caret comes back as an empty range and is reported as no selection.
  if (start == end) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(start), static_cast<int>(end)};
}

bool WindowAccessible::SetTextContents(const std::string& text) {
  if (kind_ != Kind::Edit) return false;
  const HWND hwnd = hwnd_;
  // The text is converted now and travels in the lambda, as the caller's string need not outlive
  // this call.
  bridge_.Defer([hwnd, wide = Utf8ToWide(text)] {
    if (IsWindow(hwnd)) SetWindowTextW(hwnd, wide.c_str());
  });
  return true;
}

// The change as it was made, the text between what stayed the same before and after it:
// a keystroke is one character inserted or removed, not the whole text replaced.
void WindowAccessible::AnnounceText() {
  if (kind_ != Kind::Edit || !HasAtk()) return;
  std::wstring now = WindowText(hwnd_);
  if (now == toldText_) return;
  std::size_t head = 0;
  const std::size_t shorter = std::min(now.size(), toldText_.size());
  while (head < shorter && now[head] == toldText_[head]) ++head;
  // The tail may not reach into the head. From "aa" to "aaa" the head is 2 and the limit 0, so one
  // character goes in at 2; without the limit the tail would be 2 and `removed` would wrap below
  // zero.
  std::size_t tail = 0;
  while (tail < shorter - head && now[now.size() - 1 - tail] == toldText_[toldText_.size() - 1 - tail]) ++tail;
  // From "hello" to "hexlo" head and tail are both 2, so 1 character is removed and 1 inserted at
  // offset 2.
  const std::size_t removed = toldText_.size() - head - tail;
  const std::size_t inserted = now.size() - head - tail;
  const auto at = static_cast<gint>(head);
  // The removal is told first, so the insertion's offset fits the text as the listener then has
  // it. Lengths count wide characters, not the bytes of the UTF-8 string.
  if (removed > 0)
    g_signal_emit_by_name(Atk(), "text-remove", at, static_cast<gint>(removed),
                          WideToUtf8(toldText_.substr(head, removed)).c_str());
  if (inserted > 0)
    g_signal_emit_by_name(Atk(), "text-insert", at, static_cast<gint>(inserted),
                          WideToUtf8(now.substr(head, inserted)).c_str());
  toldText_ = std::move(now);
}

void WindowAccessible::AnnounceCaret() {
  if (kind_ != Kind::Edit || !HasAtk()) return;
  // The text goes first, so that the caret offset told next refers to text the listener already
  // knows.
  AnnounceText();
  const int caret = CaretOffset();
  if (caret != toldCaret_) {
    // Stored before the signal, so a handler that leads back here does not announce the same move
    // again.
    toldCaret_ = caret;
    g_signal_emit_by_name(Atk(), "text-caret-moved", caret);
  }
  const auto selection = TextSelection();
  if (selection != toldSelection_) {
    toldSelection_ = selection;
    g_signal_emit_by_name(Atk(), "text-selection-changed");
  }
}

void WindowAccessible::AnnounceValue(LONG idObject) {
  // An id other than OBJID_VSCROLL is taken to mean the horizontal bar.
  ScrollBarAccessible& bar = idObject == OBJID_VSCROLL ? *vbar_ : *hbar_;
  if (bar.HasAtk()) g_object_notify(G_OBJECT(bar.Atk()), "accessible-value");
}

}  // namespace platform::a11y
