#pragma once
// TForm: the form class a program derives its windows from, with the form settings
// published for the form resource: BorderIcons, Caption, ClientWidth, ClientHeight,
// Color (default clBtnFace), Font, HorzScrollBar, VertScrollBar, KeyPreview,
// OldCreateOrder, Position, Scaled, PixelsPerInch, TextHeight, OnCreate, OnDestroy,
// OnClose (and Left, Top, ... of every control).

#include "classlib/controls/CustomForm.h"

class TForm : public TCustomForm {
  SX_DECLARE_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};
