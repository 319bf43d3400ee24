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

BOOL InsertMenuItemW(HMENU menu, UINT at, BOOL byPosition, const MENUITEMINFOW* info) {
  Menu* m = Menu::Find(menu);
  if (!m || !info || info->cbSize != sizeof(MENUITEMINFOW)) return FALSE;
  MenuItem item;
  if (info->fMask & MIIM_FTYPE) item.separator = (info->fType & MFT_SEPARATOR) != 0;
  if (info->fMask & MIIM_STATE) item.disabled = (info->fState & MFS_GRAYED) != 0;
  if (info->fMask & MIIM_ID) item.id = info->wID;
  if ((info->fMask & MIIM_STRING) && info->dwTypeData && !item.separator) item.text = info->dwTypeData;
  auto& items = m->Items();
  // A place past the end, or an id that names no item, appends.
  const int index = m->IndexOf(at, byPosition != FALSE);
  items.insert(index < 0 ? items.end() : items.begin() + index, std::move(item));
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT at, BOOL byPosition, MENUITEMINFOW* info) {
  Menu* m = Menu::Find(menu);
  if (!m || !info || info->cbSize != sizeof(MENUITEMINFOW)) return FALSE;
  const int index = m->IndexOf(at, byPosition != FALSE);
  if (index < 0) return FALSE;
  const MenuItem& item = m->Items()[static_cast<std::size_t>(index)];
  if (info->fMask & MIIM_FTYPE) info->fType = item.separator ? MFT_SEPARATOR : MFT_STRING;
  if (info->fMask & MIIM_STATE) info->fState = item.disabled ? MFS_GRAYED : MFS_ENABLED;
  if (info->fMask & MIIM_ID) info->wID = item.id;
  if (info->fMask & MIIM_STRING) {
    if (info->dwTypeData && info->cch > 0) {
      const std::size_t n = std::min<std::size_t>(item.text.size(), info->cch - 1);
      std::copy_n(item.text.begin(), n, info->dwTypeData);
      info->dwTypeData[n] = L'\0';
    }
    info->cch = static_cast<UINT>(item.text.size());
  }
  return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT at, UINT enable) {
  Menu* m = Menu::Find(menu);
  const int index = m ? m->IndexOf(at, (enable & MF_BYPOSITION) != 0) : -1;
  if (index < 0) return static_cast<UINT>(-1);
  MenuItem& item = m->Items()[static_cast<std::size_t>(index)];
  const UINT before = item.disabled ? MF_GRAYED : MF_ENABLED;
  item.disabled = (enable & (MF_GRAYED | MF_DISABLED)) != 0;
  return before;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Menu::Find(menu);
  return m ? static_cast<int>(m->Items().size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Menu::Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->Items().size())) return static_cast<UINT>(-1);
  const MenuItem& item = m->Items()[static_cast<std::size_t>(position)];
  return item.separator ? 0 : item.id;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!Menu::Find(menu) || !IsWindow(owner)) return FALSE;
  const RECT* exclude = params && params->cbSize == sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
  const UINT chosen = platform::PopupMenu::Track(menu, flags, POINT{x, y}, owner, exclude);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
