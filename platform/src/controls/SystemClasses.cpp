/*
 * Registers the system window classes that are still absent, by walking a table that pairs each
 * class name with its registering function.
 */
#include "controls/SystemClasses.h"

#include "platform/CommCtrl.h"
#include "platform/ScopedValue.h"
#include "platform/WinUser.h"
#include "controls/MessageBox.h"
#include "controls/PopupMenu.h"

namespace platform {
namespace {

bool Registered(LPCWSTR name) {
  WNDCLASSW wc;
  return GetClassInfoW(nullptr, name, &wc) != FALSE;
}

}  // namespace

void EnsureSystemClasses() {
  // The window manager calls in here from its class look-ups, GetClassInfoW among them.
  static bool busy = false;
  // Registered() calls GetClassInfoW, which leads back here; without this return the look-up would
  // recurse endlessly.
  if (busy) return;
  ScopedValue registering(busy, true);
  struct Entry {
    LPCWSTR name;
    void (*registerClass)();
  };
  static const Entry kClasses[] = {
      {WC_BUTTONW, RegisterButtonClass},
      {WC_EDITW, RegisterEditClass},
      {TOOLTIPS_CLASSW, RegisterTooltipClass},
      {MessageBox::kClassName, RegisterMessageBoxClass},
      {WC_TREEVIEWW, RegisterTreeViewClass},
      {WC_STATICW, RegisterStaticClass},
      {PopupMenu::kClassName, RegisterPopupMenuClass},
  };
  // Asking by name first means a repeated call registers only what is absent.
  for (const Entry& entry : kClasses)
    if (!Registered(entry.name)) entry.registerClass();
}

}  // namespace platform
