/*
 * Computes the application's children afresh from the live, visible top-level windows on each
 * request. told_ holds the list last reported, and ReconcileChildren updates it from the current
 * one.
 */
#include "a11y/ApplicationAccessible.h"

#include "a11y/AccessibilityBridge.h"
#include "a11y/WindowAccessible.h"
#include "base/ProgramName.h"
#include "wm/WindowManager.h"

namespace platform::a11y {

std::string ApplicationAccessible::Name() const { return ProgramName(); }

std::vector<AccessibleNode*> ApplicationAccessible::Children() {
  std::vector<AccessibleNode*> out;
  for (HWND top : Wm().TopLevels()) {
    if (!Wm().FindLive(top) || !IsWindowVisible(top)) continue;
    if (WindowAccessible* w = bridge_.ForWindow(top)) out.push_back(w);
  }
  return out;
}

int ApplicationAccessible::ChildCount() { return static_cast<int>(Children().size()); }

// Rebuilds the list per call, so an index holds only while no window changes.
AccessibleNode* ApplicationAccessible::ChildAt(int index) {
  const auto children = Children();
  return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)] : nullptr;
}

void ApplicationAccessible::Created() { told_.Reset(Children()); }

void ApplicationAccessible::ReconcileChildren() {
  // Before the ATK object exists nothing was told; Created records the starting list.
  if (HasAtk()) told_.Update(Atk(), Children());
}

}  // namespace platform::a11y
