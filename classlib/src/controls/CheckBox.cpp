/*
 * A check box over the system button control. While a window exists it holds the state and Checked
 * asks it; FChecked carries the state before the window is made and after it is destroyed.
 */
#include "classlib/controls/CheckBox.h"

#include "classlib/rtl/ClassBuilder.h"
#include "platform/CommCtrl.h"
#include "platform/WinGdi.h"

SX_IMPLEMENT_CLASS(TCheckBox) {
  c.Property("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
  c.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
  c.Property("TabStop", &TCheckBox::TabStop, &TCheckBox::SetTabStop).Default(true);
  c.Message<&TCheckBox::CNCommand>(CN_COMMAND);
  c.Message<&TCheckBox::CNCtlColorBtn>(CN_CTLCOLORBTN);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

bool TCheckBox::Checked() const {
  if (!HandleAllocated()) return FChecked;
  return SendMessageW(const_cast<TCheckBox*>(this)->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool Value) {
  if (Checked() == Value) return;
  FChecked = Value;
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
  // Setting the state from code also raises Click, except while the component is being loaded.
  if (!ComponentState().Contains(csLoading)) Click();
}

void TCheckBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_BUTTONW);
  Params.Style |= BS_AUTOCHECKBOX;
}

void TCheckBox::CreateWnd() {
  inherited::CreateWnd();
  SendMessageW(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::DestroyWnd() {
  // Has to come first: once the window is gone its state can no longer be asked for.
  FChecked = Checked();
  inherited::DestroyWnd();
}

void TCheckBox::CNCommand(TMessage& Message) {
  if (HIWORD(Message.WParam) == BN_CLICKED) {
    // BS_AUTOCHECKBOX has already toggled the button when BN_CLICKED arrives, so the state is just
    // read back.
    FChecked = Checked();
    Click();
  }
}

void TCheckBox::CNCtlColorBtn(TMessage& Message) {
  Message.Result = reinterpret_cast<LRESULT>(CreateSolidBrush(ColorToRGB(Color())));
}
