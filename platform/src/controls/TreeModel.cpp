#include "platform/TreeModel.h"

int ITreeViewModel::GetVisibleRow(HTREEITEM item) const {
  if (!item) return -1;
  for (HTREEITEM p = GetParent(item); p; p = GetParent(p))
    if (!IsExpanded(p)) return -1;
  int row = 0;
  for (HTREEITEM it = item; it;) {
    for (HTREEITEM s = GetPrevSibling(it); s; s = GetPrevSibling(s)) row += GetVisibleRowCount(s);
    it = GetParent(it);
    if (it) ++row;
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
