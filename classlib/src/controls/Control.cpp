/*
 * Gives visual controls their bounds, alignment, colour, font, visibility, parent link and mouse
 * events. Setters store the new value, then announce it through Perform, which sends a message
 * straight to WndProc, or ask the parent to realign. ParentFont and ParentColor say whether the
 * value follows the parent's; setting the font or colour directly ends that. Mouse messages come
 * in through WMMouse and WMMouseMove and leave as MouseDown, MouseUp, MouseMove and Click.
 */
#include "classlib/controls/Control.h"

#include <algorithm>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/controls/CustomForm.h"
#include "platform/ScopedValue.h"
#include "classlib/controls/WinControl.h"

SX_DEFINE_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
SX_DEFINE_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
SX_DEFINE_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)

SX_IMPLEMENT_CLASS(TControl) {
  c.Property("Left", &TControl::Left, &TControl::SetLeft);
  c.Property("Top", &TControl::Top, &TControl::SetTop);
  c.Property("Width", &TControl::Width, &TControl::SetWidth);
  c.Property("Height", &TControl::Height, &TControl::SetHeight);
  // TWriter leaves out an ordinal property equal to its Default, so a Default has to match what a
  // new control starts with, or the value is lost on saving.
  c.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  c.Property("Color", &TControl::Color, &TControl::SetColor).Default(clWindow).Stored(&TControl::IsColorStored);
  c.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  c.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  c.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  c.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  c.Property("Hint", &TControl::Hint, &TControl::SetHint);
  c.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
  c.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  c.Property("OnClick", &TControl::OnClick, &TControl::OnClick);
  c.Property("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
  c.Property("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
  c.Property("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
  c.Message<&TControl::WMMouse>(WM_LBUTTONDOWN);
  c.Message<&TControl::WMMouse>(WM_LBUTTONUP);
  c.Message<&TControl::WMMouse>(WM_LBUTTONDBLCLK);
  c.Message<&TControl::WMMouse>(WM_RBUTTONDOWN);
  c.Message<&TControl::WMMouse>(WM_RBUTTONUP);
  c.Message<&TControl::WMMouse>(WM_MBUTTONDOWN);
  c.Message<&TControl::WMMouse>(WM_MBUTTONUP);
  c.Message<&TControl::WMMouseMove>(WM_MOUSEMOVE);
  c.Message<&TControl::CMParentFontChanged>(CM_PARENTFONTCHANGED);
  c.Message<&TControl::CMParentColorChanged>(CM_PARENTCOLORCHANGED);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = MakeEvent<&TControl::FontChanged>(this);
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TControl::BeforeDestruction() {
  inherited::BeforeDestruction();
  // Detached here rather than left to ~TControl, where virtual calls would no longer reach derived
  // classes.
  SetParent(nullptr);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Clamped before the comparison, so a width of -5 on a control of width 0 counts as no change.
  // The early return also ends the round when a realign sets bounds that already hold.
  ClampBounds(ALeft, ATop, AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  RequestAlign();
}

// For bounds that come from the window itself: they are stored as given, without the clamping and
// Invalidate of SetBounds.
void TControl::UpdateBoundsFromWindow(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  RequestAlign();
}

void TControl::SetBoundsRect(const RECT& Rect) {
  SetBounds(Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top);
}

RECT TControl::ClientRect() const { return RECT{0, 0, FWidth, FHeight}; }

void TControl::SetClientSize(int AWidth, int AHeight) {
  const RECT client = ClientRect();
  // Adds what surrounds the client area to the wanted size: whole 200, inner 184 and wanted 300
  // give 316. The sum is made in long long because it could overflow an int before clamping.
  const auto outer = [](int Whole, int Inner, int Wanted) {
    return static_cast<int>(
        std::clamp<long long>(static_cast<long long>(Whole) - Inner + Wanted, 0, kMaxWindowCoordinate));
  };
  SetBounds(FLeft, FTop, outer(FWidth, client.right, AWidth), outer(FHeight, client.bottom, AHeight));
}

void TControl::ClampBounds(int& ALeft, int& ATop, int& AWidth, int& AHeight) {
  ALeft = std::clamp(ALeft, -kMaxWindowCoordinate, kMaxWindowCoordinate);
  ATop = std::clamp(ATop, -kMaxWindowCoordinate, kMaxWindowCoordinate);
  AWidth = std::clamp(AWidth, 0, kMaxWindowCoordinate);
  AHeight = std::clamp(AHeight, 0, kMaxWindowCoordinate);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // Checked before the old parent is left, so a refused call changes nothing.
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  const bool wasAligned = FAlign != alNone;
  FAlign = Value;
  // Going back to alNone also needs a realign, as other controls may take the space given up.
  // RequestAlign would miss that case, since it looks at the new FAlign.
  if (wasAligned || FAlign != alNone) {
    if (FParent) FParent->Realign();
  }
}

void TControl::RequestAlign() {
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  RequestAlign();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetFont(TFont* Value) {
  if (Value) FFont->Assign(Value);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParentFont && FParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged(TObject* /*Sender*/) {
  // A font changed by anything but CMParentFontChanged stops following the parent;
  // FTakingParentFont is set there around the Assign for this test.
  if (!FTakingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetColor(TColor Value) {
  // Setting the colour a control already takes from its parent still has an effect: ParentColor
  // goes off, without a CM_COLORCHANGED.
  if (FColor == Value && !FParentColor) return;
  const bool changed = FColor != Value;
  FColor = Value;
  FParentColor = false;
  if (changed) Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (FParentColor && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::CMParentFontChanged(TMessage& /*Message*/) {
  if (!FParentFont || !FParent) return;
  platform::ScopedValue taking(FTakingParentFont, true);
  FFont->Assign(FParent->Font());
}

void TControl::CMParentColorChanged(TMessage& /*Message*/) {
  if (!FParentColor || !FParent) return;
  if (FColor == FParent->Color()) return;
  // Stored directly, because SetColor would switch FParentColor off.
  FColor = FParent->Color();
  Perform(CM_COLORCHANGED);
}

void TControl::SetText(const String& Value) {
  // FText alone may differ from the text in use, so GetText has to agree before the call is
  // skipped.
  if (FText == Value && GetText() == Value) return;
  FText = Value;
  Perform(CM_TEXTCHANGED);
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::Click() { OnClick(this); }

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  if (!Value) {
    SetParent(nullptr);
    return;
  }
  auto* parent = dynamic_cast<TWinControl*>(Value);
  if (!parent)
    throw EInvalidOperation("Control " + Name() + " cannot have " + Value->Name() + " (" + Value->ClassName() +
                            ") as its parent: the parent must be a windowed control");
  SetParent(parent);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) { OnMouseUp(this, Button, Shift, X, Y); }

void TControl::MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }

// The key flags of a mouse message carry no Alt state, so ssAlt is not set here; ssDouble is added
// by WMMouse.
TShiftState TControl::ShiftFromKeys(WPARAM Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s << ssShift;
  if (Keys & MK_CONTROL) s << ssCtrl;
  if (Keys & MK_LBUTTON) s << ssLeft;
  if (Keys & MK_RBUTTON) s << ssRight;
  if (Keys & MK_MBUTTON) s << ssMiddle;
  return s;
}

void TControl::WMMouse(TMessage& Message) {
  const int x = GET_X_LPARAM(Message.LParam);
  const int y = GET_Y_LPARAM(Message.LParam);
  TShiftState shift = ShiftFromKeys(Message.WParam);
  TMouseButton button = mbLeft;
  bool down = true;
  switch (Message.Msg) {
    // A double click arrives in place of the second button-down message, so it stays a press: down
    // remains true and MouseDown gets ssDouble.
    case WM_LBUTTONDBLCLK: shift << ssDouble; break;
    case WM_LBUTTONUP: down = false; break;
    case WM_RBUTTONDOWN: button = mbRight; break;
    case WM_RBUTTONUP:
      button = mbRight;
      down = false;
      break;
    case WM_MBUTTONDOWN: button = mbMiddle; break;
    case WM_MBUTTONUP:
      button = mbMiddle;
      down = false;
      break;
    default: break;
  }
  // The system control behind may raise a click whose handler frees this control.
  Inherited(Message);
  // Once this control is being freed, its own events are no longer raised; the test is repeated
  // after Click for the same reason.
  if (Freeing()) return;
  if (down) {
    if (button == mbLeft) FMouseDownInside = true;
    MouseDown(button, shift, x, y);
    return;
  }
  // A click needs the left button both pressed and released inside: at width 97, x 96 counts and x
  // 97 does not.
  const bool click = button == mbLeft && FMouseDownInside && x >= 0 && y >= 0 && x < FWidth && y < FHeight;
  // Cleared before Click, so a handler that runs a message loop of its own does not find the old
  // press.
  if (button == mbLeft) FMouseDownInside = false;
  if (click && FClickOnMouseUp) Click();
  if (Freeing()) return;
  MouseUp(button, shift, x, y);
}

void TControl::WMMouseMove(TMessage& Message) {
  Inherited(Message);
  if (Freeing()) return;
  MouseMove(ShiftFromKeys(Message.WParam), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

// Climbs to the topmost parent, so for a form inside another the outer one is returned. The result
// is null if Control is null or the top is not a form.
TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}
