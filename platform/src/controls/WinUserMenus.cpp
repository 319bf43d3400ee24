// The popup-menu functions of WinUser.h.

#include <algorithm>

#include "platform/WinUser.h"
#include "controls/Menu.h"
#include "controls/PopupMenu.h"

using platform::Menu;
using platform::MenuItem;

HMENU CreatePopupMenu() { return Menu::Create(); }

BOOL DestroyMenu(HMENU menu) { return Menu::Destroy(menu) ? TRUE : FALSE; }

BOOL IsMenu(HMENU menu) { return Menu::Find(menu) ? TRUE : FALSE; }

// Only the separator, grayed and disabled flags are read; a null text leaves the item's text
// empty.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  Menu* m = Menu::Find(menu);
  if (!m) return FALSE;
  MenuItem item;
  item.separator = (flags & MF_SEPARATOR) != 0;
  item.disabled = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  item.id = static_cast<UINT>(id);
  if (!item.separator && text) item.text = text;
  m->Items().push_back(std::move(item));
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  Menu* m = Menu::Find(menu);
  // The size must match exactly, so a caller that did not set cbSize is refused.
  if (!m || !info || info->cbSize != sizeof(MENUITEMINFOW)) return FALSE;
  MenuItem made;
  if (info->fMask & MIIM_FTYPE) made.separator = (info->fType & MFT_SEPARATOR) != 0;
  if (info->fMask & MIIM_STATE) made.disabled = (info->fState & MFS_GRAYED) != 0;
  if (info->fMask & MIIM_ID) made.id = info->wID;
  // Relies on the type having been read above: a separator takes no text.
  if ((info->fMask & MIIM_STRING) && info->dwTypeData && !made.separator) made.text = info->dwTypeData;
  auto& items = m->Items();
  // A place past the end, or an id that names no item, appends.
  const int index = m->IndexOf(item, byPosition != FALSE);
  // The new item goes in front of the one found, which moves down a place.
  items.insert(index < 0 ? items.end() : items.begin() + index, std::move(made));
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  Menu* m = Menu::Find(menu);
  if (!m || !info || info->cbSize != sizeof(MENUITEMINFOW)) return FALSE;
  const int index = m->IndexOf(item, byPosition != FALSE);
  if (index < 0) return FALSE;
  const MenuItem& found = m->Items()[static_cast<std::size_t>(index)];
  if (info->fMask & MIIM_FTYPE) info->fType = found.separator ? MFT_SEPARATOR : MFT_STRING;
  if (info->fMask & MIIM_STATE) info->fState = found.disabled ? MFS_GRAYED : MFS_ENABLED;
  if (info->fMask & MIIM_ID) info->wID = found.id;
  if (info->fMask & MIIM_STRING) {
    // A null buffer or a zero count skips the copy, so a caller can ask for the length first.
    if (info->dwTypeData && info->cch > 0) {
      // The count includes the terminator: with room for 5, a text of 10 is cut to 4 characters,
      // and 10 is reported below.
      const std::size_t n = std::min<std::size_t>(found.text.size(), info->cch - 1);
      std::copy_n(found.text.begin(), n, info->dwTypeData);
      info->dwTypeData[n] = L'\0';
    }
    // Written after the copy, which still needs the caller's count; the length leaves out the
    // terminator.
    info->cch = static_cast<UINT>(found.text.size());
  }
  return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Menu* m = Menu::Find(menu);
  const int index = m ? m->IndexOf(item, (enable & MF_BYPOSITION) != 0) : -1;
  // Failure cannot be 0, because that is MF_ENABLED, a valid earlier state.
  if (index < 0) return static_cast<UINT>(-1);
  MenuItem& found = m->Items()[static_cast<std::size_t>(index)];
  const UINT before = found.disabled ? MF_GRAYED : MF_ENABLED;
  // Either flag disables the item, and neither enables it.
  found.disabled = (enable & (MF_GRAYED | MF_DISABLED)) != 0;
  return before;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Menu::Find(menu);
  // -1 tells an unknown menu from an empty one.
  return m ? static_cast<int>(m->Items().size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Menu::Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->Items().size())) return static_cast<UINT>(-1);
  const MenuItem& item = m->Items()[static_cast<std::size_t>(position)];
  // A separator gives 0, a bad position -1.
  return item.separator ? 0 : item.id;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!Menu::Find(menu) || !IsWindow(owner)) return FALSE;
  // An exclusion rectangle of the wrong structure size is ignored, and the menu still opens.
  const RECT* exclude = params && params->cbSize == sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
  const UINT chosen = platform::PopupMenu::Track(menu, flags, POINT{x, y}, owner, exclude);
  // Here the result is the chosen id itself, so 0 means either no choice or a failed call.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // The owner is checked again because it may have been destroyed while the menu was open. The
  // command is posted, so it is handled after this call returns.
  if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}

// The reserved number and the rectangle are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
