/*
 * Publishes a single Visible flag, true by default, and copies it between scroll bar objects;
 * other sources go to the inherited Assign.
 */
#include "classlib/controls/ControlScrollBar.h"

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TControlScrollBar) {
  c.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

void TControlScrollBar::Assign(TPersistent* Source) {
  if (auto* bar = dynamic_cast<TControlScrollBar*>(Source)) {
    FVisible = bar->FVisible;
    return;
  }
  inherited::Assign(Source);
}
