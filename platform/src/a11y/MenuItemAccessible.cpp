/*
 * Answers each accessibility query about a menu item by asking the menu window for that item
 * again. Only the window handle and the index are kept, so the answers follow the menu as it
 * changes, and an item the window no longer reports becomes nameless, defunct and without extents.
 */
#include "a11y/MenuItemAccessible.h"

#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "controls/PopupMenu.h"

namespace platform::a11y {
namespace {

bool View(HWND hwnd, int index, PopupMenu::ItemView* view) {
  return SendMessageW(hwnd, PopupMenu::kGetItem, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(view)) != 0;
}

}  // namespace

AtkRole MenuItemAccessible::Role() const {
  PopupMenu::ItemView view;
  return View(hwnd_, index_, &view) && view.separator ? ATK_ROLE_SEPARATOR : ATK_ROLE_MENU_ITEM;
}

std::string MenuItemAccessible::Name() const {
  PopupMenu::ItemView view;
  return View(hwnd_, index_, &view) ? WideToUtf8(std::wstring_view(view.text)) : std::string();
}

StateBits MenuItemAccessible::States() {
  PopupMenu::ItemView view;
  if (!View(hwnd_, index_, &view)) return Bit(ATK_STATE_DEFUNCT);
  StateBits bits = Bit(ATK_STATE_VISIBLE) | Bit(ATK_STATE_SHOWING);
  // A separator stops here: it is visible but never selectable, enabled or focused.
  if (view.separator) return bits;
  bits |= Bit(ATK_STATE_SELECTABLE);
  if (!view.disabled) bits |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
  if (SendMessageW(hwnd_, PopupMenu::kGetHotItem, 0, 0) == index_) {
    bits |= Bit(ATK_STATE_SELECTED) | Bit(ATK_STATE_FOCUSED);
  }
  return bits;
}

std::optional<RECT> MenuItemAccessible::ScreenExtents() {
  PopupMenu::ItemView view;
  if (!View(hwnd_, index_, &view)) return std::nullopt;
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  // The item's rectangle is relative to the client area: left 4 with the client origin at 100
  // gives 104 on screen.
  return RECT{origin.x + view.rect.left, origin.y + view.rect.top, origin.x + view.rect.right,
              origin.y + view.rect.bottom};
}

}  // namespace platform::a11y
