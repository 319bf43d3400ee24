/*
 * Keeps a short list of row extents in descending order, one entry per item, dropping the
 * narrowest when it overflows.
 */
#include "controls/TreeExtents.h"

#include <algorithm>

namespace platform {

void TreeExtents::Note(HTREEITEM item, int extent) {
  std::erase_if(widest_, [item](const Entry& e) { return e.item == item; });
  auto at = std::find_if(widest_.begin(), widest_.end(), [extent](const Entry& e) { return e.extent < extent; });
  // A full list turns away an extent no wider than its last entry.
  if (at == widest_.end() && widest_.size() >= kKept) return;
  widest_.insert(at, Entry{item, extent});
  if (widest_.size() > kKept) widest_.pop_back();
}

void TreeExtents::ForgetIf(const std::function<bool(HTREEITEM)>& gone) {
  std::erase_if(widest_, [&gone](const Entry& e) { return gone(e.item); });
}

}  // namespace platform
