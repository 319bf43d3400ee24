#pragma once
// An item of a popup menu (or a separator), as a child of the menu's window: named by its
// text, insensitive while disabled, selected and focused while it is the hot item.

#include "a11y/AccessibleNode.h"

namespace platform::a11y {

class MenuItemAccessible final : public AccessibleNode {
 public:
  MenuItemAccessible(AccessibleNode& menu, HWND hwnd, int index) : menu_(menu), hwnd_(hwnd), index_(index) {}

  unsigned Interfaces() const override { return kComponent; }
  AtkRole Role() const override;
  std::string Name() const override;
  AccessibleNode* Parent() override { return &menu_; }
  int IndexInParent() override { return index_; }
  StateBits States() override;
  std::optional<RECT> ScreenExtents() override;

 private:
  AccessibleNode& menu_;
  HWND hwnd_;
  int index_;
};

}  // namespace platform::a11y
