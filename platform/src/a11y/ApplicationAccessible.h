/*
 * Declares the root of the accessible tree, whose parent is null and whose children come from the
 * bridge's window objects.
 */
#pragma once
// The application: named after the program, its children the shown top-level windows,
// topmost first.

#include "a11y/AccessibleNode.h"
#include "a11y/ChildList.h"

namespace platform::a11y {

class AccessibilityBridge;

class ApplicationAccessible final : public AccessibleNode {
 public:
  explicit ApplicationAccessible(AccessibilityBridge& bridge) : bridge_(bridge) {}

  // No extra interfaces, so it has no rectangle and coordinates cannot be taken relative to it.
  unsigned Interfaces() const override { return 0; }
  AtkRole Role() const override { return ATK_ROLE_APPLICATION; }
  std::string Name() const override;
  AccessibleNode* Parent() override { return nullptr; }
  int ChildCount() override;
  AccessibleNode* ChildAt(int index) override;
  StateBits States() override { return 0; }

  std::vector<AccessibleNode*> Children();
  void ReconcileChildren();

 protected:
  void Created() override;

 private:
  AccessibilityBridge& bridge_;
  // Filled by Created, then compared in ReconcileChildren.
  ChildList told_;
};

}  // namespace platform::a11y
