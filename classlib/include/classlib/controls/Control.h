#pragma once
// TControl: a component that has a place on the screen: bounds in its parent's client
// area, a parent, alignment, visibility, font and colour (inherited from the parent
// while ParentFont / ParentColor are set), a caption and mouse events.
//
// Published here, for every control: Left, Top, Width, Height, Align, Visible,
// Enabled, Color (default clWindow, stored while not ParentColor), Font (stored while
// not ParentFont), ParentColor, ParentFont (both default True), Hint, ShowHint,
// OnClick, OnMouseDown, OnMouseUp, OnMouseMove.  A descendant that wants another
// default redeclares the property in its own class (see TButton's TabStop).

#include <memory>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/classes/Component.h"
#include "classlib/controls/ControlMessages.h"
#include "classlib/controls/Font.h"
#include "classlib/controls/Graphics.h"

class TWinControl;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
SX_DECLARE_ENUM(TAlign)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
SX_DECLARE_ENUM(TMouseButton)

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
SX_DECLARE_ENUM(TShiftStateItem)
using TShiftState = TSet<TShiftStateItem>;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, WORD&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, wchar_t&>;

class TControl : public TComponent {
  SX_DECLARE_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  void BeforeDestruction() override;

  // Bounds in the parent's client coordinates (screen coordinates for a form).
  int Left() const { return FLeft; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  int Top() const { return FTop; }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  int Height() const { return FHeight; }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  RECT BoundsRect() const { return RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const RECT& Rect);
  // (0, 0, ClientWidth, ClientHeight); a windowed control asks its window.
  virtual RECT ClientRect() const;
  int ClientWidth() const { return ClientRect().right; }
  void SetClientWidth(int Value) { SetClientSize(Value, ClientHeight()); }
  int ClientHeight() const { return ClientRect().bottom; }
  void SetClientHeight(int Value) { SetClientSize(ClientWidth(), Value); }
  virtual void SetClientSize(int AWidth, int AHeight);

  TWinControl* Parent() const { return FParent; }
  // Moves the control to the end of AParent's control list (and tab order); inherited
  // font and colour follow the new parent.
  virtual void SetParent(TWinControl* AParent);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  TFont* Font() const { return FFont.get(); }
  // Copies Value; ParentFont becomes False.
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor Color() const { return FColor; }
  // ParentColor becomes False.
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);

  // The caption of buttons, panels and forms; the window text of a windowed control,
  // read from its window while it has one (a person may have typed into it).
  String Caption() const { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }
  String Text() const { return GetText(); }
  void SetText(const String& Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }

  // Sends a message straight to the control's WndProc, window or not.
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  // Every message of the control passes here first; the default dispatches it through
  // the class message tables (Dispatch).
  virtual void WndProc(TMessage& Message);
  virtual void Invalidate() {}
  virtual void Click();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // Asks the parent to re-run its alignment because this control moved or changed.
  void RequestAlign();
  // Bounds as the window reports them; nothing is sent back to the window.
  void UpdateBoundsFromWindow(int ALeft, int ATop, int AWidth, int AHeight);
  // Into the range a window can take (kMaxWindowCoordinate), sizes not below 0.
  static void ClampBounds(int& ALeft, int& ATop, int& AWidth, int& AHeight);
  // A click on mouse-up for controls without a click notification of their own.
  void SetClickOnMouseUp(bool Value) { FClickOnMouseUp = Value; }
  virtual String GetText() const { return FText; }
  bool IsFontStored() const { return !FParentFont; }
  bool IsColorStored() const { return !FParentColor; }

  void WMMouse(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);

 private:
  friend class TWinControl;
  void FontChanged(TObject* Sender);
  static TShiftState ShiftFromKeys(WPARAM Keys);

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  bool FTakingParentFont = false;
  String FText;
  String FHint;
  bool FShowHint = false;
  bool FClickOnMouseUp = false;
  bool FMouseDownInside = false;
};

// The form the control sits on (the control itself if it is a form); null if none.
TCustomForm* GetParentForm(TControl* Control);
