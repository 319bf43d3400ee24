/*
 * Wraps the native push button: CreateParams selects its window class, and a BN_CLICKED
 * notification becomes Click().
 */
#include "classlib/controls/Button.h"

#include "classlib/rtl/ClassBuilder.h"
#include "platform/CommCtrl.h"

SX_IMPLEMENT_CLASS(TButton) {
  c.Property("Caption", &TButton::Caption, &TButton::SetCaption);
  // Matches SetTabStop(true) in the constructor, so an unchanged button does not store TabStop.
  c.Property("TabStop", &TButton::TabStop, &TButton::SetTabStop).Default(true);
  c.Message<&TButton::CNCommand>(CN_COMMAND);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_BUTTONW);
  Params.Style |= BS_PUSHBUTTON;
}

void TButton::CNCommand(TMessage& Message) {
  if (HIWORD(Message.WParam) == BN_CLICKED) Click();
}
