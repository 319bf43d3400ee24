#pragma once
// TControlScrollBar: a form's horizontal or vertical scroll bar settings as streamed
// (HorzScrollBar.Visible).  The forms here never scroll, so no bar is ever shown.

#include "classlib/classes/Persistent.h"

class TControlScrollBar : public TPersistent {
  SX_DECLARE_CLASS(TControlScrollBar, TPersistent)
 public:
  TControlScrollBar() = default;
  void Assign(TPersistent* Source) override;
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

 private:
  bool FVisible = true;
};
