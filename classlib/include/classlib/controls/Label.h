#pragma once
// TLabel: a text a person reads, over the system "Static" class: Caption in the control's
// Font and on its Color (the parent's unless set), aligned by Alignment, words wrapped at
// its width.  Takes no focus and no place in the tab order.

#include "classlib/controls/Panel.h"
#include "classlib/controls/WinControl.h"

class TLabel : public TWinControl {
  SX_DECLARE_CLASS(TLabel, TWinControl)
 public:
  explicit TLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CNCtlColorStatic(TMessage& Message);

 private:
  TAlignment FAlignment = taLeftJustify;
};
