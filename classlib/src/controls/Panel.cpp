/*
 * Draws a panel with a filled background, up to two nested bevels and a caption on one line.
 * WMPaint obtains the device context and Paint works from the outside in, each bevel shrinking the
 * rectangle left for the next step. The setters only store a changed value and invalidate the
 * window, so drawing waits for the next WM_PAINT.
 */
#include "classlib/controls/Panel.h"

#include "classlib/rtl/ClassBuilder.h"
#include "platform/TextConv.h"
#include "platform/WinGdi.h"

SX_DEFINE_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
SX_DEFINE_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

SX_IMPLEMENT_CLASS(TPanel) {
  c.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
  c.Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone);
  c.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
  c.Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
  c.Property("Caption", &TPanel::Caption, &TPanel::SetCaption);
  c.Property("Color", &TPanel::Color, &TPanel::SetColor).Default(clBtnFace).Stored(&TPanel::IsColorStored);
  c.Property("ParentColor", &TPanel::ParentColor, &TPanel::SetParentColor).Default(false);
  c.Message<&TPanel::WMPaint>(WM_PAINT);
  c.Message<&TPanel::CMTextChanged>(CM_TEXTCHANGED);
}

namespace {

void FillSolid(HDC DC, const RECT& R, COLORREF Color) {
  HBRUSH brush = CreateSolidBrush(Color);
  FillRect(DC, &R, brush);
  DeleteObject(brush);
}

// One-pixel lines: top and left in TopLeft, bottom and right in BottomRight; Rect shrinks
// by Width on every side.
void Frame3D(HDC DC, RECT& Rect, COLORREF TopLeft, COLORREF BottomRight, int Width) {
  // Each pass draws one ring and moves inward: with Width 2, a rectangle 0,0,100,40 ends as
  // 2,2,98,38. The loop ends early when no area is left.
  for (int i = 0; i < Width && Rect.right > Rect.left && Rect.bottom > Rect.top; ++i) {
    // The top and left lines stop one pixel short, leaving the shared corners to BottomRight.
    FillSolid(DC, RECT{Rect.left, Rect.top, Rect.right - 1, Rect.top + 1}, TopLeft);
    FillSolid(DC, RECT{Rect.left, Rect.top, Rect.left + 1, Rect.bottom - 1}, TopLeft);
    FillSolid(DC, RECT{Rect.right - 1, Rect.top, Rect.right, Rect.bottom}, BottomRight);
    FillSolid(DC, RECT{Rect.left, Rect.bottom - 1, Rect.right, Rect.bottom}, BottomRight);
    Rect = RECT{Rect.left + 1, Rect.top + 1, Rect.right - 1, Rect.bottom - 1};
  }
}

// Raised puts the light colour at the top left, and lowered swaps the two. bvSpace draws nothing
// but takes up the same room, while bvNone leaves Rect as it is.
void Bevel(HDC DC, RECT& Rect, TBevelCut Cut, int Width) {
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  switch (Cut) {
    case bvRaised: Frame3D(DC, Rect, light, shadow, Width); break;
    case bvLowered: Frame3D(DC, Rect, shadow, light, Width); break;
    case bvSpace: Rect = RECT{Rect.left + Width, Rect.top + Width, Rect.right - Width, Rect.bottom - Width}; break;
    case bvNone: break;
  }
}

}  // namespace

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
  SetClickOnMouseUp(true);
}

void TPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  Invalidate();
}

void TPanel::SetBevelWidth(int Value) {
  // Raised to 1 before the comparison, so setting 0 on a width of 1 causes no repaint.
  if (Value < 1) Value = 1;
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Invalidate();
}

void TPanel::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // Keeps the background fill from painting over child windows.
  Params.Style |= WS_CLIPCHILDREN;
}

void TPanel::CMTextChanged(TMessage& Message) {
  Inherited(Message);
  // The caption is drawn by Paint, so new window text alone would not show.
  Invalidate();
}

void TPanel::WMPaint(TMessage& /*Message*/) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  if (dc) Paint(dc);
  EndPaint(Handle(), &ps);
}

void TPanel::Paint(HDC DC) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillSolid(DC, r, ColorToRGB(Color()));
  Bevel(DC, r, FBevelOuter, FBevelWidth);
  Bevel(DC, r, FBevelInner, FBevelWidth);
  if (Caption().empty()) return;
  const std::wstring text = platform::Utf8ToWide(Caption());
  // The old font is selected back at the end, since a font must not be deleted while a device
  // context holds it.
  HGDIOBJ oldFont = SelectObject(DC, Font()->Handle());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, ColorToRGB(Font()->Color()));
  // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX draws an ampersand as it
  // is. Left alignment needs no flag, as DT_LEFT is zero.
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (FAlignment == taCenter) format |= DT_CENTER;
  if (FAlignment == taRightJustify) format |= DT_RIGHT;
  DrawTextW(DC, text.c_str(), static_cast<int>(text.size()), &r, format);
  SelectObject(DC, oldFont);
}
