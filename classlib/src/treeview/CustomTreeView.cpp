/*
 * Joins a native tree view window to the TTreeNodes that hold its data. The window gets the nodes
 * as a model pointer, and CNNotify turns its notifications into calls such as CanChange and
 * Change, which fire the program's events; a refusal travels back in Message.Result. While there
 * is no window, the selection and top node live in FSavedSelected and FSavedTop: DestroyWnd fills
 * them, CreateWnd applies and clears them. Property setters store their field, then patch the live
 * window's style or have the window made again.
 */
#include "classlib/treeview/CustomTreeView.h"

#include <algorithm>

#include "classlib/rtl/ClassBuilder.h"
#include "platform/CommCtrl.h"
#include "platform/ScopedValue.h"
#include "platform/TextConv.h"
#include "platform/UxTheme.h"

namespace {

TTreeNode* NodeOf(HTREEITEM Item) { return TTreeNodes::ToNode(Item); }
LPARAM ItemParam(const TTreeNode* Node) { return reinterpret_cast<LPARAM>(TTreeNodes::ToItem(Node)); }

}  // namespace

SX_IMPLEMENT_CLASS(TCustomTreeView) {
  c.Message<&TCustomTreeView::CNNotify>(CN_NOTIFY);
  c.Message<&TCustomTreeView::WMSysColorChange>(WM_SYSCOLORCHANGE);
  c.Message<&TCustomTreeView::WMSysColorChange>(CM_SYSCOLORCHANGE);
}

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner), FTreeNodes(std::make_unique<TTreeNodes>(this)) {
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

TCustomTreeView::~TCustomTreeView() {
  // The window holds a plain pointer to FTreeNodes, which is destroyed before the base class
  // destructor runs, so the pointer is taken back here first.
  if (HWND wnd = NodesWindow()) SendMessageW(wnd, TVM_SETMODEL, 0, 0);
}

// Null means that no window exists yet; callers then use the saved fields or do nothing.
HWND TCustomTreeView::NodesWindow() const {
  return HandleAllocated() ? const_cast<TCustomTreeView*>(this)->Handle() : nullptr;
}

// Gate for the node events. FWindowChange is above zero while CreateWnd or DestroyWnd works, so
// putting the selection back into a new window does not look like a change made by the user.
bool TCustomTreeView::NodeEventsAllowed() const {
  const TComponentState state = ComponentState();
  return FWindowChange == 0 && !state.Contains(csLoading) && !state.Contains(csReading) &&
         !state.Contains(csDestroying);
}

void TCustomTreeView::SetItems(TTreeNodes* Value) { FTreeNodes->Assign(Value); }

// Builds the style bits from the property fields for a new window. Hide-selection and read-only
// are stored in the opposite sense to their bits, so they are negated here and in their setters.
DWORD TCustomTreeView::TreeStyle() const {
  DWORD style = TVS_DISABLEDRAGDROP;
  if (FShowLines) style |= TVS_HASLINES;
  if (FShowButtons) style |= TVS_HASBUTTONS;
  if (FShowRoot) style |= TVS_LINESATROOT;
  if (!FReadOnly) style |= TVS_EDITLABELS;
  if (!FHideSelection) style |= TVS_SHOWSELALWAYS;
  style |= FToolTips ? TVS_INFOTIP : TVS_NOTOOLTIPS;
  if (FRowSelect) style |= TVS_FULLROWSELECT;
  return style;
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEWW);
  Params.Style |= TreeStyle();
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  // Without these class styles a change of size does not repaint the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTreeView::CreateWnd() {
  platform::ScopedValue change(FWindowChange, FWindowChange + 1);
  TWinControl::CreateWnd();
  HWND wnd = Handle();
  // An LPARAM carries no type, so the pointer is first cast to the interface, whose address may
  // differ from that of the object. The model goes in before the selection and top node, which
  // refer to its nodes.
  SendMessageW(wnd, TVM_SETMODEL, 0, reinterpret_cast<LPARAM>(static_cast<ITreeViewModel*>(FTreeNodes.get())));
  // The window may be made in the middle of an update of the nodes; it then starts with painting
  // off.
  if (FTreeNodes->Updating()) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(wnd, TVM_SETINDENT, static_cast<WPARAM>(FIndent), 0);
  if (IsAppThemed()) SetWindowTheme(wnd, L"explorer", nullptr);
  if (FSavedSelected) SendMessageW(wnd, TVM_SELECTITEM, TVGN_CARET | TVSI_NOTIFY_NONE, ItemParam(FSavedSelected));
  // The top node comes after the selection, so that scrolling caused by selecting does not have
  // the last word.
  if (FSavedTop) AskTopItem(wnd, FSavedTop);
  FSavedSelected = nullptr;
  FSavedTop = nullptr;
}

// Records both the node asked for and the one the control really put on top, which can differ near
// the end of the list: with 10 rows and room for 5, asking for the tenth may show the sixth.
// DestroyWnd compares the two later.
void TCustomTreeView::AskTopItem(HWND Wnd, TTreeNode* Node) {
  SendMessageW(Wnd, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, ItemParam(Node));
  FWantedTop = Node;
  FShownTop = NodeOf(reinterpret_cast<HTREEITEM>(SendMessageW(Wnd, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

// Order matters: the edit ends first, then the selection and top node are read while the window
// can still answer, then the model is detached and the window goes. When the component itself is
// being destroyed, TRUE cancels the edit instead of keeping its text.
void TCustomTreeView::DestroyWnd() {
  // A label edit still open ends as when it loses the focus: what was typed is kept, and
  // the program hears of it as of any other edit.
  if (HWND wnd = NodesWindow())
    SendMessageW(wnd, TVM_ENDEDITLABELNOW, ComponentState().Contains(csDestroying) ? TRUE : FALSE, 0);
  platform::ScopedValue change(FWindowChange, FWindowChange + 1);
  // Asked for again because ending the edit can run the program's OnEdited code, which may have
  // changed the window.
  if (HWND wnd = NodesWindow()) {
    FSavedSelected = NodeOf(reinterpret_cast<HTREEITEM>(SendMessageW(wnd, TVM_GETNEXTITEM, TVGN_CARET, 0)));
    FSavedTop = NodeOf(reinterpret_cast<HTREEITEM>(SendMessageW(wnd, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
    // If the top is still the one shown after the last request, nobody has scrolled since, so the
    // original wish is saved rather than the nearest row the old window could offer.
    if (FWantedTop && FSavedTop == FShownTop && FWantedTop->IsVisible()) FSavedTop = FWantedTop;
    FWantedTop = FShownTop = nullptr;
    SendMessageW(wnd, TVM_SETMODEL, 0, 0);
  }
  TWinControl::DestroyWnd();
}

// Drops references to Node or to nodes below it, so that no saved pointer outlives its node.
// FWantedTop and FShownTop are cleared together because they only mean something as a pair.
void TCustomTreeView::NodeDeleting(TTreeNode* Node) {
  auto gone = [Node](TTreeNode* Ref) { return Ref && (Ref == Node || Ref->HasAsParent(Node)); };
  if (gone(FSavedSelected)) FSavedSelected = nullptr;
  if (gone(FSavedTop)) FSavedTop = nullptr;
  if (gone(FWantedTop) || gone(FShownTop)) FWantedTop = FShownTop = nullptr;
}

TTreeNode* TCustomTreeView::Selected() const {
  if (HWND wnd = NodesWindow())
    return NodeOf(reinterpret_cast<HTREEITEM>(SendMessageW(wnd, TVM_GETNEXTITEM, TVGN_CARET, 0)));
  return FSavedSelected;
}

// Null clears the selection. A node of another tree is refused before anything changes, with or
// without a window.
void TCustomTreeView::SetSelected(TTreeNode* Node) {
  if (Node && Node->Owner() != FTreeNodes.get())
    throw EInvalidOperation("Cannot select a tree node of another tree in " + Name());
  if (HWND wnd = NodesWindow()) SendMessageW(wnd, TVM_SELECTITEM, TVGN_CARET, ItemParam(Node));
  else FSavedSelected = Node;
}

TTreeNode* TCustomTreeView::TopItem() const {
  if (HWND wnd = NodesWindow())
    return NodeOf(reinterpret_cast<HTREEITEM>(SendMessageW(wnd, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
  return FSavedTop ? FSavedTop : FTreeNodes->GetFirstNode();
}

void TCustomTreeView::SetTopItem(TTreeNode* Node) {
  if (HWND wnd = NodesWindow()) AskTopItem(wnd, Node);
  else FSavedTop = Node;
}

void TCustomTreeView::FullExpand() { FTreeNodes->ChangeExpansion(nullptr, true, true); }

void TCustomTreeView::FullCollapse() { FTreeNodes->ChangeExpansion(nullptr, false, true); }

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
  TVHITTESTINFO info;
  info.pt = POINT{X, Y};
  SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  // The button, the indent and the space right of the text count as the row too, so only a point
  // off the rows gives null.
  const UINT onRow = TVHT_ONITEM | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT;
  return (info.flags & onRow) ? NodeOf(info.hItem) : nullptr;
}

bool TCustomTreeView::IsEditing() {
  HWND wnd = NodesWindow();
  return wnd && SendMessageW(wnd, TVM_GETEDITCONTROL, 0, 0) != 0;
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  // Values other than bsNone become bsSingle before the comparison, so an odd value does not cause
  // a needless new window.
  Value = Value == bsNone ? bsNone : bsSingle;
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomTreeView::SetCtl3D(bool Value) {
  if (Value == FCtl3D) return;
  FCtl3D = Value;
  // CreateParams looks at FCtl3D only for a single border; without one the stored value waits for
  // the next window.
  if (FBorderStyle == bsSingle) RecreateWnd();
}

void TCustomTreeView::SetIndent(int Value) {
  if (Value == FIndent) return;
  FIndent = Value;
  if (HWND wnd = NodesWindow()) SendMessageW(wnd, TVM_SETINDENT, static_cast<WPARAM>(std::max(0, Value)), 0);
}

// Does nothing without a window: the setters have stored their field by then, and TreeStyle reads
// it when the window is made. An unchanged style skips the repaint.
void TCustomTreeView::SetStyleBit(DWORD Bit, bool On) {
  HWND wnd = NodesWindow();
  if (!wnd) return;
  const auto style = static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
  const DWORD wanted = On ? (style | Bit) : (style & ~Bit);
  if (wanted == style) return;
  SetWindowLongW(wnd, GWL_STYLE, static_cast<LONG>(wanted));
  InvalidateRect(wnd, nullptr, TRUE);
}

void TCustomTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  SetStyleBit(TVS_SHOWSELALWAYS, !Value);
}

void TCustomTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  SetStyleBit(TVS_EDITLABELS, !Value);
}

void TCustomTreeView::SetShowButtons(bool Value) {
  FShowButtons = Value;
  SetStyleBit(TVS_HASBUTTONS, Value);
}

void TCustomTreeView::SetShowLines(bool Value) {
  FShowLines = Value;
  SetStyleBit(TVS_HASLINES, Value);
}

void TCustomTreeView::SetShowRoot(bool Value) {
  FShowRoot = Value;
  SetStyleBit(TVS_LINESATROOT, Value);
}

void TCustomTreeView::SetToolTips(bool Value) {
  if (Value == FToolTips) return;
  FToolTips = Value;
  // The control makes its tooltip window when its own window is made.
  RecreateWnd();
}

void TCustomTreeView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  SetStyleBit(TVS_FULLROWSELECT, Value);
}

// The answer stays true when events are held back, so the control's own work during loading or
// window changes is not blocked. CanExpand and CanCollapse follow the same rule.
bool TCustomTreeView::CanChange(TTreeNode* Node) {
  bool allow = true;
  if (NodeEventsAllowed()) OnChanging(this, Node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
  if (NodeEventsAllowed()) OnChange(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool allow = true;
  if (NodeEventsAllowed()) OnExpanding(this, Node, allow);
  return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
  if (NodeEventsAllowed()) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool allow = true;
  if (NodeEventsAllowed()) OnCollapsing(this, Node, allow);
  return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
  if (NodeEventsAllowed()) OnCollapsed(this, Node);
}

bool TCustomTreeView::CanEdit(TTreeNode* Node) {
  // Unlike the other questions, this one is answered with no while events are held back.
  if (FReadOnly || !NodeEventsAllowed()) return false;
  bool allow = true;
  OnEditing(this, Node, allow);
  return allow;
}

// S is passed by reference, so a handler can replace the typed text before TVNEndLabelEdit stores
// it.
void TCustomTreeView::Edit(TTreeNode* Node, String& S) { OnEdited(this, Node, S); }

void TCustomTreeView::Added(TTreeNode* Node) {
  if (NodeEventsAllowed()) OnAddition(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
  if (NodeEventsAllowed()) OnDeletion(this, Node);
}

void TCustomTreeView::DblClick() { OnDblClick(this); }

// Codes handled here do not reach Inherited; the rest do.
void TCustomTreeView::CNNotify(TMessage& Message) {
  switch (reinterpret_cast<NMHDR*>(Message.LParam)->code) {
    case NM_CLICK: return Click();
    case NM_DBLCLK: return DblClick();
    case TVN_SELCHANGINGW: return TVNSelChanging(Message);
    case TVN_SELCHANGEDW: return TVNSelChanged(Message);
    case TVN_ITEMEXPANDINGW: return TVNItemExpanding(Message);
    case TVN_ITEMEXPANDEDW: return TVNItemExpanded(Message);
    case TVN_BEGINLABELEDITW: return TVNBeginLabelEdit(Message);
    case TVN_ENDLABELEDITW: return TVNEndLabelEdit(Message);
    case TVN_GETINFOTIPW: return TVNGetInfoTip(Message);
    default: return Inherited(Message);
  }
}

void TCustomTreeView::TVNSelChanging(TMessage& Message) {
  const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(Message.LParam);
  // The control reads TRUE as a refusal, hence the inversion here and in the expanding and
  // begin-edit handlers.
  Message.Result = CanChange(NodeOf(nm->itemNew)) ? FALSE : TRUE;
}

void TCustomTreeView::TVNSelChanged(TMessage& Message) {
  Change(NodeOf(reinterpret_cast<const NMTREEVIEWW*>(Message.LParam)->itemNew));
}

void TCustomTreeView::TVNItemExpanding(TMessage& Message) {
  const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(Message.LParam);
  TTreeNode* node = NodeOf(nm->itemNew);
  const bool allow = nm->action == TVE_EXPAND ? CanExpand(node) : CanCollapse(node);
  Message.Result = allow ? FALSE : TRUE;
}

void TCustomTreeView::TVNItemExpanded(TMessage& Message) {
  const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(Message.LParam);
  if (nm->action == TVE_EXPAND) Expand(NodeOf(nm->itemNew));
  else Collapse(NodeOf(nm->itemNew));
}

void TCustomTreeView::TVNBeginLabelEdit(TMessage& Message) {
  Message.Result = CanEdit(NodeOf(reinterpret_cast<const NMTVDISPINFOW*>(Message.LParam)->item)) ? FALSE : TRUE;
}

void TCustomTreeView::TVNEndLabelEdit(TMessage& Message) {
  const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(Message.LParam);
  TTreeNode* node = NodeOf(info->item);
  Message.Result = FALSE;
  // The text is null when the edit was cancelled; the result then stays FALSE and the node keeps
  // its old text.
  if (!info->text || !node) return;
  String text = platform::WideToUtf8(info->text);
  Edit(node, text);
  node->SetText(text);
  Message.Result = TRUE;
}

void TCustomTreeView::TVNGetInfoTip(TMessage& Message) {
  auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(Message.LParam);
  TTreeNode* node = NodeOf(tip->hItem);
  // Returning early leaves the control's own tip text as it is.
  if (!node || !OnGetInfoTip || !tip->pszText || tip->cchTextMax <= 0) return;
  String text = platform::WideToUtf8(tip->pszText);
  OnGetInfoTip(this, node, text);
  const std::wstring wide = platform::Utf8ToWide(text);
  // cchTextMax counts the closing null, so a buffer of 80 takes at most 79 characters and longer
  // tips are cut.
  const std::size_t n = std::min(wide.size(), static_cast<std::size_t>(tip->cchTextMax - 1));
  std::copy_n(wide.data(), n, tip->pszText);
  tip->pszText[n] = L'\0';
}

void TCustomTreeView::WMSysColorChange(TMessage& Message) {
  Inherited(Message);
  RecreateWnd();
}
