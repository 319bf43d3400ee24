#pragma once
// A window as assistive technology sees it, its role from the system class it was made
// from: a frame (top-level), a panel, a push button, the edit box as editable text, a
// tooltip, the message box as an alert, a popup menu with its items.  Its children are its shown child windows,
// topmost first, then the scroll bars it shows.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "a11y/AccessibleNode.h"
#include "a11y/ChildList.h"

namespace platform::a11y {

class AccessibilityBridge;
class MenuItemAccessible;
class MessageTextAccessible;
class ScrollBarAccessible;

class WindowAccessible : public AccessibleNode {
 public:
  enum class Kind { Frame, Panel, PushButton, CheckBox, Label, Edit, Tooltip, Alert, Tree, Menu };

  WindowAccessible(AccessibilityBridge& bridge, HWND hwnd, Kind kind);
  ~WindowAccessible() override;

  static Kind KindOf(HWND hwnd);
  HWND Handle() const { return hwnd_; }
  Kind GetKind() const { return kind_; }
  // The window was re-created: the same object now speaks for `hwnd`.
  virtual void Rebind(HWND hwnd);

  unsigned Interfaces() const override;
  AtkRole Role() const override;
  std::string Name() const override;
  AccessibleNode* Parent() override;
  int ChildCount() override;
  AccessibleNode* ChildAt(int index) override;
  StateBits States() override;
  std::optional<RECT> ScreenExtents() override;
  AtkLayer Layer() const override;
  bool GrabFocus() override;

  int ActionCount() override;
  const char* ActionName(int index) override;
  bool DoAction(int index) override;

  std::string Text() override;
  int CaretOffset() override;
  bool SetCaretOffset(int offset) override;
  std::optional<std::pair<int, int>> TextSelection() override;
  bool SetTextContents(const std::string& text) override;

  // A popup menu's item by index (made on demand); null for other windows.
  AccessibleNode* MenuItem(int index);
  // Brings assistive technology's view of the children up to date.
  virtual void ReconcileChildren();
  // A child window is going: its removal is told now, while its object still lives.
  void ChildGone(AtkObject* child);
  // Tells the text's change as the text removed and inserted, then the caret's move and
  // the selection's change (edit boxes); a scroll bar's value change.
  void AnnounceCaret();
  void AnnounceValue(LONG idObject);

 protected:
  void Created() override;
  void AnnounceText();
  // Child windows and scroll bars, after whatever comes first (ChildOffset of them).
  std::vector<AccessibleNode*> WindowChildren();
  virtual int ChildOffset() { return 0; }

  AccessibilityBridge& bridge_;
  HWND hwnd_;

 private:
  Kind kind_;
  std::unique_ptr<ScrollBarAccessible> vbar_;
  std::unique_ptr<ScrollBarAccessible> hbar_;
  std::unique_ptr<MessageTextAccessible> message_;
  std::vector<std::unique_ptr<MenuItemAccessible>> items_;  // of a menu, made when first asked for
  ChildList told_;
  std::wstring toldText_;
  int toldCaret_ = 0;
  std::optional<std::pair<int, int>> toldSelection_;
  std::string editedLabel_;  // the label edit box: the label of the item it edits
};

}  // namespace platform::a11y
