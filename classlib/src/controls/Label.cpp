#include "classlib/controls/Label.h"

#include "classlib/rtl/ClassBuilder.h"
#include "platform/CommCtrl.h"
#include "platform/WinGdi.h"

SX_IMPLEMENT_CLASS(TLabel) {
  c.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
  c.Property("Caption", &TLabel::Caption, &TLabel::SetCaption);
  c.Message<&TLabel::CNCtlColorStatic>(CN_CTLCOLORSTATIC);
}

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RecreateWnd();
}

void TLabel::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_STATICW);
  switch (FAlignment) {
    case taCenter: Params.Style |= SS_CENTER; break;
    case taRightJustify: Params.Style |= SS_RIGHT; break;
    case taLeftJustify: Params.Style |= SS_LEFT; break;
  }
}

void TLabel::CNCtlColorStatic(TMessage& Message) {
  auto* dc = reinterpret_cast<HDC>(Message.WParam);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  SetBkColor(dc, ColorToRGB(Color()));
  Message.Result = reinterpret_cast<LRESULT>(CreateSolidBrush(ColorToRGB(Color())));
}
