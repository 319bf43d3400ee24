#pragma once
// A popup menu's items, behind an HMENU.  Handles are ids into one table, so that a
// destroyed menu's handle is recognised and refused.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

struct MenuItem {
  std::wstring text;  // with its '&' mnemonic marks
  UINT id = 0;
  bool separator = false;
  bool disabled = false;
  wchar_t Mnemonic() const;  // lower-cased; 0 if none
};

class Menu {
 public:
  static HMENU Create();
  static Menu* Find(HMENU menu);
  static bool Destroy(HMENU menu);

  std::vector<MenuItem>& Items() { return items_; }
  // The index of the item named by id or by position; -1 if there is none.
  int IndexOf(UINT item, bool byPosition) const;

 private:
  std::vector<MenuItem> items_;
};

}  // namespace platform
