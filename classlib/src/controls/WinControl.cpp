#include "classlib/controls/WinControl.h"

#include <algorithm>

#include "classlib/controls/Application.h"
#include "classlib/rtl/ClassBuilder.h"
#include "classlib/controls/CustomForm.h"
#include "platform/ScopedValue.h"
#include "platform/TextConv.h"
#include "platform/WinGdi.h"

SX_IMPLEMENT_CLASS(TWinControl) {
  c.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
  c.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  c.Property("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
  c.Property("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
  c.Property("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
  c.Property("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
  c.Property("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
  c.Message<&TWinControl::WMCommand>(WM_COMMAND);
  c.Message<&TWinControl::WMNotify>(WM_NOTIFY);
  c.Message<&TWinControl::WMCtlColor>(WM_CTLCOLORBTN);
  c.Message<&TWinControl::WMCtlColor>(WM_CTLCOLORSTATIC);
  c.Message<&TWinControl::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
  c.Message<&TWinControl::WMSetFocus>(WM_SETFOCUS);
  c.Message<&TWinControl::WMKillFocus>(WM_KILLFOCUS);
  c.Message<&TWinControl::WMKeyDown>(WM_KEYDOWN);
  c.Message<&TWinControl::WMKeyDown>(WM_SYSKEYDOWN);
  c.Message<&TWinControl::WMKeyUp>(WM_KEYUP);
  c.Message<&TWinControl::WMKeyUp>(WM_SYSKEYUP);
  c.Message<&TWinControl::WMChar>(WM_CHAR);
  c.Message<&TWinControl::WMEraseBkgnd>(WM_ERASEBKGND);
  c.Message<&TWinControl::CMFontChanged>(CM_FONTCHANGED);
  c.Message<&TWinControl::CMColorChanged>(CM_COLORCHANGED);
  c.Message<&TWinControl::CMEnabledChanged>(CM_ENABLEDCHANGED);
  c.Message<&TWinControl::CMVisibleChanged>(CM_VISIBLECHANGED);
  c.Message<&TWinControl::CMTextChanged>(CM_TEXTCHANGED);
  c.Message<&TWinControl::CMEnter>(CM_ENTER);
  c.Message<&TWinControl::CMExit>(CM_EXIT);
}

namespace {

// The control whose window is being created: its window's first message attaches it.
TWinControl* gCreationControl = nullptr;
// Name of the window property that leads from an HWND back to its control.
const wchar_t kControlProp[] = L"SxControl";

// Names the control for one CreateWindowExW call and clears it on every way out, so a failed
// creation cannot leave its control to be attached to a later window.
class TCreationScope {
 public:
  explicit TCreationScope(TWinControl* Control) { gCreationControl = Control; }
  ~TCreationScope() { gCreationControl = nullptr; }
  TCreationScope(const TCreationScope&) = delete;
  TCreationScope& operator=(const TCreationScope&) = delete;
};

bool IsLibraryMessage(UINT Msg) { return Msg >= CM_BASE && Msg < CN_BASE + 0x400; }

TShiftState KeyboardShiftState() {
  TShiftState s;
  // A negative result means the key is down.
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

}  // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  if (FHandle) {
    HWND h = FHandle;
    // The derived parts of the object are gone by now, so the window is detached and given its
    // default procedure back before DestroyWindow sends its last messages.
    DetachWindow();
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc ? FDefWndProc : &DefWindowProcW));
    DestroyWindow(h);
  }
  // Children are not deleted here; they only lose the pointer to a parent that is going away.
  for (TControl* c : FControls) c->FParent = nullptr;
}

void TWinControl::BeforeDestruction() {
  // Destroyed here and not in the destructor, so that the messages and the saving of the text
  // still reach the overrides of derived classes.
  DestroyHandle();
  inherited::BeforeDestruction();
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
  FTabList.clear();
}

// ---- window ---------------------------------------------------------------------------

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  // Tested again because the parent, when it creates its own window, creates those of its children
  // too, possibly this one.
  if (!FHandle) CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = platform::Utf8ToWide(FText);
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  if (Visible()) Params.Style |= WS_VISIBLE;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  Params.WndParent = FParent ? FParent->Handle() : nullptr;
  Params.WindowClass = WNDCLASSW{};
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // Stays in place unless CreateSubClass supplies another procedure; WMEraseBkgnd tells the two
  // kinds apart by it.
  Params.WindowClass.lpfnWndProc = &DefWindowProcW;
  Params.WindowClass.hInstance = GetModuleHandleW(nullptr);
  Params.WindowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Each control class registers a window class under its own name.
  Params.WinClassName = platform::Utf8ToWide(ClassName());
}

// Starts from an existing window class such as EDIT. Its procedure becomes FDefWndProc in
// CreateWnd and receives what the control does not handle, while the copy is registered under this
// module and the control's own class name.
void TWinControl::CreateSubClass(TCreateParams& Params, LPCWSTR ControlClassName) {
  WNDCLASSW wc;
  if (!GetClassInfoW(nullptr, ControlClassName, &wc))
    throw EOutOfResources("Cannot create " + ClassName() + ": the window class " +
                          platform::WideToUtf8(ControlClassName) + " does not exist");
  Params.WindowClass = wc;
  Params.WindowClass.hInstance = GetModuleHandleW(nullptr);
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  FDefWndProc = params.WindowClass.lpfnWndProc ? params.WindowClass.lpfnWndProc : &DefWindowProcW;
  HINSTANCE instance = params.WindowClass.hInstance;
  WNDCLASSW registered;
  const bool ours =
      GetClassInfoW(instance, params.WinClassName.c_str(), &registered) && registered.lpfnWndProc == &InitWndProc;
  if (!ours) {
    UnregisterClassW(params.WinClassName.c_str(), instance);
    WNDCLASSW wc = params.WindowClass;
    wc.lpfnWndProc = &InitWndProc;
    wc.lpszClassName = params.WinClassName.c_str();
    wc.style &= ~CS_GLOBALCLASS;
    if (!RegisterClassW(&wc)) throw EOutOfResources("Cannot register the window class of " + ClassName());
  }
  CreateWindowHandle(params);
  if (!FHandle) throw EOutOfResources("Error creating window of " + (Name().empty() ? ClassName() : Name()));
  FFontPending = false;
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), FALSE);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  HWND h = nullptr;
  {
    TCreationScope scope(this);
    h = CreateWindowExW(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style, Params.X,
                        Params.Y, Params.Width, Params.Height, Params.WndParent, nullptr, Params.WindowClass.hInstance,
                        Params.Param);
  }
  if (h && !FHandle && IsWindow(h)) AttachWindow(h);
}

void TWinControl::CreateHandle() {
  if (!FHandle) CreateWnd();
  // Walks a copy, since creating a child's window can run code that changes FControls.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c); w && ContainsControl(w)) w->HandleNeeded();
}

void TWinControl::DestroyHandle() {
  // Children go first, so that each saves its text in DestroyWnd before the parent's window takes
  // theirs down with it.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c); w && ContainsControl(w)) w->DestroyHandle();
  if (FHandle) DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // The window may hold newer text than the field, such as what was typed into an edit;
  // CreateParams uses the saved text for the next window.
  FText = GetText();
  DestroyWindowHandle();
}

String TWinControl::GetText() const {
  if (!FHandle) return inherited::GetText();
  const int length = GetWindowTextLengthW(FHandle);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  // Cut to the number of characters really copied, as the length reported beforehand can be
  // larger. The buffer has one more place for the terminating zero.
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(FHandle, text.data(), length + 1), 0)));
  return platform::WideToUtf8(text);
}

void TWinControl::DestroyWindowHandle() {
  HWND h = FHandle;
  if (!h) return;
  DestroyWindow(h);
  // Route normally detaches at WM_NCDESTROY, inside DestroyWindow; this acts only when that did
  // not happen.
  if (FHandle == h) DetachWindow();
}

// Rebuilds the window so that changed creation parameters take effect. Visibility, focus and place
// in the Z order are read first, because they vanish with the old window.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  const bool wasShowing = Showing();
  // The focus may be in a window of the control's own, such as a tree's label edit.
  const HWND focus = GetFocus();
  const bool hadFocus = focus && (focus == FHandle || IsChild(FHandle, focus));
  HWND above = GetWindow(FHandle, GW_HWNDPREV);
  DestroyHandle();
  // A control that was not showing stays without a window until the next HandleNeeded.
  if (!wasShowing) return;
  HandleNeeded();
  // Puts the window back below its former upper neighbour; without one it was at the top.
  SetWindowPos(FHandle, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (hadFocus) ::SetFocus(FHandle);
}

void TWinControl::UpdateShowing() {
  if (!Visible()) return;
  HandleNeeded();
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c); w && ContainsControl(w)) w->UpdateShowing();
}

void TWinControl::AttachWindow(HWND hwnd) {
  FHandle = hwnd;
  // The property must be set before the procedure is switched, since ObjectWndProc finds the
  // object through it.
  SetPropW(hwnd, kControlProp, this);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectWndProc));
}

void TWinControl::DetachWindow() {
  if (FHandle) RemovePropW(FHandle, kControlProp);
  FHandle = nullptr;
}

TWinControl* TWinControl::FindControl(HWND hwnd) {
  if (!hwnd) return nullptr;
  return static_cast<TWinControl*>(GetPropW(hwnd, kControlProp));
}

// Window procedure of the classes registered in CreateWnd. It takes the control named by
// TCreationScope, attaches it, which sends later messages to ObjectWndProc, and routes the present
// message too so that the control misses nothing.
LRESULT TWinControl::InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = gCreationControl;
  if (!control) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Cleared at once, so a window created while this message is handled does not attach itself to
  // the same control.
  gCreationControl = nullptr;
  control->AttachWindow(hwnd);
  return Route(control, hwnd, msg, wParam, lParam);
}

LRESULT TWinControl::ObjectWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = FindControl(hwnd);
  if (!control) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return Route(control, hwnd, msg, wParam, lParam);
}

LRESULT TWinControl::Route(TWinControl* Control, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The control may be freed by what the message causes; it is read once more below.
  const THandlerScope scope(Control);
  TMessage m{msg, wParam, lParam, 0};
  Control->MainWndProc(m);
  if (msg == WM_NCDESTROY && Control->FHandle == hwnd) Control->DetachWindow();
  return m.Result;
}

void TWinControl::MainWndProc(TMessage& Message) {
  // A C++ exception must not travel through the system code that called the window procedure.
  try {
    WndProc(Message);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TWinControl::WndProc(TMessage& Message) { inherited::WndProc(Message); }

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle || IsLibraryMessage(Message.Msg)) return;
  Message.Result = CallWindowProcW(FDefWndProc ? FDefWndProc : &DefWindowProcW, FHandle, Message.Msg, Message.WParam,
                                   Message.LParam);
}

// ---- children ---------------------------------------------------------------------------

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("Control index out of bounds (" + std::to_string(Index) + ") in " + Name());
  return FControls[static_cast<std::size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  return std::find(FControls.begin(), FControls.end(), Control) != FControls.end();
}

// Null and children already present are ignored. A former parent is not touched, so the control
// must have been removed from it beforehand.
void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || ContainsControl(AControl)) return;
  AControl->FParent = this;
  FControls.push_back(AControl);
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (win) {
    FTabList.push_back(win);
    // A tab order read before the control had a parent was only remembered; now there is a list to
    // apply it to.
    if (win->ComponentState().Contains(csLoading) && win->FTabOrder >= 0) win->SetTabOrder(win->FTabOrder);
  }
  AControl->Perform(CM_PARENTCOLORCHANGED);
  AControl->Perform(CM_PARENTFONTCHANGED);
  if (AControl->Align() != alNone) Realign();
  // Under a live parent window the child gets its window at once.
  if (win && FHandle) win->HandleNeeded();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  // Must come while the parent links are intact, as RemoveFocus follows them upwards.
  if (TCustomForm* form = GetParentForm(this)) form->RemoveFocus(AControl);
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (win) {
    // Saves the live position while the control is still in the list; afterwards TabOrder falls
    // back on this field.
    win->FTabOrder = win->TabOrder();
    if (win->FHandle) win->DestroyHandle();
  }
  // Searched again, because the calls above can run code that changes FControls.
  FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
  // Compared as TControl pointers, so the entry goes even when the cast above gave null.
  FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(),
                                [AControl](TWinControl* w) { return static_cast<TControl*>(w) == AControl; }),
                 FTabList.end());
  AControl->FParent = nullptr;
  if (AControl->Align() != alNone) Realign();
}

void TWinControl::SetControlIndex(TControl* AControl, int Index) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) {
    auto label = [](const TComponent* c) {
      return !c ? String("(none)") : c->Name().empty() ? c->ClassName() : c->Name();
    };
    throw EListError(label(AControl) + " is not a child control of " + label(this));
  }
  FControls.erase(it);
  const int at = std::clamp(Index, 0, static_cast<int>(FControls.size()));
  FControls.insert(FControls.begin() + at, AControl);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  if (!Root) return;
  if (Root == this) inherited::GetChildren(Proc, Root);
  // Children with another owner are left out, as they do not belong to Root.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (c->Owner() == Root) Proc(c);
}

void TWinControl::NotifyChildren(UINT Msg) {
  for (TControl* c : std::vector<TControl*>(FControls))
    if (ContainsControl(c)) c->Perform(Msg);
}

// ---- tab order and focus ----------------------------------------------------------------

std::vector<TWinControl*>* TWinControl::TabListOfParent() const { return FParent ? &FParent->FTabList : nullptr; }

// The place in the parent's list decides; FTabOrder answers only for a control that is in no list.
int TWinControl::TabOrder() const {
  if (auto* list = TabListOfParent()) {
    auto it = std::find(list->begin(), list->end(), this);
    if (it != list->end()) return static_cast<int>(it - list->begin());
  }
  return FTabOrder;
}

void TWinControl::SetTabOrder(int Value) {
  FTabOrder = Value;
  // A streamed tab order takes effect only among controls read together with their
  // parent (see Loaded); a control read on its own keeps its place.
  if (ComponentState().Contains(csReading)) return;
  auto* list = TabListOfParent();
  if (!list) return;
  auto it = std::find(list->begin(), list->end(), this);
  if (it == list->end()) return;
  list->erase(it);
  const auto count = static_cast<int>(list->size());
  // The count is taken without this control. Among four controls it is 3, so -1 and 7 both mean
  // place 3, the end.
  const int at = Value < 0 || Value > count ? count : Value;
  list->insert(list->begin() + at, this);
}

void TWinControl::FixupTabList() {
  // Children read together with this control take the places their streamed tab
  // orders name; the others fill the remaining places in their present order.
  const auto count = static_cast<int>(FTabList.size());
  std::vector<TWinControl*> placed(FTabList.size(), nullptr);
  std::vector<TWinControl*> rest;
  for (TWinControl* w : FTabList) {
    const int at = w->FTabOrder;
    if (w->ComponentState().Contains(csLoading) && at >= 0 && at < count && !placed[at]) placed[at] = w;
    else rest.push_back(w);
  }
  auto next = rest.begin();
  for (TWinControl*& slot : placed)
    if (!slot) slot = *next++;
  FTabList = std::move(placed);
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (FHandle) {
    LONG style = GetWindowLongW(FHandle, GWL_STYLE);
    // Changes the style bit in place, so the window need not be rebuilt.
    style = Value ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP));
    SetWindowLongW(FHandle, GWL_STYLE, style);
  }
}

// Each control is followed by its own children, so tabbing goes into a panel before it moves to
// the panel's next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  const int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), CurControl);
  // An unknown or null control starts just outside the list, so the first candidate is the first
  // control going forward and the last going back.
  const int pos = it != list.end() ? static_cast<int>(it - list.begin()) : (GoForward ? -1 : n);
  for (int k = 1; k <= n; ++k) {
    // Wraps in both directions. With n = 4, going forward from 3 gives 0; going back from 0 gives
    // -1, whose remainder is negative in C++, so n is added to reach 3.
    const int i = (((GoForward ? pos + k : pos - k) % n) + n) % n;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    if (c == CurControl) continue;
    if (CheckTabStop && !c->TabStop()) continue;
    if (CheckParent && c->Parent() != this) continue;
    if (c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, false)) next->SetFocus();
}

// Asks the real window, so a control inside a hidden parent does not count as showing, whatever
// its Visible says.
bool TWinControl::Showing() const { return FHandle && IsWindowVisible(FHandle); }

bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(const_cast<TWinControl*>(this));
  if (!form) return false;
  // The walk stops below the form, whose own state is not tested, so a control can be made active
  // on a form not yet shown.
  for (const TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  // The form does the work, so that its record of the active control stays in step; a control
  // without a form focuses its window directly.
  if (TCustomForm* form = GetParentForm(this)) {
    form->FocusControl(this);
    return;
  }
  ::SetFocus(Handle());
}

bool TWinControl::TabKeyHandled(WORD Key) {
  if (Key != VK_TAB) return false;
  // A control that needs the Tab key itself, such as a multi-line editor, says so here and
  // receives it as an ordinary key.
  const LRESULT code = Perform(WM_GETDLGCODE);
  if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // The form is not in its own tab list, so its search starts from null; Shift turns the direction
  // round.
  form->SelectNext(form == this ? nullptr : this, !KeyboardShiftState().Contains(ssShift), true);
  return true;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) { OnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(wchar_t& Key) { OnKeyPress(this, Key); }
void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

void TWinControl::UpdateUIState(WORD Key) {
  switch (Key) {
    case VK_TAB:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (HandleAllocated()) SendMessageW(FHandle, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      break;
    default: break;
  }
}

void TWinControl::WMKeyDown(TMessage& Message) {
  auto key = static_cast<WORD>(Message.WParam);
  if (Message.Msg == WM_KEYDOWN) UpdateUIState(key);
  if (Message.Msg == WM_KEYDOWN && TabKeyHandled(key)) return;
  const TShiftState shift = KeyboardShiftState();
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    form->KeyDown(key, shift);
    if (key == 0 || Freeing()) return;
  }
  KeyDown(key, shift);
  if (key == 0 || Freeing()) return;
  Message.WParam = key;
  Inherited(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
  auto key = static_cast<WORD>(Message.WParam);
  const TShiftState shift = KeyboardShiftState();
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    form->KeyUp(key, shift);
    if (key == 0 || Freeing()) return;
  }
  KeyUp(key, shift);
  if (key == 0 || Freeing()) return;
  Message.WParam = key;
  Inherited(Message);
}

void TWinControl::WMChar(TMessage& Message) {
  auto ch = static_cast<wchar_t>(Message.WParam);
  if (ch == L'\t' && !(Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) return;
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview()) {
    form->KeyPress(ch);
    if (ch == 0 || Freeing()) return;
  }
  KeyPress(ch);
  if (ch == 0 || Freeing()) return;
  Message.WParam = static_cast<WPARAM>(ch);
  Inherited(Message);
}

void TWinControl::WMSetFocus(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  // Focus gained by mouse, Tab or code passes here, and the form then sends CM_EXIT to the old
  // control and CM_ENTER to the new one.
  if (form && form != this) form->SetFocusedControl(this);
  Inherited(Message);
}

// OnExit is not raised here, since the focus may only be going to another program. It comes from
// SetFocusedControl when another control of the form takes over.
void TWinControl::WMKillFocus(TMessage& Message) { Inherited(Message); }

void TWinControl::CMEnter(TMessage& /*Message*/) { DoEnter(); }
void TWinControl::CMExit(TMessage& /*Message*/) { DoExit(); }

// ---- reflection -------------------------------------------------------------------------

void TWinControl::WMCommand(TMessage& Message) {
  TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam));
  if (child && child != this) {
    Message.Result = child->Perform(CN_COMMAND, Message.WParam, Message.LParam);
    return;
  }
  Inherited(Message);
}

// A child's colours are its own (its Color and Font): the child answers, reflected; a
// child that does not leaves the default to the window system.
void TWinControl::WMCtlColor(TMessage& Message) {
  TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam));
  if (child && child != this) {
    Message.Result = child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    if (Message.Result) return;
  }
  Inherited(Message);
}

void TWinControl::WMNotify(TMessage& Message) {
  const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
  TWinControl* child = header ? FindControl(header->hwndFrom) : nullptr;
  if (child && child != this) {
    // The child's result is returned to the sender, because some notifications act on the answer.
    Message.Result = child->Perform(CN_NOTIFY, Message.WParam, Message.LParam);
    return;
  }
  Inherited(Message);
}

// ---- geometry and alignment ---------------------------------------------------------------

RECT TWinControl::ClientRect() const {
  if (FHandle) {
    RECT r;
    if (GetClientRect(FHandle, &r)) return r;
  }
  return TControl::ClientRect();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ClampBounds(ALeft, ATop, AWidth, AHeight);
  // Stops here when nothing changes, which also ends the back and forth between aligning and
  // resizing.
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  const bool resized = AWidth != Width() || AHeight != Height();
  // The fields are written before SetWindowPos, which sends WM_WINDOWPOSCHANGED at once;
  // WMWindowPosChanged then sees no new size and does not align a second time.
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FHandle) SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  RequestAlign();
  // A mere move leaves the children alone, as their bounds are relative to this control.
  if (resized) Realign();
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
  Inherited(Message);
  if (!FHandle) return;
  RECT r;
  if (!GetWindowRect(FHandle, &r)) return;
  HWND parent = GetParent(FHandle);
  // GetParent returns the owner for a top-level window, so WS_CHILD is checked too.
  if (parent && (GetWindowLongW(FHandle, GWL_STYLE) & static_cast<LONG>(WS_CHILD))) {
    POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // GetWindowRect reports screen coordinates, while child bounds count from the parent's client
    // area. With that area starting at 100,50, a child at 110,70 on screen is at 10,20.
    MapWindowPoints(nullptr, parent, pts, 2);
    r = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
  }
  // Worked out before the object takes over the window's size, or the difference would be lost.
  const bool resized = r.right - r.left != Width() || r.bottom - r.top != Height();
  UpdateBoundsFromWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (resized) Realign();
}

void TWinControl::EnableAlign() {
  // Only the last of nested calls aligns; a surplus call changes nothing.
  if (FAlignLevel > 0 && --FAlignLevel == 0) Realign();
}

void TWinControl::Realign() {
  // FAligning blocks re-entry, as setting the bounds of a child can ask for alignment again.
  if (FAlignLevel > 0 || FAligning) return;
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  platform::ScopedValue aligning(FAligning, true);
  RECT r = ClientRect();
  AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl* /*AControl*/, RECT& Rect) {
  static constexpr TAlign kOrder[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign align : kOrder) {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
      if (c->Align() == align && c->Visible()) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      const int w = std::max(0, static_cast<int>(Rect.right - Rect.left));
      const int h = std::max(0, static_cast<int>(Rect.bottom - Rect.top));
      switch (align) {
        case alTop:
          c->SetBounds(Rect.left, Rect.top, w, c->Height());
          Rect.top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.left, Rect.bottom - c->Height(), w, c->Height());
          Rect.bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.left, Rect.top, c->Width(), h);
          Rect.left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.right - c->Width(), Rect.top, c->Width(), h);
          Rect.right -= c->Width();
          break;
        default: c->SetBounds(Rect.left, Rect.top, w, h); break;
      }
    }
  }
}

void TWinControl::Loaded() {
  ApplyPendingFont();
  // Runs before the inherited call because it relies on csLoading in the children. Realign does
  // nothing while that state is set here, so it comes last.
  FixupTabList();
  inherited::Loaded();
  Realign();
}

// A reading that fails never reaches Loaded: the window takes the font read so far.
void TWinControl::ReadState(TReader* Reader) {
  try {
    inherited::ReadState(Reader);
  } catch (...) {
    ApplyPendingFont();
    throw;
  }
}

void TWinControl::ApplyPendingFont() {
  if (!FFontPending) return;
  FFontPending = false;
  if (FHandle) SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
}

// ---- appearance -----------------------------------------------------------------------------

void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::PaintBackground(HDC DC) {
  RECT r;
  GetClientRect(FHandle, &r);
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(DC, &r, brush);
  DeleteObject(brush);
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  // A subclassed system control erases its own background; the others are filled here, and the
  // result 1 tells Windows that it is done.
  if (FDefWndProc == &DefWindowProcW) {
    PaintBackground(reinterpret_cast<HDC>(Message.WParam));
    Message.Result = 1;
    return;
  }
  Inherited(Message);
}

// ReadState sets a font one property at a time: its height, then its name, and so on.
// Each step handed to the window would have the window system resolve a font that is
// never drawn with (a face looked up, measured and hinted), so while the control is
// being read the window gets only the finished font, at Loaded.
void TWinControl::CMFontChanged(TMessage& /*Message*/) {
  if (FHandle && ComponentState().Contains(csLoading)) FFontPending = true;
  else if (FHandle) SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
  Invalidate();
  NotifyChildren(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& /*Message*/) {
  Invalidate();
  NotifyChildren(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMEnabledChanged(TMessage& /*Message*/) {
  if (FHandle) EnableWindow(FHandle, Enabled() ? TRUE : FALSE);
}

void TWinControl::CMVisibleChanged(TMessage& /*Message*/) {
  if (FHandle) {
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(FHandle, Visible() ? SW_SHOWNA : SW_HIDE);
    if (Visible()) UpdateShowing();
  } else if (Visible() && FParent && FParent->HandleAllocated()) {
    // A hidden control can be without a window under a live parent, for instance after
    // RecreateWnd, and gets one when it becomes visible.
    HandleNeeded();
  }
}

void TWinControl::CMTextChanged(TMessage& /*Message*/) {
  // Without a window nothing is lost, as CreateParams takes the text from FText later.
  if (FHandle) SetWindowTextW(FHandle, platform::Utf8ToWide(FText).c_str());
}
