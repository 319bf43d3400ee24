/*
 * Translates one keysym into a virtual-key code without keeping any state. Runs of consecutive
 * keysyms are shifted by arithmetic, the rest go through a switch, and several keysyms may share
 * one code.
 */
#include "presenters/wayland/VirtualKeyFromKeysym.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/WinUser.h"

namespace platform {

UINT VirtualKeyFromKeysym(std::uint32_t sym) {
  // Virtual keys for letters are the ASCII capitals, so both 'a' and 'A' give 'A'.
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return static_cast<UINT>('A' + (sym - XKB_KEY_a));
  if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return static_cast<UINT>('A' + (sym - XKB_KEY_A));
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return static_cast<UINT>('0' + (sym - XKB_KEY_0));
  // F3 gives VK_F1 + 2; F13 and above end in the default.
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return static_cast<UINT>(VK_F1 + (sym - XKB_KEY_F1));
  // Keypad digits keep codes of their own, apart from the top row. Without Num Lock the same keys
  // send KP_Home and the like, which the switch folds into the navigation keys.
  if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (sym - XKB_KEY_KP_0));
  switch (sym) {
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return VK_LEFT;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return VK_RIGHT;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return VK_UP;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return VK_DOWN;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return VK_HOME;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return VK_END;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior: return VK_PRIOR;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next: return VK_NEXT;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert: return VK_INSERT;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: return VK_DELETE;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return VK_RETURN;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_Tab:
    // Shift+Tab usually arrives as this keysym, so it has to count as Tab too.
    case XKB_KEY_ISO_Left_Tab: return VK_TAB;
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_space:
    case XKB_KEY_KP_Space: return VK_SPACE;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return VK_SHIFT;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return VK_CONTROL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R: return VK_MENU;
    case XKB_KEY_KP_Add: return VK_ADD;
    case XKB_KEY_KP_Subtract: return VK_SUBTRACT;
    case XKB_KEY_KP_Multiply: return VK_MULTIPLY;
    case XKB_KEY_KP_Divide: return VK_DIVIDE;
    case XKB_KEY_KP_Decimal: return VK_DECIMAL;
    // On a US keyboard these two are one key, shifted and not, as are the next two.
    case XKB_KEY_plus:
    case XKB_KEY_equal: return VK_OEM_PLUS;
    case XKB_KEY_minus:
    case XKB_KEY_underscore: return VK_OEM_MINUS;
    case XKB_KEY_Menu: return VK_APPS;
    case XKB_KEY_Pause: return VK_PAUSE;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    // Shifted characters such as '!' end here as well, so the digit key is found only from its
    // unshifted keysym.
    default: return 0;
  }
}

}  // namespace platform
