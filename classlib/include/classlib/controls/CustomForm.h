#pragma once
// TCustomForm: a top-level window holding controls.  Its content comes from the form
// resource named after its class (AfterConstruction reads it); the window is created
// hidden at the end of the reading, when the client size is applied, and shown by Show
// or the application's Run.  Keeps track of the focused control (ActiveControl) and
// moves the focus with Tab / Shift+Tab.

#include <memory>
#include <optional>
#include <type_traits>

#include "classlib/controls/ControlScrollBar.h"
#include "classlib/controls/WinControl.h"

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
SX_DECLARE_ENUM(TBorderIcon)
using TBorderIcons = TSet<TBorderIcon>;

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
SX_DECLARE_ENUM(TPosition)

enum TCloseAction { caNone, caHide, caFree, caMinimize };
SX_DECLARE_ENUM(TCloseAction)
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

class TCustomForm : public TWinControl {
  SX_DECLARE_CLASS(TCustomForm, TWinControl)
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  void BeforeDestruction() override;

  // Once the C++ object is complete (the class factory or Construct calls it): reads,
  // unless the form was made by CreateNew, the form resources of the class chain below TForm (EResNotFound when a class
  // of its own has none), then raises OnCreate; an exception from OnCreate goes to Application->HandleException and the
  // form stays.
  void AfterConstruction() override;
  // True for a form made by CreateNew: its content is what the program adds.
  bool CreatedNew() const { return FCreatedNew; }

  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int Value) { FTextHeight = Value; }
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TControlScrollBar* Value);
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TControlScrollBar* Value);

  // While the form is not active only recorded; the control gets the focus when the
  // shown form is activated.  EInvalidOperation for a control that cannot take focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  bool Active() const { return FActive; }

  // OnClose decides; the main form's close ends the application's message loop.  The
  // window is neither hidden nor freed by closing the main form.
  void Close();
  void FocusControl(TWinControl* Control);
  void SetFocus() override;
  // Called by a control of this form whose window got the focus.
  void SetFocusedControl(TWinControl* Control);
  // Forgets Removing (and anything inside it) as the active or focused control.
  void RemoveFocus(TControl* Removing);
  // Before the window exists only recorded; the window is sized so that its client
  // area gets exactly this size.
  void SetClientSize(int AWidth, int AHeight) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TCloseEvent OnClose;

 protected:
  friend class TWinControl;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  RECT ClientRect() const override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoClose(TCloseAction& Action);

  void WMClose(TMessage& Message);
  void WMActivate(TMessage& Message);
  void WMPaint(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);

 private:
  template <class T>
  friend T* CreateNewForm(TComponent* AOwner);
  // Set by CreateNewForm for the next form constructed on this thread.
  static thread_local bool tCreatingNew;
  void ApplyClientSize();
  void CenterOnFirstShow();
  void Center();

  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  bool FKeyPreview = false;
  bool FCreatedNew = false;
  bool FOldCreateOrder = false;
  bool FScaled = true;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  std::unique_ptr<TControlScrollBar> FHorzScrollBar;
  std::unique_ptr<TControlScrollBar> FVertScrollBar;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  bool FActive = false;
  bool FShownBefore = false;
  // Where the first showing centred the window, until the person or the program moves
  // or sizes it: a desktop that tells its frame only after that gets it centred again.
  std::optional<RECT> FCenteredRect;
  int FPendingClientWidth = -1;
  int FPendingClientHeight = -1;
};

// T::CreateNew(AOwner): a form of T, completed as Construct does, that reads no form
// resource; OnCreate is raised all the same.
template <class T>
T* CreateNewForm(TComponent* AOwner) {
  static_assert(std::is_base_of_v<TCustomForm, T>, "CreateNew makes forms");
  TCustomForm::tCreatingNew = true;
  return Construct<T>(AOwner);
}
