#pragma once
// TButton: a push button over the system "Button" class; a press (BN_CLICKED, by mouse
// or keyboard) raises OnClick.  Stops in the tab order by default.

#include "classlib/controls/WinControl.h"

class TButton : public TWinControl {
  SX_DECLARE_CLASS(TButton, TWinControl)
 public:
  explicit TButton(TComponent* AOwner);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CNCommand(TMessage& Message);
};
