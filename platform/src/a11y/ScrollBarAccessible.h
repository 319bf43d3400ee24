#pragma once
// One of a window's two standard scroll bars, while the window shows it: its value is the
// scroll position, its range the positions the thumb can take.

#include "a11y/AccessibleNode.h"

namespace platform::a11y {

class ScrollBarAccessible final : public AccessibleNode {
 public:
  ScrollBarAccessible(AccessibleNode& owner, HWND hwnd, LONG idObject) : owner_(owner), hwnd_(hwnd), id_(idObject) {}

  void Rebind(HWND hwnd) { hwnd_ = hwnd; }
  bool Shown() const;

  unsigned Interfaces() const override { return kComponent | kValue; }
  AtkRole Role() const override { return ATK_ROLE_SCROLL_BAR; }
  AccessibleNode* Parent() override { return &owner_; }
  StateBits States() override;
  std::optional<RECT> ScreenExtents() override;
  double Value() override;
  double Minimum() override;
  double Maximum() override;
  double Increment() override { return 1; }

 private:
  SCROLLINFO Info() const;

  AccessibleNode& owner_;
  HWND hwnd_;
  LONG id_;
};

}  // namespace platform::a11y
