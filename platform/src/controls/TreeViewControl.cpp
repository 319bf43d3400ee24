// The tree control's window procedure, its messages, and the operations the rest of it
// builds on.  Its input (keys, buttons, scrolling, hover, info tips) is in
// TreeViewInput.cpp, its label editing in TreeViewLabelEdit.cpp.
//
// In this file, in order:
//   Window messages              creation, size, redraw, paint, font, look, style
//   Tree messages                the TVM_* handlers
//   Model and view               the model, its changes, layout and scroll bars
//   Operations                   expand, select, ensure visible, scroll, next item, hit test
//   Notifications and painting

#include "controls/TreeViewControl.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <cwctype>
#include <vector>

#include "platform/ScopedValue.h"
#include "platform/TextConv.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "controls/ControlWindow.h"
#include "gdi/DeviceContext.h"
#include "base/RectMath.h"
#include "base/TextBuffer.h"
#include "controls/SystemClasses.h"
#include "gdi/Theme.h"
#include "controls/TreeViewPainter.h"

namespace platform {

namespace {

// The lower end of the range OnSetIndent accepts; a smaller or negative request is raised to it.
constexpr int kMinIndent = 12;

HTREEITEM ToItem(LPARAM lParam) { return reinterpret_cast<HTREEITEM>(lParam); }

// Compares without regard to case, one character at a time. The lengths are compared first, so
// wanted[i] stays in range in the loop.
bool SameTheme(std::wstring_view name, std::wstring_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(name[i])) != std::towlower(static_cast<wint_t>(wanted[i]))) return false;
  }
  return true;
}

}  // namespace

void RegisterTreeViewClass() {
  WNDCLASSW wc;
  // Without CS_DBLCLKS the second press of a double click would come as another WM_LBUTTONDOWN,
  // and OnLButtonDblClk would not run.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &ControlWindowProc<TreeViewControl>;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_TREEVIEWW;
  RegisterClassW(&wc);
}

// The measuring callback looks up measure_ when it is called, so it follows whatever font
// UpdateMetrics selected last. The client size is still zero here; OnCreate supplies it.
TreeViewControl::TreeViewControl(HWND hwnd, const CREATESTRUCTW& create)
    : ControlWindow(hwnd), measure_(DeviceContext::Measuring()), font_(GetStockObject(DEFAULT_GUI_FONT)) {
  layout_.SetMeasure([this](std::string_view text) { return measure_->MeasureUtf8(text).cx; });
  layout_.SetLinesAtRoot((static_cast<DWORD>(create.style) & TVS_LINESATROOT) != 0);
  UpdateMetrics();
}

// Defined here because the header only forward-declares DeviceContext, and destroying the
// unique_ptr needs the complete type.
TreeViewControl::~TreeViewControl() = default;

// Read from the window on each call, so a style change is seen without a cached copy to keep in
// step.
DWORD TreeViewControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

// Both conditions are needed: themes on for the application, and this window's own theme set to
// "explorer" in upper or lower case.
bool TreeViewControl::Explorer() const {
  return Theme::AppThemed() && SameTheme(Theme::WindowTheme(hwnd_), L"explorer");
}

LRESULT TreeViewControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: return OnDestroy();
    case WM_SIZE: return OnSize(lParam);
    case WM_SETREDRAW: return OnSetRedraw(wParam);
    case WM_ERASEBKGND: return 1;  // the paint covers the whole client area
    case WM_PAINT: return OnPaint();
    case WM_PRINTCLIENT: return OnPrintClient(wParam);
    case WM_SETFONT: return OnSetFont(wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: return OnFocus(true);
    case WM_KILLFOCUS: return OnFocus(false);
    case WM_ENABLE:
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE: return OnLookChanged();
    case WM_STYLECHANGED: return OnStyleChanged();
    case WM_VSCROLL: return OnScroll(SB_VERT, wParam);
    case WM_HSCROLL: return OnScroll(SB_HORZ, wParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(wParam);
    case WM_MOUSEHWHEEL: return OnMouseHWheel(GET_WHEEL_DELTA_WPARAM(wParam));
    case WM_KEYDOWN: return OnKeyDown(wParam);
    case WM_CHAR: return OnChar(wParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(lParam);
    case WM_LBUTTONUP: return OnLButtonUp();
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(lParam);
    case WM_RBUTTONDOWN: return OnRButtonDown();
    case WM_RBUTTONUP: return OnRButtonUp();
    case WM_MOUSEMOVE: return OnMouseMove(lParam);
    case WM_MOUSELEAVE: return OnMouseLeave();
    case WM_TIMER: return OnTimer(wParam);
    case WM_COMMAND:
      // Matching the sender's handle against edit_ keeps an EN_CHANGE from another child window
      // from resizing the label edit.
      if (HIWORD(wParam) == EN_CHANGE && edit_ && reinterpret_cast<HWND>(lParam) == edit_) FitEdit();
      return 0;

    case TVM_SETMODEL: return OnSetModel(lParam);
    case TVM_MODELCHANGED: return OnModelChanged(wParam, lParam);
    case TVM_GETMODEL: return reinterpret_cast<LRESULT>(model_);
    case TVM_GETROWCOUNT: return model_ ? layout_.TotalRows() : 0;
    case TVM_GETROWITEM: return reinterpret_cast<LRESULT>(model_ ? layout_.ItemAt(static_cast<int>(wParam)) : nullptr);
    // No model, no item and an item under a collapsed ancestor give the same answer, -1, because 0
    // is a real row.
    case TVM_GETITEMROW: return model_ && lParam ? layout_.RowOf(ToItem(lParam)) : -1;
    case TVM_GETITEMW: return GetItem(reinterpret_cast<TVITEMW*>(lParam));
    case TVM_EXPAND: return OnExpand(wParam, lParam);
    case TVM_GETITEMRECT: return OnGetItemRect(wParam, lParam);
    case TVM_GETCOUNT: return model_ ? model_->GetItemCount() : 0;
    case TVM_GETINDENT: return layout_.Indent();
    case TVM_SETINDENT: return OnSetIndent(wParam);
    case TVM_GETNEXTITEM: return OnGetNextItem(wParam, lParam);
    case TVM_SELECTITEM: return OnSelectItem(wParam, lParam);
    case TVM_ENSUREVISIBLE: return OnEnsureVisible(lParam);
    case TVM_HITTEST: return OnHitTest(lParam);
    case TVM_GETVISIBLECOUNT: return layout_.FullRowsExact();
    case TVM_EDITLABELW: return OnEditLabel(lParam);
    case TVM_ENDEDITLABELNOW: return OnEndEditLabelNow(wParam);
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(edit_);
    case TVM_SETITEMHEIGHT: return OnSetItemHeight(wParam);
    case TVM_GETITEMHEIGHT: return layout_.ItemHeight();
    case TVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(Tooltip());
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

// ---- Window messages ----------------------------------------------------------------

LRESULT TreeViewControl::OnCreate() {
  // The layout has no size until now. It must be set before UpdateScrollBars, which works out the
  // rows and the page size from it.
  RECT client;
  GetClientRect(hwnd_, &client);
  layout_.SetClientSize(client.right, client.bottom);
  UpdateScrollBars();
  return 0;
}

// Timers go first, so that none fires for an item or a window being taken down. Clearing tooltip_
// keeps a later OnSetFont from sending to a destroyed window.
LRESULT TreeViewControl::OnDestroy() {
  KillTimer(hwnd_, kEditTimer);
  KillTimer(hwnd_, kTipTimer);
  KillTimer(hwnd_, kTipPopTimer);
  DiscardEdit();
  if (tooltip_) DestroyWindow(tooltip_);
  tooltip_ = nullptr;
  return 0;
}

LRESULT TreeViewControl::OnSize(LPARAM lParam) {
  // Width and height come packed as two 16-bit halves of lParam.
  layout_.SetClientSize(static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam))),
                        static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lParam))));
  LayoutChanged();
  return 0;
}

// While redraw is off, Refresh and UpdateScrollBars return at once and changes only mark the
// layout stale. Turning it on makes up for them with one recomputation, scroll bar update and
// repaint.
LRESULT TreeViewControl::OnSetRedraw(WPARAM wParam) {
  redraw_ = wParam != 0;
  if (redraw_) {
    layout_.Invalidate();
    Refresh();
  }
  return 0;
}

LRESULT TreeViewControl::OnPaint() {
  PAINTSTRUCT ps;
  // OnModelChanged marks the layout stale without recomputing it, so this is where the scroll bars
  // catch up. It comes before BeginPaint because showing or hiding a bar can change the client
  // area.
  if (redraw_ && layout_.Dirty()) UpdateScrollBars();
  // BeginPaint and EndPaint run even with redraw off: they validate the update region, and without
  // them WM_PAINT would keep coming back.
  HDC dc = BeginPaint(hwnd_, &ps);
  if (dc && redraw_) Paint(dc, ps.rcPaint);
  EndPaint(hwnd_, &ps);
  return 0;
}

LRESULT TreeViewControl::OnPrintClient(WPARAM wParam) {
  RECT client;
  GetClientRect(hwnd_, &client);
  // The caller asked for a picture in its own device context, so redraw_ is not consulted and the
  // whole client area is drawn.
  Paint(reinterpret_cast<HDC>(wParam), client);
  return 0;
}

LRESULT TreeViewControl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  font_ = reinterpret_cast<HGDIOBJ>(wParam);
  // WM_SETFONT with a null handle means the default font, the same one the constructor starts
  // with.
  if (!font_) font_ = GetStockObject(DEFAULT_GUI_FONT);
  UpdateMetrics();
  if (tooltip_) SendMessageW(tooltip_, WM_SETFONT, wParam, FALSE);
  // The low word of lParam says whether to redraw now. If not, the layout is still marked stale,
  // since UpdateMetrics may have changed the row height and has dropped the measured widths.
  if (LOWORD(static_cast<ULONG_PTR>(lParam))) LayoutChanged();
  else layout_.Invalidate();
  return 0;
}

LRESULT TreeViewControl::OnLookChanged() {
  // A repaint is enough: Paint asks for the theme, the enabled state and the background colour
  // afresh, and no row moves.
  InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

// The layout keeps its own copy of the lines-at-root bit, which shifts rows by one level, so it
// has to be handed over. Paint reads the line, button and selection bits itself.
LRESULT TreeViewControl::OnStyleChanged() {
  layout_.SetLinesAtRoot((Style() & TVS_LINESATROOT) != 0);
  LayoutChanged();
  return 0;
}

// ---- Tree messages ------------------------------------------------------------------

LRESULT TreeViewControl::OnExpand(WPARAM wParam, LPARAM lParam) {
  // TVE_COLLAPSE is 1, TVE_EXPAND is 2 and TVE_TOGGLE is 3, so the mask keeps the action and drops
  // the higher flag bits.
  return Expand(ToItem(lParam), static_cast<UINT>(wParam & TVE_TOGGLE), true) ? TRUE : FALSE;
}

LRESULT TreeViewControl::OnSetIndent(WPARAM wParam) {
  // Read as the signed number a caller means: below the buttons' room it is that room.
  const auto wanted = static_cast<std::intptr_t>(wParam);
  // Clamped at pointer width, before the cast to int, so a huge value cannot wrap into range: -1
  // and 5 give 12, 40000 gives 32767.
  layout_.SetIndent(static_cast<int>(std::clamp<std::intptr_t>(wanted, kMinIndent, TreeLayout::kMaxIndent)));
  // The recorded widest row belongs to the old indent; kept, it would leave the horizontal range
  // wrong after the indent shrinks.
  layout_.ResetWidest();
  LayoutChanged();
  return 0;
}

LRESULT TreeViewControl::OnSelectItem(WPARAM wParam, LPARAM lParam) {
  const bool notify = !(wParam & TVSI_NOTIFY_NONE);
  // The no-notify flag shares wParam with the code, so it has to be stripped before the
  // comparisons below.
  const WPARAM which = wParam & ~TVSI_NOTIFY_NONE;
  if (which == TVGN_CARET) return Select(ToItem(lParam), TVC_UNKNOWN, notify) ? TRUE : FALSE;
  if (which == TVGN_FIRSTVISIBLE) {
    // Fails when an ancestor is collapsed. The view is then unchanged, so the tip stays and
    // nothing is repainted.
    if (!layout_.SetTopItem(ToItem(lParam))) return FALSE;
    HideTip();
    Refresh();
    return TRUE;
  }
  return which == TVGN_DROPHILITE ? TRUE : FALSE;
}

LRESULT TreeViewControl::OnEnsureVisible(LPARAM lParam) { return EnsureVisible(ToItem(lParam), true) ? TRUE : FALSE; }

LRESULT TreeViewControl::OnHitTest(LPARAM lParam) {
  return reinterpret_cast<LRESULT>(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
}

LRESULT TreeViewControl::OnEditLabel(LPARAM lParam) { return reinterpret_cast<LRESULT>(EditLabel(ToItem(lParam))); }

LRESULT TreeViewControl::OnEndEditLabelNow(WPARAM wParam) { return EndEdit(wParam != 0) ? TRUE : FALSE; }

// The low word is read as signed: 0xFFFF is -1 and returns to the height taken from the font, 0
// becomes 1, and 24 is kept as 24. The answer is the height in use before.
LRESULT TreeViewControl::OnSetItemHeight(WPARAM wParam) {
  const int previous = layout_.ItemHeight();
  const int wanted = static_cast<short>(LOWORD(wParam));
  customItemHeight_ = wanted < 0 ? -1 : std::max(1, wanted);
  UpdateMetrics();
  LayoutChanged();
  return previous;
}

// ---- Model and view -----------------------------------------------------------------

LRESULT TreeViewControl::OnSetModel(LPARAM lParam) {
  auto* model = reinterpret_cast<ITreeViewModel*>(lParam);
  // The edit and the tip refer to items of the old model, so they are closed before model_ is
  // replaced. The remaining handles are then cleared, as they mean nothing in the new model.
  DiscardEdit();
  HideTip();
  model_ = model;
  selected_ = hot_ = tipCandidate_ = pendingEdit_ = nullptr;
  layout_.SetModel(model);
  LayoutChanged();
  AnnounceItem(EVENT_OBJECT_REORDER, nullptr);
  return TRUE;
}

// The change is announced, then view state that depends on the item is adjusted, then the layout
// is marked stale. For TVMC_DELETING the item is still in the model at this point, so recomputing
// at once would lay it out again.
LRESULT TreeViewControl::OnModelChanged(WPARAM wParam, LPARAM lParam) {
  const auto change = static_cast<UINT>(wParam);
  HTREEITEM item = ToItem(lParam);
  // Indexed by the change code, so the order has to follow the TVMC_ values. A code past the end
  // is not announced.
  static constexpr DWORD kEvents[] = {EVENT_OBJECT_REORDER, EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY,
                                      EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_STATECHANGE};
  if (change < std::size(kEvents)) AnnounceItem(kEvents[change], change == TVMC_RESET ? nullptr : item);
  switch (change) {
    case TVMC_DELETING: ForgetItem(item); break;
    case TVMC_EXPANDED:
      // The message covers both directions, but only a collapse can hide the selection, the edit
      // or the hot item. CollapsedAround may notify the parent, whose handler may destroy the
      // tree, hence the check after it.
      if (item && model_ && !model_->IsExpanded(item)) CollapsedAround(item, true);
      if (!Alive()) return 0;
      break;
    case TVMC_RESET: layout_.ResetWidest(); break;
    case TVMC_TEXT:
      if (item) layout_.TextChanged(item);
      break;
    default: break;
  }
  // Marked stale rather than refreshed: a burst of model changes then costs one recomputation, in
  // the next paint.
  layout_.Invalidate();
  if (redraw_) InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

// Drops the references held here to the item or anything below it. The tests walk up the model, so
// this must run while the item is still in it. The selection is cleared without a notification and
// no other item is chosen.
void TreeViewControl::ForgetItem(HTREEITEM item) {
  if (!item) return;
  auto gone = [&](HTREEITEM ref) { return layout_.IsSelfOrDescendant(ref, item); };
  if (gone(editItem_)) DiscardEdit();
  if (gone(tipItem_) || gone(tipCandidate_)) HideTip();
  if (gone(tipCandidate_)) tipCandidate_ = nullptr;
  if (gone(selected_)) selected_ = nullptr;
  if (gone(hot_)) hot_ = nullptr;
  if (gone(pendingEdit_)) {
    KillTimer(hwnd_, kEditTimer);
    pendingEdit_ = nullptr;
  }
  layout_.Forget(item);
}

// For changes the layout has to be told about. Refresh alone suits callers whose layout call, a
// scroll for instance, has already marked what is stale.
void TreeViewControl::LayoutChanged() {
  layout_.Invalidate();
  if (redraw_) Refresh();
}

void TreeViewControl::Refresh() {
  if (!redraw_) return;
  layout_.Update();
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void TreeViewControl::UpdateScrollBars() {
  if (!redraw_) return;
  // The values below are read from the layout, so it has to be current first.
  layout_.Update();
  SCROLLINFO vert;
  vert.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  vert.nMin = 0;
  // The range includes its last value: 100 rows give 0..99, and with a page of 10 the furthest
  // position is 99 - 10 + 1 = 90. An empty tree gives 0 rather than -1.
  vert.nMax = std::max(0, layout_.TotalRows() - 1);
  vert.nPage = static_cast<UINT>(layout_.FullRowsExact());
  vert.nPos = layout_.TopRow();
  SetScrollInfo(hwnd_, SB_VERT, &vert, TRUE);
  SCROLLINFO horz;
  horz.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  horz.nMin = 0;
  // The same inclusive range in pixels, with the client width as the page.
  horz.nMax = std::max(0, layout_.ContentWidth() - 1);
  horz.nPage = static_cast<UINT>(layout_.ClientWidth());
  horz.nPos = layout_.HScroll();
  SetScrollInfo(hwnd_, SB_HORZ, &horz, TRUE);
}

// The font is selected first because both the text metrics and the layout's measuring callback
// read it from measure_. Widths measured with the old font are dropped at the end. Repainting is
// left to the caller.
void TreeViewControl::UpdateMetrics() {
  measure_->Select(font_);
  if (customItemHeight_ > 0) {
    layout_.SetItemHeight(customItemHeight_);
  } else {
    int height = measure_->TextMetrics().tmHeight + 3;
    // Heights are rounded up to even unless the style allows odd ones: a text height of 13 gives
    // 16, while 14 gives 17 and then 18.
    if ((height & 1) && !(Style() & TVS_NONEVENHEIGHT)) ++height;
    layout_.SetItemHeight(height);
  }
  layout_.ResetWidest();
}

// ---- Operations ---------------------------------------------------------------------

bool TreeViewControl::Expand(HTREEITEM item, UINT action, bool notify) {
  if (!model_ || !item || !model_->GetFirstChild(item)) return false;
  const bool expanded = model_->IsExpanded(item);
  // An action that is none of the three leaves wanted equal to expanded, so it ends as no change.
  bool wanted = expanded;
  if (action == TVE_TOGGLE) wanted = !expanded;
  else if (action == TVE_EXPAND) wanted = true;
  else if (action == TVE_COLLAPSE) wanted = false;
  if (wanted == expanded) return false;
  NMTREEVIEWW nm;
  nm.action = wanted ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = item;
  if (notify) {
    // A nonzero answer from the parent forbids the change. The handler may also have destroyed the
    // window, so Alive is asked before going on.
    if (Notify(TVN_ITEMEXPANDINGW, &nm.hdr) || !Alive()) return false;
  }
  HideTip();
  model_->SetExpanded(item, wanted);
  if (!Alive()) return false;
  AnnounceItem(EVENT_OBJECT_STATECHANGE, item);
  // Must come before CollapsedAround: it can select the item, and EnsureVisible would otherwise
  // look it up among rows laid out before the collapse.
  layout_.Invalidate();
  if (!wanted) CollapsedAround(item, notify);
  if (!Alive()) return false;
  Refresh();
  if (notify) {
    // Started afresh, so that nothing the parent wrote into the structure during the first
    // notification reaches the second.
    nm = NMTREEVIEWW();
    nm.action = wanted ? TVE_EXPAND : TVE_COLLAPSE;
    nm.itemNew = item;
    Notify(TVN_ITEMEXPANDEDW, &nm.hdr);
  }
  return true;
}

// Keeps its own stack, so a deep tree does not use up the call stack. With redraw_ off, the
// Refresh inside each Expand does nothing, and one LayoutChanged at the end covers the whole
// subtree.
void TreeViewControl::ExpandSubtree(HTREEITEM root) {
  if (!model_ || !root) return;
  {
    ScopedValue quiet(redraw_, false);
    std::vector<HTREEITEM> pending{root};
    while (!pending.empty() && Alive()) {
      HTREEITEM item = pending.back();
      pending.pop_back();
      Expand(item, TVE_EXPAND, true);
      // Asks the model instead of using Expand's result, which is false for an item already
      // expanded, whose children still need a visit. An item the parent refused to expand stays
      // collapsed and its children are skipped.
      if (!Alive() || !model_->IsExpanded(item)) continue;
      // Pushed from last to first, so they are popped from first to last: children A, B, C go on
      // as C, B, A, and A with its subtree is done before B.
      for (HTREEITEM child = model_->GetLastChild(item); child; child = model_->GetPrevSibling(child)) {
        if (model_->GetFirstChild(child)) pending.push_back(child);
      }
    }
  }
  if (!Alive()) return;
  LayoutChanged();
}

// Moves view state out of the rows the collapse hid. The item itself stays in view, so an edit,
// hot mark or selection on it is left alone. The label edit is ended without cancelling, and a
// selection below moves up to the item; with notify set, the parent can refuse that move.
void TreeViewControl::CollapsedAround(HTREEITEM item, bool notify) {
  layout_.Collapsed(item);
  if (editItem_ && editItem_ != item && layout_.IsSelfOrDescendant(editItem_, item)) EndEdit(false);
  if (!Alive()) return;
  if (hot_ && hot_ != item && layout_.IsSelfOrDescendant(hot_, item)) hot_ = nullptr;
  if (selected_ && selected_ != item && layout_.IsSelfOrDescendant(selected_, item)) {
    Select(item, TVC_UNKNOWN, notify);
  }
}

// A null item clears the selection. Selecting the current item again sends no selection
// notifications but still brings it into view, since it may have been scrolled away.
bool TreeViewControl::Select(HTREEITEM item, UINT action, bool notify) {
  if (item && !model_) return false;
  if (item == selected_) {
    if (item) EnsureVisible(item, notify);
    return true;
  }
  if (notify) {
    NMTREEVIEWW nm;
    nm.action = action;
    nm.itemOld = selected_;
    nm.itemNew = item;
    if (Notify(TVN_SELCHANGINGW, &nm.hdr) || !Alive()) return false;
  }
  HTREEITEM old = selected_;
  // Set before the steps below: they can notify the parent, and a handler asking for TVGN_CARET
  // should get the new item.
  selected_ = item;
  AnnounceItem(EVENT_OBJECT_SELECTION, item);
  if (focused_ && item) AnnounceItem(EVENT_OBJECT_FOCUS, item);
  HideTip();
  if (editItem_ && editItem_ != item) EndEdit(false);
  if (!Alive()) return false;
  if (item) EnsureVisible(item, notify);
  if (!Alive()) return false;
  InvalidateItem(old);
  InvalidateItem(item);
  if (notify) {
    NMTREEVIEWW nm;
    nm.action = action;
    nm.itemOld = old;
    // Taken from selected_ rather than item, since a handler run by EnsureVisible may have
    // selected something else.
    nm.itemNew = selected_;
    Notify(TVN_SELCHANGEDW, &nm.hdr);
  }
  return true;
}

bool TreeViewControl::EnsureVisible(HTREEITEM item, bool notify) {
  if (!model_ || !item) return false;
  // An item on screen has its row at hand: a key press or a click that stays in view walks
  // nothing.  Otherwise a row means every ancestor is expanded already, which costs one
  // walk up, not a list of the ancestors and a second walk.
  const TreeRow* shown = layout_.Dirty() ? nullptr : layout_.RowOnScreen(item);
  // A row of -1 means some ancestor is collapsed, and the branch below opens the way to the item.
  int row = shown ? shown->index : layout_.RowOf(item);
  if (row < 0) {
    std::vector<HTREEITEM> ancestors;
    for (HTREEITEM p = model_->GetParent(item); p; p = model_->GetParent(p)) ancestors.push_back(p);
    // Gathered from the item upwards and walked in reverse, so the outermost ancestor opens first.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      if (!model_->IsExpanded(*it)) {
        if (notify) {
          Expand(*it, TVE_EXPAND, true);
          if (!Alive()) return false;
        } else {
          // The quiet path goes straight to the model, so it must mark the layout stale itself, as
          // Expand does on the other path.
          model_->SetExpanded(*it, true);
          layout_.Invalidate();
        }
      }
    }
    row = layout_.RowOf(item);
    // Still hidden when the parent refused to expand one of the ancestors.
    if (row < 0) return false;
  }
  // Read before Update, which clears the mark.
  const bool changed = layout_.Dirty();
  layout_.Update();
  const int top = layout_.TopRow();
  const int rows = layout_.FullRows();
  // Scrolls no further than needed. With top row 10 and 5 full rows, row 8 becomes the top row,
  // while row 15 scrolls to 15 - 5 + 1 = 11, which shows rows 11 to 15. If no scroll is needed but
  // the layout was stale, the window still has to be refreshed.
  if (row < top) ScrollTo(row);
  else if (row >= top + rows) ScrollTo(row - rows + 1);
  else if (changed) Refresh();
  return true;
}

void TreeViewControl::InvalidateItem(HTREEITEM item) {
  // Null is accepted so that Select can pass the old or new item without asking whether there is
  // one.
  if (!item || !redraw_) return;
  if (layout_.Dirty()) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    return;
  }
  if (const TreeRow* row = layout_.RowOnScreen(item)) {
    const RECT rect = layout_.RowRect(*row);
    InvalidateRect(hwnd_, &rect, FALSE);
  }
}

void TreeViewControl::ScrollTo(int row) {
  const int before = layout_.TopRow();
  layout_.ScrollToRow(row);
  // A stale layout goes on even with the same top row, because its rows still need recomputing and
  // painting.
  if (layout_.TopRow() == before && !layout_.Dirty()) return;
  HideTip();
  // The edit sits over its row and would be left behind by the scroll. Ending it can take the tree
  // down with it, hence the check that follows.
  if (edit_) EndEdit(false);
  if (!Alive()) return;
  Refresh();
}

void TreeViewControl::HScrollTo(int pos) {
  // The horizontal range depends on the widest row, which Update may change, so the position is
  // set against current rows.
  layout_.Update();
  const int before = layout_.HScroll();
  layout_.SetHScroll(pos);
  if (layout_.HScroll() == before) return;
  HideTip();
  if (edit_) EndEdit(false);
  if (!Alive()) return;
  Refresh();
}

LRESULT TreeViewControl::OnGetNextItem(WPARAM wParam, LPARAM lParam) {
  return reinterpret_cast<LRESULT>(NextItem(wParam, ToItem(lParam)));
}

// "Visible" has two meanings here: TVGN_FIRSTVISIBLE is the top row on screen, while the next,
// previous and last visible items are those with every ancestor expanded, even when scrolled out
// of view. TVGN_CHILD accepts null and then gives the first top-level item.
HTREEITEM TreeViewControl::NextItem(WPARAM which, HTREEITEM item) {
  if (!model_) return nullptr;
  switch (which) {
    case TVGN_ROOT: return model_->GetFirstChild(nullptr);
    case TVGN_NEXT: return item ? model_->GetNextSibling(item) : nullptr;
    case TVGN_PREVIOUS: return item ? model_->GetPrevSibling(item) : nullptr;
    case TVGN_PARENT: return item ? model_->GetParent(item) : nullptr;
    case TVGN_CHILD: return model_->GetFirstChild(item);
    case TVGN_FIRSTVISIBLE: return layout_.TopItem();
    case TVGN_NEXTVISIBLE: return layout_.IsVisible(item) ? layout_.NextVisible(item) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return layout_.IsVisible(item) ? layout_.PrevVisible(item) : nullptr;
    case TVGN_CARET: return selected_;
    case TVGN_LASTVISIBLE: return layout_.LastVisible();
    default: return nullptr;
  }
}

LRESULT TreeViewControl::OnGetItemRect(WPARAM wParam, LPARAM lParam) {
  const bool labelOnly = wParam != 0;
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (!rect || !model_) return FALSE;
  HTREEITEM item = nullptr;
  static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
  // The caller passes the item handle in the first bytes of the rectangle that receives the
  // answer. It is copied out before the rectangle is overwritten; memcpy reads it without treating
  // a RECT as a handle.
  std::memcpy(&item, static_cast<const void*>(rect), sizeof item);
  const int index = layout_.RowOf(item);
  if (index < 0) return FALSE;
  layout_.Update();
  const TreeRow* onScreen = layout_.RowOnScreen(item);
  // An expanded-to item that is scrolled away has no laid-out row, so one is made for it, and its
  // rectangle then lies outside the client area.
  const TreeRow row = onScreen ? *onScreen : layout_.MakeRow(item, index);
  *rect = labelOnly ? layout_.LabelRect(row) : layout_.RowRect(row);
  return TRUE;
}

// Fills in the fields named by mask. The text buffer is checked before anything is written, so a
// failure leaves the caller's structure as it was.
BOOL TreeViewControl::GetItem(TVITEMW* out) {
  if (!out || !model_ || !out->hItem) return FALSE;
  HTREEITEM item = out->hItem;
  if (out->mask & TVIF_TEXT) {
    if (!out->pszText || out->cchTextMax <= 0) return FALSE;
    CopyToBuffer(Utf8ToWide(model_->GetText(item)), out->pszText, static_cast<std::size_t>(out->cchTextMax));
  }
  if (out->mask & TVIF_STATE) {
    out->state = (item == selected_ ? TVIS_SELECTED : 0u) | (model_->IsExpanded(item) ? TVIS_EXPANDED : 0u);
    out->stateMask = TVIS_SELECTED | TVIS_EXPANDED;
  }
  if (out->mask & TVIF_CHILDREN) out->cChildren = model_->GetFirstChild(item) ? 1 : 0;
  return TRUE;
}

void TreeViewControl::AnnounceItem(DWORD event, HTREEITEM item) const {
  // The item handle serves as the child id. A null item becomes 0, CHILDID_SELF, which stands for
  // the control as a whole.
  NotifyWinEvent(event, hwnd_, OBJID_CLIENT, reinterpret_cast<LONG_PTR>(item));
}

HTREEITEM TreeViewControl::HitTest(TVHITTESTINFO* info) {
  if (!info) return nullptr;
  // The layout does not know the button style, so it is told whether buttons are there to be hit.
  const TreeHit hit = layout_.HitTest(info->pt, (Style() & TVS_HASBUTTONS) != 0);
  info->flags = hit.flags;
  info->hItem = hit.item;
  return hit.item;
}

// ---- Notifications and painting -----------------------------------------------------

LRESULT TreeViewControl::Notify(UINT code, NMHDR* header) {
  // The header is the first member of the larger notification structures, so its address in lParam
  // lets the parent reach the rest. The send is synchronous, and the handler may destroy the tree
  // before it returns, which is why callers ask Alive. Without a parent the answer is 0, which
  // Expand and Select take as consent.
  header->hwndFrom = hwnd_;
  header->idFrom = static_cast<UINT_PTR>(GetWindowLongW(hwnd_, GWL_ID));
  header->code = code;
  HWND parent = GetParent(hwnd_);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT TreeViewControl::NotifySimple(UINT code) {
  NMHDR header;
  return Notify(code, &header);
}

void TreeViewControl::Paint(HDC hdc, const RECT& area) {
  DeviceContext* dc = DeviceContext::FromHandle(hdc);
  if (!dc) return;
  // WM_PRINTCLIENT gets here without passing through UpdateScrollBars, so the rows may still be
  // stale.
  layout_.Update();
  const DWORD style = Style();
  TreePaintStyle look;
  look.explorer = Explorer();
  look.hasLines = (style & TVS_HASLINES) != 0;
  look.hasButtons = (style & TVS_HASBUTTONS) != 0;
  look.focused = focused_;
  look.showSelectionAlways = (style & TVS_SHOWSELALWAYS) != 0;
  look.enabled = IsWindowEnabled(hwnd_) != FALSE;
  look.selected = selected_;
  look.hot = hot_;
  look.hotButton = hotButton_;
  look.font = font_;
  look.background = GetSysColor(COLOR_WINDOW);
  RECT client{0, 0, layout_.ClientWidth(), layout_.ClientHeight()};
  // The requested area may reach past the client area; an empty overlap ends the paint before the
  // device context is touched.
  const RECT clip = Intersect(area, client);
  if (IsEmpty(clip)) return;
  // Save and Restore bracket the clipping, so the caller's device context gets its old clip region
  // back.
  const int saved = dc->Save();
  dc->IntersectClip(clip);
  TreeViewPainter(*dc, layout_, look).Paint(clip);
  dc->Restore(saved);
}

}  // namespace platform
