#pragma once
// A window as assistive technology sees it, its role from the system class it was made
// from: a frame (top-level), a panel, a push button, the edit box as editable text, a
// tooltip, the message box as an alert, a popup menu with its items.  Its children are its shown child windows,
// topmost first, then the scroll bars it shows.

#include <memory>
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
  enum class Kind { Frame, Panel, PushButton, Edit, Tooltip, Alert, Tree, Menu };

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
  // Tells the text's change (edit boxes), a scroll bar's value change.
  void AnnounceText();
  void AnnounceValue(LONG idObject);

 protected:
  void Created() override;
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
  std::string toldText_;
};

}  // namespace platform::a11y
