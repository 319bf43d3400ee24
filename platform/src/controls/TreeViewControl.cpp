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

constexpr UINT_PTR kEditTimer = 1;
constexpr UINT_PTR kTipTimer = 2;
constexpr UINT_PTR kTipPopTimer = 3;
constexpr UINT kTipDelayMs = 400;
// How long a tip stays while the pointer rests: the tooltip control's default, ten
// double-click times.
constexpr UINT kTipShowFactor = 10;
constexpr DWORD kSearchTimeoutMs = 1000;
constexpr int kMinIndent = 12;
constexpr int kHorzLine = 10;
constexpr int kInfoTipChars = 1024;

HTREEITEM ToItem(LPARAM lParam) { return reinterpret_cast<HTREEITEM>(lParam); }

bool SameTheme(std::wstring_view name, std::wstring_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(name[i])) != std::towlower(static_cast<wint_t>(wanted[i]))) return false;
  }
  return true;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& ch : text) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  return text;
}

}  // namespace

void RegisterTreeViewClass() {
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &ControlWindowProc<TreeViewControl>;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_TREEVIEWW;
  RegisterClassW(&wc);
}

TreeViewControl::TreeViewControl(HWND hwnd, const CREATESTRUCTW& create)
    : ControlWindow(hwnd), measure_(DeviceContext::Measuring()), font_(GetStockObject(DEFAULT_GUI_FONT)) {
  layout_.SetMeasure([this](std::string_view text) { return measure_->MeasureUtf8(text).cx; });
  layout_.SetLinesAtRoot((static_cast<DWORD>(create.style) & TVS_LINESATROOT) != 0);
  UpdateMetrics();
}

TreeViewControl::~TreeViewControl() = default;

DWORD TreeViewControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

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

    case TVM_SETMODEL: return OnSetModel(lParam);
    case TVM_MODELCHANGED: return OnModelChanged(wParam, lParam);
    case TVM_GETMODEL: return reinterpret_cast<LRESULT>(model_);
    case TVM_GETROWCOUNT: return model_ ? layout_.TotalRows() : 0;
    case TVM_GETROWITEM: return reinterpret_cast<LRESULT>(model_ ? layout_.ItemAt(static_cast<int>(wParam)) : nullptr);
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
  RECT client;
  GetClientRect(hwnd_, &client);
  layout_.SetClientSize(client.right, client.bottom);
  UpdateScrollBars();
  return 0;
}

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
  layout_.SetClientSize(static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam))),
                        static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lParam))));
  LayoutChanged();
  return 0;
}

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
  if (redraw_ && layout_.Dirty()) UpdateScrollBars();
  HDC dc = BeginPaint(hwnd_, &ps);
  if (dc && redraw_) Paint(dc, ps.rcPaint);
  EndPaint(hwnd_, &ps);
  return 0;
}

LRESULT TreeViewControl::OnPrintClient(WPARAM wParam) {
  RECT client;
  GetClientRect(hwnd_, &client);
  Paint(reinterpret_cast<HDC>(wParam), client);
  return 0;
}

LRESULT TreeViewControl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  font_ = reinterpret_cast<HGDIOBJ>(wParam);
  if (!font_) font_ = GetStockObject(DEFAULT_GUI_FONT);
  UpdateMetrics();
  if (tooltip_) SendMessageW(tooltip_, WM_SETFONT, wParam, FALSE);
  if (LOWORD(static_cast<ULONG_PTR>(lParam))) LayoutChanged();
  else layout_.Invalidate();
  return 0;
}

LRESULT TreeViewControl::OnLookChanged() {
  InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

LRESULT TreeViewControl::OnStyleChanged() {
  layout_.SetLinesAtRoot((Style() & TVS_LINESATROOT) != 0);
  LayoutChanged();
  return 0;
}

LRESULT TreeViewControl::OnRButtonDown() {
  HideTip();
  rightPressed_ = true;
  return 0;
}

LRESULT TreeViewControl::OnRButtonUp() {
  if (!rightPressed_) return 0;
  rightPressed_ = false;
  NotifySimple(NM_RCLICK);
  return 0;
}

// ---- Tree messages ------------------------------------------------------------------

LRESULT TreeViewControl::OnExpand(WPARAM wParam, LPARAM lParam) {
  return Expand(ToItem(lParam), static_cast<UINT>(wParam & TVE_TOGGLE), true) ? TRUE : FALSE;
}

LRESULT TreeViewControl::OnSetIndent(WPARAM wParam) {
  // Read as the signed number a caller means: below the buttons' room it is that room.
  const auto wanted = static_cast<std::intptr_t>(wParam);
  layout_.SetIndent(static_cast<int>(std::clamp<std::intptr_t>(wanted, kMinIndent, TreeLayout::kMaxIndent)));
  layout_.ResetWidest();
  LayoutChanged();
  return 0;
}

LRESULT TreeViewControl::OnSelectItem(WPARAM wParam, LPARAM lParam) {
  const bool notify = !(wParam & TVSI_NOTIFY_NONE);
  const WPARAM which = wParam & ~TVSI_NOTIFY_NONE;
  if (which == TVGN_CARET) return Select(ToItem(lParam), TVC_UNKNOWN, notify) ? TRUE : FALSE;
  if (which == TVGN_FIRSTVISIBLE) {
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
  DiscardEdit();
  HideTip();
  model_ = model;
  selected_ = hot_ = tipCandidate_ = pendingEdit_ = nullptr;
  layout_.SetModel(model);
  LayoutChanged();
  AnnounceItem(EVENT_OBJECT_REORDER, nullptr);
  return TRUE;
}

LRESULT TreeViewControl::OnModelChanged(WPARAM wParam, LPARAM lParam) {
  const auto change = static_cast<UINT>(wParam);
  HTREEITEM item = ToItem(lParam);
  static constexpr DWORD kEvents[] = {EVENT_OBJECT_REORDER, EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY,
                                      EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_STATECHANGE};
  if (change < std::size(kEvents)) AnnounceItem(kEvents[change], change == TVMC_RESET ? nullptr : item);
  switch (change) {
    case TVMC_DELETING: ForgetItem(item); break;
    case TVMC_EXPANDED:
      if (item && model_ && !model_->IsExpanded(item)) CollapsedAround(item, true);
      if (!Alive()) return 0;
      break;
    case TVMC_RESET: layout_.ResetWidest(); break;
    case TVMC_TEXT:
      if (item) layout_.TextChanged(item);
      break;
    default: break;
  }
  layout_.Invalidate();
  if (redraw_) InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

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
  layout_.Update();
  SCROLLINFO vert;
  vert.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  vert.nMin = 0;
  vert.nMax = std::max(0, layout_.TotalRows() - 1);
  vert.nPage = static_cast<UINT>(layout_.FullRowsExact());
  vert.nPos = layout_.TopRow();
  SetScrollInfo(hwnd_, SB_VERT, &vert, TRUE);
  SCROLLINFO horz;
  horz.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  horz.nMin = 0;
  horz.nMax = std::max(0, layout_.ContentWidth() - 1);
  horz.nPage = static_cast<UINT>(layout_.ClientWidth());
  horz.nPos = layout_.HScroll();
  SetScrollInfo(hwnd_, SB_HORZ, &horz, TRUE);
}

void TreeViewControl::UpdateMetrics() {
  measure_->Select(font_);
  if (customItemHeight_ > 0) {
    layout_.SetItemHeight(customItemHeight_);
  } else {
    int height = measure_->TextMetrics().tmHeight + 3;
    if ((height & 1) && !(Style() & TVS_NONEVENHEIGHT)) ++height;
    layout_.SetItemHeight(height);
  }
  layout_.ResetWidest();
}

// ---- Operations ---------------------------------------------------------------------

bool TreeViewControl::Expand(HTREEITEM item, UINT action, bool notify) {
  if (!model_ || !item || !model_->GetFirstChild(item)) return false;
  const bool expanded = model_->IsExpanded(item);
  bool wanted = expanded;
  if (action == TVE_TOGGLE) wanted = !expanded;
  else if (action == TVE_EXPAND) wanted = true;
  else if (action == TVE_COLLAPSE) wanted = false;
  if (wanted == expanded) return false;
  NMTREEVIEWW nm;
  nm.action = wanted ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = item;
  if (notify) {
    if (Notify(TVN_ITEMEXPANDINGW, &nm.hdr) || !Alive()) return false;
  }
  HideTip();
  model_->SetExpanded(item, wanted);
  if (!Alive()) return false;
  AnnounceItem(EVENT_OBJECT_STATECHANGE, item);
  layout_.Invalidate();
  if (!wanted) CollapsedAround(item, notify);
  if (!Alive()) return false;
  Refresh();
  if (notify) {
    nm = NMTREEVIEWW();
    nm.action = wanted ? TVE_EXPAND : TVE_COLLAPSE;
    nm.itemNew = item;
    Notify(TVN_ITEMEXPANDEDW, &nm.hdr);
  }
  return true;
}

void TreeViewControl::ExpandSubtree(HTREEITEM root) {
  if (!model_ || !root) return;
  {
    ScopedValue quiet(redraw_, false);
    std::vector<HTREEITEM> pending{root};
    while (!pending.empty() && Alive()) {
      HTREEITEM item = pending.back();
      pending.pop_back();
      Expand(item, TVE_EXPAND, true);
      if (!Alive() || !model_->IsExpanded(item)) continue;
      for (HTREEITEM child = model_->GetLastChild(item); child; child = model_->GetPrevSibling(child)) {
        if (model_->GetFirstChild(child)) pending.push_back(child);
      }
    }
  }
  if (!Alive()) return;
  LayoutChanged();
}

void TreeViewControl::CollapsedAround(HTREEITEM item, bool notify) {
  layout_.Collapsed(item);
  if (editItem_ && editItem_ != item && layout_.IsSelfOrDescendant(editItem_, item)) EndEdit(false);
  if (!Alive()) return;
  if (hot_ && hot_ != item && layout_.IsSelfOrDescendant(hot_, item)) hot_ = nullptr;
  if (selected_ && selected_ != item && layout_.IsSelfOrDescendant(selected_, item)) {
    Select(item, TVC_UNKNOWN, notify);
  }
}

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
  int row = shown ? shown->index : layout_.RowOf(item);
  if (row < 0) {
    std::vector<HTREEITEM> ancestors;
    for (HTREEITEM p = model_->GetParent(item); p; p = model_->GetParent(p)) ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      if (!model_->IsExpanded(*it)) {
        if (notify) {
          Expand(*it, TVE_EXPAND, true);
          if (!Alive()) return false;
        } else {
          model_->SetExpanded(*it, true);
          layout_.Invalidate();
        }
      }
    }
    row = layout_.RowOf(item);
    if (row < 0) return false;
  }
  const bool changed = layout_.Dirty();
  layout_.Update();
  const int top = layout_.TopRow();
  const int rows = layout_.FullRows();
  if (row < top) ScrollTo(row);
  else if (row >= top + rows) ScrollTo(row - rows + 1);
  else if (changed) Refresh();
  return true;
}

void TreeViewControl::InvalidateItem(HTREEITEM item) {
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
  if (layout_.TopRow() == before && !layout_.Dirty()) return;
  HideTip();
  if (edit_) EndEdit(false);
  if (!Alive()) return;
  Refresh();
}

void TreeViewControl::HScrollTo(int pos) {
  layout_.Update();
  const int before = layout_.HScroll();
  layout_.SetHScroll(pos);
  if (layout_.HScroll() == before) return;
  HideTip();
  if (edit_) EndEdit(false);
  if (!Alive()) return;
  Refresh();
}

LRESULT TreeViewControl::OnScroll(int bar, WPARAM wParam) {
  layout_.Update();
  const int code = LOWORD(wParam);
  if (code == SB_ENDSCROLL) return 0;
  int track = static_cast<short>(HIWORD(wParam));
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(hwnd_, bar, &info)) track = info.nTrackPos;
  }
  if (bar == SB_VERT) {
    const int top = layout_.TopRow();
    const int page = layout_.FullRows();
    switch (code) {
      case SB_LINEUP: ScrollTo(top - 1); break;
      case SB_LINEDOWN: ScrollTo(top + 1); break;
      case SB_PAGEUP: ScrollTo(top - page); break;
      case SB_PAGEDOWN: ScrollTo(top + page); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: ScrollTo(track); break;
      case SB_TOP: ScrollTo(0); break;
      case SB_BOTTOM: ScrollTo(layout_.MaxTopRow()); break;
      default: break;
    }
  } else {
    const int pos = layout_.HScroll();
    const int page = std::max(1, layout_.ClientWidth());
    switch (code) {
      case SB_LINELEFT: HScrollTo(pos - kHorzLine); break;
      case SB_LINERIGHT: HScrollTo(pos + kHorzLine); break;
      case SB_PAGELEFT: HScrollTo(pos - page); break;
      case SB_PAGERIGHT: HScrollTo(pos + page); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: HScrollTo(track); break;
      case SB_LEFT: HScrollTo(0); break;
      case SB_RIGHT: HScrollTo(layout_.MaxHScroll()); break;
      default: break;
    }
  }
  return 0;
}

LRESULT TreeViewControl::OnMouseWheel(WPARAM wParam) {
  // Shift turns the wheel sideways: away from the user goes left.
  if (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) return OnMouseHWheel(-GET_WHEEL_DELTA_WPARAM(wParam));
  UINT lines = 3;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  if (lines == 0) return 0;
  wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
  const int notches = wheelRemainder_ / WHEEL_DELTA;
  if (notches == 0) return 0;
  wheelRemainder_ -= notches * WHEEL_DELTA;
  layout_.Update();
  const int step = std::min(static_cast<int>(lines), layout_.FullRows());
  ScrollTo(layout_.TopRow() - notches * step);
  return 0;
}

LRESULT TreeViewControl::OnMouseHWheel(int delta) {
  UINT chars = 3;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0)) chars = 3;
  if (chars == 0) return 0;
  hwheelRemainder_ += delta;
  const int notches = hwheelRemainder_ / WHEEL_DELTA;
  if (notches == 0) return 0;
  hwheelRemainder_ -= notches * WHEEL_DELTA;
  layout_.Update();
  HScrollTo(layout_.HScroll() + notches * static_cast<int>(chars) * kHorzLine);
  return 0;
}

LRESULT TreeViewControl::OnGetNextItem(WPARAM wParam, LPARAM lParam) {
  return reinterpret_cast<LRESULT>(NextItem(wParam, ToItem(lParam)));
}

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
  std::memcpy(&item, static_cast<const void*>(rect), sizeof item);
  const int index = layout_.RowOf(item);
  if (index < 0) return FALSE;
  layout_.Update();
  const TreeRow* onScreen = layout_.RowOnScreen(item);
  const TreeRow row = onScreen ? *onScreen : layout_.MakeRow(item, index);
  *rect = labelOnly ? layout_.LabelRect(row) : layout_.RowRect(row);
  return TRUE;
}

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
  NotifyWinEvent(event, hwnd_, OBJID_CLIENT, reinterpret_cast<LONG_PTR>(item));
}

HTREEITEM TreeViewControl::HitTest(TVHITTESTINFO* info) {
  if (!info) return nullptr;
  const TreeHit hit = layout_.HitTest(info->pt, (Style() & TVS_HASBUTTONS) != 0);
  info->flags = hit.flags;
  info->hItem = hit.item;
  return hit.item;
}

// ---- Input --------------------------------------------------------------------------

LRESULT TreeViewControl::OnKeyDown(WPARAM wParam) {
  const auto vk = static_cast<UINT>(wParam);
  HideTip();
  lastKeyDown_ = vk;
  NMTVKEYDOWN nm;
  nm.wVKey = static_cast<WORD>(vk);
  searchBlocked_ = Notify(TVN_KEYDOWN, &nm.hdr) != 0;
  if (!Alive() || !model_) return 0;
  layout_.Update();
  HTREEITEM sel = selected_;
  HTREEITEM target = nullptr;
  // Only paging asks where the selection is: a walk up the tree, which Up and Down skip.
  const auto selRow = [&] { return sel ? layout_.RowOf(sel) : -1; };
  const int page = layout_.FullRows();
  switch (vk) {
    case VK_UP: target = sel ? layout_.PrevVisible(sel) : layout_.TopItem(); break;
    case VK_DOWN: target = sel ? layout_.NextVisible(sel) : layout_.TopItem(); break;
    case VK_HOME: target = layout_.FirstItem(); break;
    case VK_END: target = layout_.LastVisible(); break;
    case VK_PRIOR: {
      int row = layout_.TopRow();
      const int at = selRow();
      if (at >= 0 && at <= row) row = at - (page - 1);
      target = layout_.ItemAt(std::max(0, row));
      break;
    }
    case VK_NEXT: {
      int row = layout_.TopRow() + page - 1;
      const int at = selRow();
      if (at >= row) row = at + page - 1;
      target = layout_.ItemAt(std::clamp(row, 0, std::max(0, layout_.TotalRows() - 1)));
      break;
    }
    case VK_LEFT:
      if (!sel) target = layout_.TopItem();
      else if (model_->IsExpanded(sel) && model_->GetFirstChild(sel)) Expand(sel, TVE_COLLAPSE, true);
      else target = model_->GetParent(sel);
      break;
    case VK_RIGHT:
      if (!sel) target = layout_.TopItem();
      else if (model_->GetFirstChild(sel) && !model_->IsExpanded(sel)) Expand(sel, TVE_EXPAND, true);
      else target = model_->GetFirstChild(sel);
      break;
    case VK_ADD:
      if (sel) Expand(sel, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (sel) Expand(sel, TVE_COLLAPSE, true);
      break;
    case VK_MULTIPLY:
      if (sel) ExpandSubtree(sel);
      break;
    case VK_RETURN: NotifySimple(NM_RETURN); break;
    case VK_F2:
      if (sel && (Style() & TVS_EDITLABELS)) EditLabel(sel);
      break;
    default: break;
  }
  if (target && Alive()) Select(target, TVC_BYKEYBOARD, true);
  return 0;
}

LRESULT TreeViewControl::OnChar(WPARAM wParam) {
  const auto ch = static_cast<WCHAR>(wParam);
  const UINT keyDown = lastKeyDown_;
  lastKeyDown_ = 0;
  if (!model_) return 0;
  // The keypad's +, - and * acted on their key press; the main keyboard's are typed.
  if (keyDown == VK_ADD || keyDown == VK_SUBTRACT || keyDown == VK_MULTIPLY) return 0;
  if (ch < 0x20 || ch == 0x7F) return 0;
  if (searchBlocked_) {
    searchBlocked_ = false;
    return 0;
  }
  Search(ch);
  return 0;
}

void TreeViewControl::Search(WCHAR ch) {
  const DWORD now = GetMessageTime();
  if (searchPrefix_.empty() || now - searchTime_ > kSearchTimeoutMs) searchPrefix_.clear();
  searchTime_ = now;
  searchPrefix_ += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  std::wstring prefix = searchPrefix_;
  const bool repeated = std::all_of(prefix.begin(), prefix.end(), [&](wchar_t c) { return c == prefix[0]; });
  bool fromNext = prefix.size() == 1;
  if (repeated && prefix.size() > 1) {
    prefix.resize(1);
    fromNext = true;
  }
  HTREEITEM start = selected_ && layout_.IsVisible(selected_) ? selected_ : layout_.FirstItem();
  if (!start) return;
  HTREEITEM item = fromNext ? layout_.NextVisible(start) : start;
  if (!item) item = layout_.FirstItem();
  HTREEITEM const first = item;
  do {
    const std::wstring text = Lower(Utf8ToWide(model_->GetText(item)));
    if (text.compare(0, prefix.size(), prefix) == 0) {
      if (item != selected_) Select(item, TVC_BYKEYBOARD, true);
      return;
    }
    item = layout_.NextVisible(item);
    if (!item) item = layout_.FirstItem();
  } while (item != first);
}

LRESULT TreeViewControl::OnLButtonDown(LPARAM lParam) {
  HideTip();
  KillTimer(hwnd_, kEditTimer);
  pendingEdit_ = nullptr;
  const bool hadFocus = GetFocus() == hwnd_;
  // The click ends a label edit, keeping its text; the program may relayout or delete in
  // answer, so the hit is tested afterwards.
  if (edit_) EndEdit(false);
  if (!Alive()) return 0;
  TVHITTESTINFO info;
  info.pt = PointFromParam(lParam);
  HTREEITEM item = HitTest(&info);
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  if (!Alive()) return 0;
  leftPressed_ = true;
  if (!item) return 0;
  if (info.flags & TVHT_ONITEMBUTTON) {
    Expand(item, TVE_TOGGLE, true);
    return 0;
  }
  const bool wasSelected = item == selected_;
  Select(item, TVC_BYMOUSE, true);
  if (!Alive()) return 0;
  if (wasSelected && hadFocus && (info.flags & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS)) {
    pendingEdit_ = item;
    SetTimer(hwnd_, kEditTimer, GetDoubleClickTime(), nullptr);
  }
  return 0;
}

LRESULT TreeViewControl::OnLButtonUp() {
  if (!leftPressed_) return 0;
  leftPressed_ = false;
  NotifySimple(NM_CLICK);
  return 0;
}

LRESULT TreeViewControl::OnLButtonDblClk(LPARAM lParam) {
  KillTimer(hwnd_, kEditTimer);
  pendingEdit_ = nullptr;
  HideTip();
  TVHITTESTINFO info;
  info.pt = PointFromParam(lParam);
  HTREEITEM item = HitTest(&info);
  leftPressed_ = true;
  if (item && (info.flags & TVHT_ONITEMBUTTON)) {
    Expand(item, TVE_TOGGLE, true);
    return 0;
  }
  if (NotifySimple(NM_DBLCLK) || !Alive()) return 0;
  if (item && (info.flags & TVHT_ONITEMLABEL)) Expand(item, TVE_TOGGLE, true);
  return 0;
}

LRESULT TreeViewControl::OnMouseMove(LPARAM lParam) {
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd_;
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  TVHITTESTINFO info;
  info.pt = PointFromParam(lParam);
  HTREEITEM item = HitTest(&info);
  const bool onLabel = item && (info.flags & TVHT_ONITEMLABEL);
  const bool onButton = item && (info.flags & TVHT_ONITEMBUTTON);
  if (item != hot_ || onButton != hotButton_) {
    if (Explorer()) {
      InvalidateItem(hot_);
      InvalidateItem(item);
    }
    hot_ = item;
    hotButton_ = onButton;
  }
  HTREEITEM candidate = onLabel ? item : nullptr;
  if (candidate == tipCandidate_) return 0;
  if (tipItem_ && tipItem_ != candidate) HideTip();
  tipCandidate_ = candidate;
  KillTimer(hwnd_, kTipTimer);
  if (candidate && !(Style() & TVS_NOTOOLTIPS)) SetTimer(hwnd_, kTipTimer, kTipDelayMs, nullptr);
  return 0;
}

LRESULT TreeViewControl::OnMouseLeave() {
  trackingLeave_ = false;
  HideTip();
  tipCandidate_ = nullptr;
  if (hot_) {
    if (Explorer()) InvalidateItem(hot_);
    hot_ = nullptr;
    hotButton_ = false;
  }
  return 0;
}

LRESULT TreeViewControl::OnTimer(WPARAM wParam) {
  const UINT_PTR id = wParam;
  KillTimer(hwnd_, id);
  if (id == kEditTimer) {
    HTREEITEM item = pendingEdit_;
    pendingEdit_ = nullptr;
    if (item && item == selected_ && GetFocus() == hwnd_) EditLabel(item);
  } else if (id == kTipTimer) {
    ShowTip();
  } else if (id == kTipPopTimer) {
    // The pointer still rests on the item: the tip comes back only once it leaves it.
    HideTip();
  }
  return 0;
}

LRESULT TreeViewControl::OnFocus(bool focused) {
  focused_ = focused;
  if (!focused) HideTip();
  InvalidateRect(hwnd_, nullptr, FALSE);
  NotifySimple(focused ? NM_SETFOCUS : NM_KILLFOCUS);
  return 0;
}

// ---- Label editing ------------------------------------------------------------------

HWND TreeViewControl::EditLabel(HTREEITEM item) {
  if (edit_) EndEdit(false);
  if (!Alive() || !model_ || !item) return nullptr;
  if (!EnsureVisible(item, true) || !Alive()) return nullptr;
  HideTip();
  const std::wstring text = Utf8ToWide(model_->GetText(item));
  NMTVDISPINFOW begin;
  begin.item = item;
  begin.text = text.c_str();
  if (Notify(TVN_BEGINLABELEDITW, &begin.hdr) || !Alive()) return nullptr;
  layout_.Update();
  const TreeRow* row = layout_.RowOnScreen(item);
  if (!row) return nullptr;
  RECT label = layout_.LabelRect(*row);
  // Room to type a little more than the label holds, within the client area.
  const int right = std::min(layout_.ClientWidth(), label.right + 2 * layout_.ItemHeight());
  const int width = std::max(right - label.left, 20);
  HWND edit = CreateWindowExW(0, WC_EDITW, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL,
                              label.left, label.top, width, label.bottom - label.top, hwnd_, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  edit_ = edit;
  editItem_ = item;
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeViewControl::EditSubclassProc));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return Alive() ? edit_ : nullptr;
}

LRESULT TreeViewControl::EditSubclassProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The edit is always ours, made from the class: its own procedure is the class's.
  static const WNDPROC proc = [] {
    WNDCLASSW wc;
    return GetClassInfoW(nullptr, WC_EDITW, &wc) ? wc.lpfnWndProc : &DefWindowProcW;
  }();
  HWND tree = GetParent(edit);
  if (reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0)) != edit)
    return CallWindowProcW(proc, edit, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE: return CallWindowProcW(proc, edit, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        SendMessageW(tree, TVM_ENDEDITLABELNOW, wParam == VK_ESCAPE ? TRUE : FALSE, 0);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == L'\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // Ends the edit keeping its text, unless the tree is ending it already: only Escape
      // throws typed text away.
      const LRESULT result = CallWindowProcW(proc, edit, msg, wParam, lParam);
      SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
      return result;
    }
    default: break;
  }
  return CallWindowProcW(proc, edit, msg, wParam, lParam);
}

bool TreeViewControl::EndEdit(bool cancel) {
  if (!edit_ || endingEdit_) return false;
  {
    ScopedValue ending(endingEdit_, true);
    HWND edit = edit_;
    std::wstring text;
    if (!cancel) text = WindowText(edit);
    NMTVDISPINFOW end;
    end.item = editItem_;
    end.text = cancel ? nullptr : text.c_str();
    Notify(TVN_ENDLABELEDITW, &end.hdr);
    if (!Alive()) return true;
    CloseEdit();
  }
  if (Alive()) LayoutChanged();
  return true;
}

void TreeViewControl::DiscardEdit() {
  if (!edit_ || endingEdit_) return;
  ScopedValue ending(endingEdit_, true);
  CloseEdit();
}

void TreeViewControl::CloseEdit() {
  HWND edit = edit_;
  const bool hadFocus = GetFocus() == edit;
  edit_ = nullptr;
  editItem_ = nullptr;
  if (hadFocus && Alive()) SetFocus(hwnd_);
  DestroyWindow(edit);
}

// ---- Info tips ----------------------------------------------------------------------

void TreeViewControl::ShowTip() {
  HTREEITEM item = tipCandidate_;
  if (!item || !model_ || edit_ || !Tooltip()) return;
  const TreeRow* row = layout_.RowOnScreen(item);
  if (!row) return;
  const RECT label = layout_.LabelRect(*row);
  if (label.right <= layout_.ClientWidth()) return;
  std::wstring text = Utf8ToWide(row->text);
  if (Style() & TVS_INFOTIP) {
    std::vector<wchar_t> buffer(kInfoTipChars, L'\0');
    CopyToBuffer(text, buffer.data(), buffer.size());
    NMTVGETINFOTIPW tip;
    tip.pszText = buffer.data();
    tip.cchTextMax = kInfoTipChars;
    tip.hItem = item;
    Notify(TVN_GETINFOTIPW, &tip.hdr);
    if (!Alive() || !tooltip_) return;
    buffer.back() = L'\0';
    text = buffer.data();
  }
  if (text.empty()) return;
  POINT at{label.left, label.top};
  ClientToScreen(hwnd_, &at);
  SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowTextW(tooltip_, text.c_str());
  SendMessageW(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, 0);
  tipItem_ = item;
  SetTimer(hwnd_, kTipPopTimer, kTipShowFactor * GetDoubleClickTime(), nullptr);
}

HWND TreeViewControl::Tooltip() {
  if (tooltip_ || (Style() & TVS_NOTOOLTIPS) || !Alive()) return tooltip_;
  // Transparent to the pointer: a tip shown under it must not take it from the tree.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT, TOOLTIPS_CLASSW,
                             nullptr, WS_POPUP, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
  if (tooltip_) SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return tooltip_;
}

void TreeViewControl::HideTip() {
  KillTimer(hwnd_, kTipTimer);
  KillTimer(hwnd_, kTipPopTimer);
  if (!tipItem_) return;
  tipItem_ = nullptr;
  if (tooltip_) SendMessageW(tooltip_, TTM_TRACKACTIVATE, FALSE, 0);
}

// ---- Notifications and painting -----------------------------------------------------

LRESULT TreeViewControl::Notify(UINT code, NMHDR* header) {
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
  const RECT clip = Intersect(area, client);
  if (IsEmpty(clip)) return;
  const int saved = dc->Save();
  dc->IntersectClip(clip);
  TreeViewPainter(*dc, layout_, look).Paint(clip);
  dc->Restore(saved);
}

}  // namespace platform
