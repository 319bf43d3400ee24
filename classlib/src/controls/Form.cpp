/*
 * Publishes the properties and events of a form, with the accessors that read and write them, and
 * adds no behaviour of its own.
 */
#include "classlib/controls/Form.h"

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/controls/Graphics.h"

SX_IMPLEMENT_CLASS(TForm) {
  // A default names the value a new form starts with; the two must agree, or a value left out of a
  // stream would come back different.
  c.Property("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  c.Property("Caption", &TForm::Caption, &TForm::SetCaption);
  c.Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
  c.Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
  c.Property("Color", &TForm::Color, &TForm::SetColor).Default(clBtnFace).Stored(&TForm::IsColorStored);
  c.Property("HorzScrollBar", &TForm::HorzScrollBar, &TForm::SetHorzScrollBar);
  c.Property("VertScrollBar", &TForm::VertScrollBar, &TForm::SetVertScrollBar);
  c.Property("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview).Default(false);
  c.Property("OldCreateOrder", &TForm::OldCreateOrder, &TForm::SetOldCreateOrder);
  c.Property("ParentFont", &TForm::ParentFont, &TForm::SetParentFont).Default(false);
  c.Property("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch);
  c.Property("Position", &TForm::Position, &TForm::SetPosition).Default(poDesigned);
  c.Property("Scaled", &TForm::Scaled, &TForm::SetScaled).Default(true);
  c.Property("TextHeight", &TForm::TextHeight, &TForm::SetTextHeight);
  // False agrees with the SetVisible(false) in the TCustomForm constructor.
  c.Property("Visible", &TForm::Visible, &TForm::SetVisible).Default(false);
  // The same member serves for reading and writing, as the events have no separate setter.
  c.Property("OnClose", &TForm::OnClose, &TForm::OnClose);
  c.Property("OnCreate", &TForm::OnCreate, &TForm::OnCreate);
  c.Property("OnDestroy", &TForm::OnDestroy, &TForm::OnDestroy);
}
