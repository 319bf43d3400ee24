#pragma once
// The widest rows the tree control has laid out, for its horizontal range: the range
// follows the widest of them that is still shown, so it shrinks when a collapse, a
// deletion or a shorter label takes the widest rows away.  Only rows that came on screen
// are measured, and only the widest few are kept, so the cost does not grow with the
// model.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/TreeModel.h"

namespace platform {

class TreeExtents {
 public:
  static constexpr std::size_t kKept = 64;

  // The row of `item` reaches `extent` pixels from the tree's left edge, scrolled to 0.
  void Note(HTREEITEM item, int extent);
  // Forgets every kept row whose item `gone` names.
  void ForgetIf(const std::function<bool(HTREEITEM)>& gone);
  void Clear() { widest_.clear(); }
  // The widest kept extent; 0 when none is kept.
  int Widest() const { return widest_.empty() ? 0 : widest_.front().extent; }

 private:
  struct Entry {
    HTREEITEM item;
    int extent;
  };
  std::vector<Entry> widest_;  // widest first, each item once
};

}  // namespace platform
