#include "platform/TreeModel.h"

int ITreeViewModel::GetVisibleRow(HTREEITEM item) const {
  if (!item) return -1;
  // One walk up: a collapsed ancestor hides the item; each level adds the rows before it.
  int row = 0;
  for (HTREEITEM it = item; it;) {
    for (HTREEITEM s = GetPrevSibling(it); s; s = GetPrevSibling(s)) row += GetVisibleRowCount(s);
    it = GetParent(it);
    if (!it) break;
    if (!IsExpanded(it)) return -1;
    ++row;
  }
  return row;
}

HTREEITEM ITreeViewModel::GetItemAtRow(int row) const {
  if (row < 0 || row >= GetVisibleRowCount(nullptr)) return nullptr;
  HTREEITEM it = GetFirstChild(nullptr);
  while (it) {
    const int rows = GetVisibleRowCount(it);
    if (row < rows) {
      if (row == 0) return it;
      --row;
      it = GetFirstChild(it);
    } else {
      row -= rows;
      it = GetNextSibling(it);
    }
  }
  return nullptr;
}
