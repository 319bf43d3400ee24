#pragma once
// TEdit: a single-line text field over the system "Edit" class.  Text is the field's
// text; each change of it, typed or set, raises OnChange.  Stops in the tab order by
// default.

#include "classlib/controls/WinControl.h"

class TEdit : public TWinControl {
  SX_DECLARE_CLASS(TEdit, TWinControl)
 public:
  explicit TEdit(TComponent* AOwner);

  // Characters the field takes at most; 0 is no limit of the library's own.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Change();
  void CNCommand(TMessage& Message);

 private:
  int FMaxLength = 0;
};
