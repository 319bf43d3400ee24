#include "classlib/controls/CustomForm.h"

#include <algorithm>
#include <utility>

#include "classlib/controls/Application.h"
#include "classlib/rtl/ClassBuilder.h"
#include "classlib/controls/Form.h"
#include "classlib/rtl/Format.h"
#include "classlib/classes/Reader.h"
#include "platform/WinGdi.h"

SX_DEFINE_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
SX_DEFINE_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
               poMainFormCenter, poOwnerFormCenter)
SX_DEFINE_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)

SX_IMPLEMENT_CLASS(TCustomForm) {
  c.Message<&TCustomForm::WMClose>(WM_CLOSE);
  c.Message<&TCustomForm::WMActivate>(WM_ACTIVATE);
  c.Message<&TCustomForm::WMPaint>(WM_PAINT);
  c.Message<&TCustomForm::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
  c.Message<&TCustomForm::CMVisibleChanged>(CM_VISIBLECHANGED);
}

namespace {

// Never destroyed: a form may outlive the statics at exit.
std::vector<TCustomForm*>& LiveForms() {
  static auto* forms = new std::vector<TCustomForm*>;
  return *forms;
}

// The global look-up of names: every live form, whoever owns it.
TComponent* FindLiveForm(const String& Name) {
  if (Name.empty()) return nullptr;
  // A form stays listed until its destructor runs, so one already being destroyed is passed over
  // by its state.
  for (TCustomForm* form : LiveForms())
    if (!form->ComponentState().Contains(csDestroying) && SameText(form->Name(), Name)) return form;
  return nullptr;
}

}  // namespace

thread_local bool TCustomForm::tCreatingNew = false;

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>()),
      FVertScrollBar(std::make_unique<TControlScrollBar>()) {
  FCreatedNew = std::exchange(tCreatingNew, false);
  SetVisible(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  LiveForms().push_back(this);
  RegisterFindGlobalComponent(&FindLiveForm);
}

TCustomForm::~TCustomForm() {
  auto& forms = LiveForms();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

// OnDestroy runs first, because the inherited call destroys the window and empties the control
// list.
void TCustomForm::BeforeDestruction() {
  DoDestroy();
  inherited::BeforeDestruction();
}

void TCustomForm::AfterConstruction() {
  inherited::AfterConstruction();
  if (Application && Owner() == Application) Application->FormCreating(this);
  const TClass root = InheritsFrom(ClassOf<TForm>()) ? ClassOf<TForm>() : ClassOf<TCustomForm>();
  if (!FCreatedNew && ClassType() != root && !InitInheritedComponent(this, root))
    throw EResNotFound("Resource " + UpperCase(ClassName()) + " not found");
  DoCreate();
}

void TCustomForm::DoCreate() {
  try {
    OnCreate(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

// An exception must not leave this method, or BeforeDestruction would stop before its inherited
// clean-up.
void TCustomForm::DoDestroy() {
  try {
    OnDestroy(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::DoClose(TCloseAction& Action) { OnClose(this, Action); }

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  // The icons are style bits worked out in CreateParams, so an existing window has to be rebuilt
  // to get them.
  RecreateWnd();
}

// Copies the values into the bar the form owns; the pointer passed in is not kept, and null is
// ignored.
void TCustomForm::SetHorzScrollBar(TControlScrollBar* Value) {
  if (Value) FHorzScrollBar->Assign(Value);
}

void TCustomForm::SetVertScrollBar(TControlScrollBar* Value) {
  if (Value) FVertScrollBar->Assign(Value);
}

// ---- window -------------------------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // Replaces the inherited style instead of adding to it, because WS_CHILD must not reach a
  // top-level window. The visible and disabled bits are lost with it and are set again below.
  Params.Style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  // Windows shows the minimize and maximize boxes only beside a system menu, so without
  // biSystemMenu those two icons are ignored.
  if (FBorderIcons.Contains(biSystemMenu)) {
    Params.Style |= WS_SYSMENU;
    if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
  }
  if (Visible()) Params.Style |= WS_VISIBLE;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  Params.WndParent = nullptr;
  if (Application && Application->MainFormOnTaskBar() && Application->MainForm() == this)
    Params.ExStyle |= WS_EX_APPWINDOW;
  // The client size serves as a first outer size; ApplyClientSize adds the frame once there is a
  // window to measure. A negative width means nothing is pending.
  if (FPendingClientWidth >= 0) {
    Params.Width = FPendingClientWidth;
    Params.Height = FPendingClientHeight;
  }
}

void TCustomForm::CreateWnd() {
  inherited::CreateWnd();
  ApplyClientSize();
  if (Application) {
    if (HICON icon = Application->Icon()) {
      SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
      SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
  }
}

void TCustomForm::Loaded() {
  inherited::Loaded();
  // Creates the window even for a hidden form, so that a pending client size becomes real bounds
  // before the last Realign.
  HandleNeeded();
  Realign();
}

RECT TCustomForm::ClientRect() const {
  if (HandleAllocated()) return inherited::ClientRect();
  // Lets children be aligned to the coming client area before there is a window.
  if (FPendingClientWidth >= 0) return RECT{0, 0, FPendingClientWidth, FPendingClientHeight};
  return RECT{0, 0, Width(), Height()};
}

void TCustomForm::SetClientSize(int AWidth, int AHeight) {
  // Clamping at 0 keeps -1 free as the mark for nothing pending.
  FPendingClientWidth = std::clamp(AWidth, 0, kMaxWindowCoordinate);
  FPendingClientHeight = std::clamp(AHeight, 0, kMaxWindowCoordinate);
  if (HandleAllocated()) ApplyClientSize();
  else Realign();
}

// Turns the pending client size into outer bounds by adding the frame of the live window. With an
// outer width of 336 and a client width of 320 the frame is 16, so a pending 400 becomes 416. If
// measuring fails, the request stays pending.
void TCustomForm::ApplyClientSize() {
  if (FPendingClientWidth < 0 || !HandleAllocated()) return;
  HWND h = Handle();
  RECT outer;
  RECT client;
  if (!GetWindowRect(h, &outer) || !GetClientRect(h, &client)) return;
  const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
  const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
  const int width = FPendingClientWidth + frameWidth;
  const int height = FPendingClientHeight + frameHeight;
  // Cleared before SetBounds, so the request is used once even if the resize leads back here.
  FPendingClientWidth = -1;
  FPendingClientHeight = -1;
  SetBounds(Left(), Top(), width, height);
}

void TCustomForm::CenterOnFirstShow() {
  if (FShownBefore) return;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter: break;
    default: return;
  }
  Center();
}

void TCustomForm::Center() {
  // Reset first, so that the position message raised by SetBounds below is not taken for a later
  // move.
  FCenteredRect.reset();
  RECT outer;
  if (!GetWindowRect(Handle(), &outer)) return;
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  TCustomForm* mainForm = Application ? Application->MainForm() : nullptr;
  if ((FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) && mainForm && mainForm != this &&
      mainForm->HandleAllocated())
    GetWindowRect(mainForm->Handle(), &area);
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  // Keeps the top left corner on the virtual desktop: a form 2000 wide on a screen 1920 wide gives
  // x = -40, raised to 0 when the desktop starts at 0.
  x = std::max(x, GetSystemMetrics(SM_XVIRTUALSCREEN));
  y = std::max(y, GetSystemMetrics(SM_YVIRTUALSCREEN));
  SetBounds(x, y, Width(), Height());
  // Records where the window really ended up, for WMWindowPosChanged to compare with.
  if (GetWindowRect(Handle(), &outer)) FCenteredRect = outer;
}

// The window's frame came from the desktop only after the centring (its window manager
// was slow to tell it): the outer size grew around the same client area, and the form,
// centred on the smaller size, would sit off centre.  Any other change of place or size
// is the person's or the program's, and from then on the form stays where it is put.
void TCustomForm::WMWindowPosChanged(TMessage& Message) {
  Inherited(Message);
  if (!FCenteredRect || !HandleAllocated()) return;
  RECT now;
  if (!GetWindowRect(Handle(), &now) || now == *FCenteredRect) return;
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
  const bool frameOnly = pos && (pos->flags & SWP_FRAMECHANGED) && (pos->flags & SWP_NOCLIENTSIZE);
  // Reset in both cases: Center records a new rectangle after a frame change, and any other move
  // ends the watching.
  FCenteredRect.reset();
  if (frameOnly) Center();
}

void TCustomForm::CMVisibleChanged(TMessage& /*Message*/) {
  if (Visible()) {
    HandleNeeded();
    // Needs the window to exist, and must come before FShownBefore is set, which turns centring
    // off for later shows.
    CenterOnFirstShow();
    FShownBefore = true;
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateShowing();
    return;
  }
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TCustomForm::WMPaint(TMessage& /*Message*/) {
  PAINTSTRUCT ps;
  // BeginPaint validates the update region; without it Windows would go on sending WM_PAINT.
  HDC dc = BeginPaint(Handle(), &ps);
  if (dc) PaintBackground(dc);
  EndPaint(Handle(), &ps);
}

// ---- closing and activation -----------------------------------------------------------------

void TCustomForm::WMClose(TMessage& /*Message*/) { Close(); }

void TCustomForm::Close() {
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // For the main form any action but caNone ends the application, caMinimize included.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  if (action == caMinimize) {
    if (HandleAllocated()) ShowWindow(Handle(), SW_MINIMIZE);
    return;
  }
  Hide();
}

void TCustomForm::WMActivate(TMessage& Message) {
  // The default handling of WM_ACTIVATE focuses the form's own window, so it has to run before the
  // focus goes to a child.
  Inherited(Message);
  if (LOWORD(Message.WParam) == WA_INACTIVE) {
    FActive = false;
    return;
  }
  FActive = true;
  TWinControl* target = FActiveControl;
  // With no remembered control, the first focusable tab stop at any depth is taken.
  if (!target) target = FindNextControl(nullptr, true, true, false);
  if (target && target->CanFocus()) ::SetFocus(target->Handle());
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  const bool loading = ComponentState().Contains(csLoading);
  // While loading, CanFocus is not asked, since visibility and enabled state may not be read yet;
  // the control must still belong to this form. Null is accepted and clears the active control.
  if (Control && (Control == this || GetParentForm(Control) != this || (!loading && !Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Control;
  // An inactive form only remembers the control; WMActivate moves the real focus later.
  if (FActive && Control && !loading) ::SetFocus(Control->Handle());
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (Control == this) {
    SetFocus();
    return;
  }
  SetActiveControl(Control);
}

void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (FFocusedControl == Control) return;
  TWinControl* old = FFocusedControl;
  FFocusedControl = Control;
  FActiveControl = Control;
  if (old) old->Perform(CM_EXIT);
  // The CM_EXIT handler may have moved the focus elsewhere, and then this control must not get
  // CM_ENTER.
  if (Control && FFocusedControl == Control) Control->Perform(CM_ENTER);
}

// Walks up the parents of both recorded controls, so removing a panel also clears an edit focused
// inside it. RemoveControl must call this before it cuts the parent link.
void TCustomForm::RemoveFocus(TControl* Removing) {
  for (TControl* c = FActiveControl; c; c = c->Parent())
    if (c == Removing) {
      FActiveControl = nullptr;
      break;
    }
  for (TControl* c = FFocusedControl; c; c = c->Parent())
    if (c == Removing) {
      FFocusedControl = nullptr;
      break;
    }
}
