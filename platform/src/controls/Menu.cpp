/*
 * Keeps the menus it creates in one map that owns them, keyed by a number that is handed out as
 * the HMENU, so lookup and destruction go by id and never follow the handle as a pointer.
 */
#include "controls/Menu.h"

#include <cwctype>
#include <map>

namespace platform {
namespace {

struct Table {
  std::map<std::uintptr_t, std::unique_ptr<Menu>> menus;
  // Only counts up, from 1, so no handle is null.
  std::uintptr_t next = 1;
};

Table& Menus() {
  static Table table;
  return table;
}

}  // namespace

wchar_t MenuItem::Mnemonic() const {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] != L'&') return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i + 1])));
    // Steps over the second half of "&&": "A&&B&C" gives 'c', not 'b'.
    ++i;
  }
  return 0;
}

HMENU Menu::Create() {
  Table& table = Menus();
  const std::uintptr_t id = table.next++;
  table.menus.emplace(id, std::make_unique<Menu>());
  return reinterpret_cast<HMENU>(id);
}

Menu* Menu::Find(HMENU menu) {
  Table& table = Menus();
  const auto it = table.menus.find(reinterpret_cast<std::uintptr_t>(menu));
  return it == table.menus.end() ? nullptr : it->second.get();
}

// Frees the Menu, so pointers got from Find dangle afterwards.
bool Menu::Destroy(HMENU menu) { return Menus().menus.erase(reinterpret_cast<std::uintptr_t>(menu)) > 0; }

int Menu::IndexOf(UINT item, bool byPosition) const {
  if (byPosition) return item < items_.size() ? static_cast<int>(item) : -1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].separator && items_[i].id == item) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace platform
