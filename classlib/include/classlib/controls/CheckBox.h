#pragma once
// TCheckBox: a box a person ticks and clears, over the system "Button" class as an
// automatic check box.  Each click, by mouse or Space, turns Checked over and raises
// OnClick; so does setting Checked to the other value (not while being read).  Stops in
// the tab order by default.

#include "classlib/controls/WinControl.h"

class TCheckBox : public TWinControl {
  SX_DECLARE_CLASS(TCheckBox, TWinControl)
 public:
  explicit TCheckBox(TComponent* AOwner);

  bool Checked() const;
  void SetChecked(bool Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void CNCommand(TMessage& Message);
  void CNCtlColorBtn(TMessage& Message);

 private:
  bool FChecked = false;  // kept here while there is no window
};
