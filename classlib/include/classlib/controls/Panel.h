#pragma once
// TPanel: a container drawn as a bevelled area in its colour (the button face unless
// set), with an optional caption in the middle.

#include "classlib/controls/WinControl.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
SX_DECLARE_ENUM(TBevelCut)
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
SX_DECLARE_ENUM(TAlignment)

class TPanel : public TWinControl {
  SX_DECLARE_CLASS(TPanel, TWinControl)
 public:
  explicit TPanel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WMPaint(TMessage& Message);
  void CMTextChanged(TMessage& Message);

 private:
  void Paint(HDC DC);

  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
};
