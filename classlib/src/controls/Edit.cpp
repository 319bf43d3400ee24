#include "classlib/controls/Edit.h"

#include "classlib/rtl/ClassBuilder.h"
#include "platform/CommCtrl.h"

SX_IMPLEMENT_CLASS(TEdit) {
  c.Property("Color", &TEdit::Color, &TEdit::SetColor).Default(clWindow).Stored(&TEdit::IsColorStored);
  c.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
  c.Property("TabStop", &TEdit::TabStop, &TEdit::SetTabStop).Default(true);
  c.Property("Text", &TEdit::Text, &TEdit::SetText);
  c.Property("OnChange", &TEdit::OnChange, &TEdit::OnChange);
  c.Message<&TEdit::CNCommand>(CN_COMMAND);
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

void TEdit::SetMaxLength(int Value) {
  if (Value < 0) Value = 0;
  if (FMaxLength == Value) return;
  FMaxLength = Value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TEdit::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_EDITW);
  Params.Style |= ES_LEFT | ES_AUTOHSCROLL;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::CreateWnd() {
  inherited::CreateWnd();
  if (FMaxLength > 0) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TEdit::Change() { OnChange(this); }

void TEdit::CNCommand(TMessage& Message) {
  if (HIWORD(Message.WParam) == EN_CHANGE) Change();
}
