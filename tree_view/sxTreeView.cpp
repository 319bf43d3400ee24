#include "tree_view/sxTreeView.h"

#include "platform/WinUser.h"

SX_IMPLEMENT_CLASS(TsxTreeView) { c.Message<&TsxTreeView::WMNCCalcSize>(WM_NCCALCSIZE); }

void TsxTreeView::SetHideScrollBars(bool Value) {
  // Re-creation replaces the window handle, so an equal value must stop here.
  if (Value == FHideScrollBars) return;
  FHideScrollBars = Value;
  RecreateWnd();
}

void TsxTreeView::WMNCCalcSize(TMessage& Message) {
  auto Style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
  if (FHideScrollBars) Style &= ~(WS_HSCROLL | WS_VSCROLL);
  else Style |= WS_HSCROLL | WS_VSCROLL;
  // Written back even when unchanged; the result says nothing we act on.
  SetWindowLongW(Handle(), GWL_STYLE, static_cast<LONG>(Style));
  Inherited(Message);
}
