#pragma once
// TWinControl: a control with a window of its own, created on demand from CreateParams
// and destroyed and re-created (RecreateWnd) whenever a setting needs a new window.
//
// Each control class registers a window class of its own, named after the class.  A
// control over a system control superclasses it (CreateSubClass): the system class's
// window procedure becomes DefWndProc, where DefaultHandler sends every message that no
// handler of the class chain took.  From the window's first message on (WM_NCCREATE is
// not the first: the creation-time messages count too) Handle is the window, and every
// message goes MainWndProc -> WndProc -> Dispatch -> handlers -> DefaultHandler.
//
// A descendant over a system control typically overrides:
//   CreateParams   inherited, then CreateSubClass(Params, WC_...), style bits
//   CreateWnd      inherited (the window exists afterwards), then per-window set-up
//                  such as SetWindowTheme or attaching a model
//   DestroyWnd     save what lives only in the window, then inherited
// and adds message handlers with c.Message<&T::Handler>(MSG) that end in
// Inherited(Message) to reach the system control.  WM_COMMAND and WM_NOTIFY that come
// from a child's window are reflected to the child as CN_COMMAND / CN_NOTIFY.

#include <string>
#include <vector>

#include "classlib/controls/Control.h"
#include "platform/WinUser.h"

struct TCreateParams {
  std::wstring Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  LPVOID Param = nullptr;
  // lpfnWndProc here is the default procedure (DefWndProc); the registered class gets
  // the library's procedure instead.  lpszClassName is ignored: WinClassName counts.
  WNDCLASSW WindowClass;
  std::wstring WinClassName;
};

class TWinControl : public TControl {
  SX_DECLARE_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // The window, created (with the parents' windows) if there is none yet.  Raises
  // EOutOfResources when the window system refuses the window.
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  // Destroys the window at once if there is one; when the control was showing, makes
  // a new one in the same place and stacking order and gives it the focus back if the
  // old one had it.  Otherwise the next window is made when next needed.
  void RecreateWnd();

  // Child controls in insertion order.
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const;  // EListError when out of range
  bool ContainsControl(const TControl* Control) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // Moves AControl, one of the child controls, to Index in the control list (clamped to
  // it).  The tab order and the stacking of the windows stay as they are.
  void SetControlIndex(TControl* AControl, int Index);

  // Position in the parent's tab list; a value outside it puts the control last.
  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  // The windowed children in tab order, each followed by its own children.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  // Orders the tab list by the tab orders its children were read with.
  void FixupTabList();
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
  // Focuses the next (or previous) focusable control after CurControl, wrapping around.
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // The control and all its parents visible, with windows that are shown.
  bool Showing() const;
  virtual bool CanFocus() const;
  bool Focused() const;
  // Through the parent form: focuses now when the form is active, else records it as
  // the form's ActiveControl.  EInvalidOperation when the control cannot take focus.
  virtual void SetFocus();

  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  void Realign();

  RECT ClientRect() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Invalidate() override;
  void WndProc(TMessage& Message) override;
  // Messages no handler took go to the window's default procedure.
  void DefaultHandler(TMessage& Message) override;
  // WndProc with every escaping exception handed to Application->HandleException:
  // nothing unwinds into the window system.
  void MainWndProc(TMessage& Message);
  WNDPROC DefWndProc() const { return FDefWndProc; }

  // What the stream holds as this control's children: when it is the component being
  // written (Root), first the components it owns that have no parent; then, in control
  // order, the child controls that Root owns, each followed by its own in turn.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  // The control whose window hwnd is (null for other windows).
  static TWinControl* FindControl(HWND hwnd);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  virtual void CreateParams(TCreateParams& Params);
  // Makes the control's window class a copy of the system class ControlClassName.
  void CreateSubClass(TCreateParams& Params, LPCWSTR ControlClassName);
  // Registers the window class if needed, creates the window, sends WM_SETFONT.
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  // The window goes, its text kept for the next one; descendants save what else lives
  // only in the window first.
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  // CreateWnd, then the windows of the windowed children.
  virtual void CreateHandle();
  // The children's windows first, then DestroyWnd.
  virtual void DestroyHandle();
  // Places the aligned children inside Rect (the client area): top, bottom, left,
  // right, then client.
  virtual void AlignControls(TControl* AControl, RECT& Rect);
  String GetText() const override;
  // Makes sure the windows of this control's shown children exist.
  void UpdateShowing();

  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(wchar_t& Key);
  virtual void DoEnter();
  virtual void DoExit();
  void Loaded() override;
  void ReadState(TReader* Reader) override;
  // Paints the client background with Color; used by the library's own classes.
  void PaintBackground(HDC DC);

  void WMCommand(TMessage& Message);
  void WMNotify(TMessage& Message);
  void WMCtlColor(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);

 private:
  friend class TControl;
  static LRESULT InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT ObjectWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT Route(TWinControl* Control, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void AttachWindow(HWND hwnd);
  void DetachWindow();
  void NotifyChildren(UINT Msg);
  // Hands the window the control's font, if a change of it is still waiting.
  void ApplyPendingFont();
  bool TabKeyHandled(WORD Key);
  // Tab and the arrow keys are the keyboard in use: the window's focus cues show from then on.
  void UpdateUIState(WORD Key);
  std::vector<TWinControl*>* TabListOfParent() const;

  HWND FHandle = nullptr;
  WNDPROC FDefWndProc = nullptr;
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  int FTabOrder = -1;
  bool FTabStop = false;
  int FAlignLevel = 0;
  bool FAligning = false;
  bool FFontPending = false;  // changed while being read; the window still has the old one
};
