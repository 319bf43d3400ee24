#pragma once
// The message a message box shows, as a label inside its alert.

#include "a11y/AccessibleNode.h"

namespace platform::a11y {

class MessageTextAccessible final : public AccessibleNode {
 public:
  MessageTextAccessible(AccessibleNode& box, HWND hwnd) : box_(box), hwnd_(hwnd) {}

  unsigned Interfaces() const override { return kComponent | kText; }
  AtkRole Role() const override { return ATK_ROLE_LABEL; }
  std::string Name() const override;
  AccessibleNode* Parent() override { return &box_; }
  StateBits States() override;
  std::optional<RECT> ScreenExtents() override;
  std::string Text() override { return Name(); }

 private:
  AccessibleNode& box_;
  HWND hwnd_;
};

}  // namespace platform::a11y
