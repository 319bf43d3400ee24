// The tree control's input: keys and type-ahead search, mouse buttons, scroll bars and
// wheels, hover (the hot item), its timers and focus, and the info tips shown over
// labels the client area cuts off.
//
// In this file, in order:
//   Keys              OnKeyDown, OnChar, Search
//   Buttons           left and right clicks, double clicks
//   Scrolling         scroll bars, vertical and horizontal wheels
//   Hover             the hot item, the tip candidate, the pointer leaving
//   Timers and focus  the delayed label edit, the tip's timers; focus changes
//   Info tips         ShowTip, Tooltip, HideTip

#include "controls/TreeViewControl.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/CommCtrl.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "controls/ControlWindow.h"
#include "base/TextBuffer.h"

namespace platform {

namespace {

// Counted from the pointer's arrival on a label; moving about within that label does not restart
// the wait.
constexpr UINT kTipDelayMs = 400;
// How long a tip stays while the pointer rests: the tooltip control's default, ten
// double-click times.
constexpr UINT kTipShowFactor = 10;
// A pause between typed characters longer than this starts a new search.
constexpr DWORD kSearchTimeoutMs = 1000;
// Pixels scrolled by one arrow step, and by one character of the horizontal wheel.
constexpr int kHorzLine = 10;
// The size of the buffer lent to the program for TVN_GETINFOTIPW, terminator included: 1023
// characters of text at most.
constexpr int kInfoTipChars = 1024;

// Lowers one wide character at a time, the same way Search lowers what is typed, so that label and
// prefix compare alike.
std::wstring Lower(std::wstring text) {
  for (wchar_t& ch : text) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  return text;
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------

LRESULT TreeViewControl::OnKeyDown(WPARAM wParam) {
  const auto vk = static_cast<UINT>(wParam);
  HideTip();
  // OnChar sees only a character, so it looks here for the key that produced it.
  lastKeyDown_ = vk;
  NMTVKEYDOWN nm;
  nm.wVKey = static_cast<WORD>(vk);
  // A nonzero answer keeps this key's character out of the type-ahead search; the key itself still
  // navigates below.
  searchBlocked_ = Notify(TVN_KEYDOWN, &nm.hdr) != 0;
  if (!Alive() || !model_) return 0;
  layout_.Update();
  HTREEITEM sel = selected_;
  HTREEITEM target = nullptr;
  // Only paging asks where the selection is: a walk up the tree, which Up and Down skip.
  const auto selRow = [&] { return sel ? layout_.RowOf(sel) : -1; };
  const int page = layout_.FullRows();
  if (GetKeyState(VK_CONTROL) < 0) {
    // With Ctrl the keys scroll the view and leave the selection where it is.
    const auto scroll = [this](UINT msg, int code) { SendMessageW(hwnd_, msg, static_cast<WPARAM>(code), 0); };
    switch (vk) {
      case VK_UP: scroll(WM_VSCROLL, SB_LINEUP); return 0;
      case VK_DOWN: scroll(WM_VSCROLL, SB_LINEDOWN); return 0;
      case VK_PRIOR: scroll(WM_VSCROLL, SB_PAGEUP); return 0;
      case VK_NEXT: scroll(WM_VSCROLL, SB_PAGEDOWN); return 0;
      case VK_HOME: scroll(WM_VSCROLL, SB_TOP); return 0;
      case VK_END: scroll(WM_VSCROLL, SB_BOTTOM); return 0;
      case VK_LEFT: scroll(WM_HSCROLL, SB_LINELEFT); return 0;
      case VK_RIGHT: scroll(WM_HSCROLL, SB_LINERIGHT); return 0;
      default: break;
    }
  }
  switch (vk) {
    case VK_BACK:
      if (sel) target = model_->GetParent(sel);
      break;
    case VK_UP: target = sel ? layout_.PrevVisible(sel) : layout_.TopItem(); break;
    case VK_DOWN: target = sel ? layout_.NextVisible(sel) : layout_.TopItem(); break;
    case VK_HOME: target = layout_.FirstItem(); break;
    case VK_END: target = layout_.LastVisible(); break;
    case VK_PRIOR: {
      // Page Up goes first to the top row on screen. From there, or from above it, it goes back a
      // page less one row: with the top at 10, pages of 5 rows and the selection at 10, the target
      // is row 6.
      int row = layout_.TopRow();
      const int at = selRow();
      if (at >= 0 && at <= row) row = at - (page - 1);
      target = layout_.ItemAt(std::max(0, row));
      break;
    }
    case VK_NEXT: {
      // Page Down mirrors this with the last full row: top 10 and a page of 5 give row 14, and
      // from row 14 the next target is 18.
      int row = layout_.TopRow() + page - 1;
      const int at = selRow();
      if (at >= row) row = at + page - 1;
      // The inner max keeps the upper bound from falling to -1 in an empty tree, since std::clamp
      // needs its bounds in order.
      target = layout_.ItemAt(std::clamp(row, 0, std::max(0, layout_.TotalRows() - 1)));
      break;
    }
    // Left closes an open item first and climbs to the parent on the next press. Right is the
    // reverse: it opens, then steps to the first child, and does nothing on an item without
    // children.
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
  // Cases that only expand, edit or notify leave the target null, so the selection stays. Alive is
  // asked again because the program may have destroyed the window during those calls.
  if (target && Alive()) Select(target, TVC_BYKEYBOARD, true);
  return 0;
}

LRESULT TreeViewControl::OnChar(WPARAM wParam) {
  const auto ch = static_cast<WCHAR>(wParam);
  // Used up by one character: a further one that has no key press of its own is not credited to
  // this key.
  const UINT keyDown = lastKeyDown_;
  lastKeyDown_ = 0;
  if (!model_) return 0;
  // The keypad's +, - and * acted on their key press; the main keyboard's are typed.
  if (keyDown == VK_ADD || keyDown == VK_SUBTRACT || keyDown == VK_MULTIPLY) return 0;
  // Backspace, Return, Escape and Ctrl with a letter arrive as control characters and must not
  // enter the prefix.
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
  // The subtraction is unsigned, so the elapsed time stays right when the tick count wraps round
  // to zero.
  if (searchPrefix_.empty() || now - searchTime_ > kSearchTimeoutMs) searchPrefix_.clear();
  searchTime_ = now;
  searchPrefix_ += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  std::wstring prefix = searchPrefix_;
  // One letter typed repeatedly steps through the items that begin with it: "aa" is searched as
  // "a" from the next item. The member keeps both letters, so a "b" typed next searches for "aab".
  const bool repeated = std::all_of(prefix.begin(), prefix.end(), [&](wchar_t c) { return c == prefix[0]; });
  bool fromNext = prefix.size() == 1;
  if (repeated && prefix.size() > 1) {
    prefix.resize(1);
    fromNext = true;
  }
  // With no selection, or one hidden under a collapsed parent, the search starts from the first
  // item.
  HTREEITEM start = selected_ && layout_.IsVisible(selected_) ? selected_ : layout_.FirstItem();
  if (!start) return;
  // A longer prefix tests the current item first: after "a" has led to "Alpha", typing "l" stays
  // there instead of moving to another match.
  HTREEITEM item = fromNext ? layout_.NextVisible(start) : start;
  if (!item) item = layout_.FirstItem();
  // The walk wraps at the end of the tree and stops on coming back here, so it ends even when
  // nothing matches. When it began one past the current item, that item is tested last.
  HTREEITEM const first = item;
  do {
    const std::wstring text = Lower(Utf8ToWide(model_->GetText(item)));
    // compare cuts the range to the label's length, so a label shorter than the prefix is simply
    // unequal.
    if (text.compare(0, prefix.size(), prefix) == 0) {
      if (item != selected_) Select(item, TVC_BYKEYBOARD, true);
      return;
    }
    item = layout_.NextVisible(item);
    if (!item) item = layout_.FirstItem();
  } while (item != first);
}

// ---- Buttons ------------------------------------------------------------------------

LRESULT TreeViewControl::OnLButtonDown(LPARAM lParam) {
  HideTip();
  KillTimer(hwnd_, kEditTimer);
  pendingEdit_ = nullptr;
  // Read before EndEdit, which hands the focus from the edit window back to the tree. Read later,
  // the click that closes an edit would count as one on a focused tree and could start another
  // edit.
  const bool hadFocus = GetFocus() == hwnd_;
  // The click ends a label edit, keeping its text; the program may relayout or delete in
  // answer, so the hit is tested afterwards.
  if (edit_) EndEdit(false);
  if (!Alive()) return 0;
  TVHITTESTINFO info;
  info.pt = PointFromParam(lParam);
  HTREEITEM item = HitTest(&info);
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  // SetFocus runs the focus handler before it returns, and the program may destroy the window when
  // told of NM_SETFOCUS.
  if (!Alive()) return 0;
  leftPressed_ = true;
  if (!item) return 0;
  if (info.flags & TVHT_ONITEMBUTTON) {
    Expand(item, TVE_TOGGLE, true);
    return 0;
  }
  // Read before Select changes the selection: the click that selects an item does not edit it, a
  // later click on its label does.
  const bool wasSelected = item == selected_;
  Select(item, TVC_BYMOUSE, true);
  if (!Alive()) return 0;
  if (wasSelected && hadFocus && (info.flags & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS)) {
    pendingEdit_ = item;
    // The wait gives OnLButtonDblClk time to cancel the edit if this proves to be the first half
    // of a double click.
    SetTimer(hwnd_, kEditTimer, GetDoubleClickTime(), nullptr);
  }
  return 0;
}

LRESULT TreeViewControl::OnLButtonUp() {
  // A release whose press went to another window is not a click.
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
  // The second press of a pair comes here and not to OnLButtonDown, so its release reports
  // NM_CLICK too.
  leftPressed_ = true;
  // Two quick presses on a button toggle twice, once in OnLButtonDown and once here.
  if (item && (info.flags & TVHT_ONITEMBUTTON)) {
    Expand(item, TVE_TOGGLE, true);
    return 0;
  }
  // A nonzero answer means the program has dealt with the double click, so the item is not
  // toggled.
  if (NotifySimple(NM_DBLCLK) || !Alive()) return 0;
  if (item && (info.flags & TVHT_ONITEMLABEL)) Expand(item, TVE_TOGGLE, true);
  return 0;
}

LRESULT TreeViewControl::OnRButtonDown() {
  HideTip();
  // Only the press is recorded; the selection stays as it is, and OnRButtonUp sends the
  // notification.
  rightPressed_ = true;
  return 0;
}

LRESULT TreeViewControl::OnRButtonUp() {
  if (!rightPressed_) return 0;
  rightPressed_ = false;
  NotifySimple(NM_RCLICK);
  return 0;
}

// ---- Scrolling ----------------------------------------------------------------------

LRESULT TreeViewControl::OnScroll(int bar, WPARAM wParam) {
  layout_.Update();
  const int code = LOWORD(wParam);
  if (code == SB_ENDSCROLL) return 0;
  // The message carries just 16 bits of the position: row 70000 would arrive as 4464. For thumb
  // moves the full value is fetched below, and this one stays as the fallback.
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
  // Fine-grained wheels send parts of a notch, so they are summed: of three deltas of 40, the
  // first two do nothing and the third scrolls one notch.
  wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
  // Division rounds toward zero, so both directions behave alike: -180 gives -1 notch and leaves
  // -60 for later.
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
  // Shift with the vertical wheel ends up here too, so both share this remainder.
  hwheelRemainder_ += delta;
  const int notches = hwheelRemainder_ / WHEEL_DELTA;
  if (notches == 0) return 0;
  hwheelRemainder_ -= notches * WHEEL_DELTA;
  layout_.Update();
  // A positive delta goes right: one notch at three characters moves 30 pixels.
  HScrollTo(layout_.HScroll() + notches * static_cast<int>(chars) * kHorzLine);
  return 0;
}

// ---- Hover --------------------------------------------------------------------------

LRESULT TreeViewControl::OnMouseMove(LPARAM lParam) {
  // A leave request serves once, so it is renewed on the first move after each leave; if it fails,
  // the flag stays false and the next move tries again.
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
  // The button is compared as well because its glyph changes colour when the pointer moves between
  // it and the rest of the same item.
  if (item != hot_ || onButton != hotButton_) {
    if (Explorer()) {
      InvalidateItem(hot_);
      InvalidateItem(item);
    }
    hot_ = item;
    hotButton_ = onButton;
  }
  HTREEITEM candidate = onLabel ? item : nullptr;
  // Returning here lets a running delay run on, and keeps a tip that was hidden from coming back
  // while the pointer stays on the same label.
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
  // Forgotten so that coming back to the same label starts the delay afresh.
  tipCandidate_ = nullptr;
  if (hot_) {
    if (Explorer()) InvalidateItem(hot_);
    hot_ = nullptr;
    hotButton_ = false;
  }
  return 0;
}

// ---- Timers and focus ---------------------------------------------------------------

LRESULT TreeViewControl::OnTimer(WPARAM wParam) {
  const UINT_PTR id = wParam;
  // Window timers repeat until killed; this makes each of them fire once.
  KillTimer(hwnd_, id);
  if (id == kEditTimer) {
    HTREEITEM item = pendingEdit_;
    pendingEdit_ = nullptr;
    // The selection or the focus may have moved during the wait, and then the edit is dropped.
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

// ---- Info tips ----------------------------------------------------------------------

void TreeViewControl::ShowTip() {
  HTREEITEM item = tipCandidate_;
  if (!item || !model_ || edit_ || !Tooltip()) return;
  const TreeRow* row = layout_.RowOnScreen(item);
  if (!row) return;
  const RECT label = layout_.LabelRect(*row);
  // A label that fits within the client area needs no tip.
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
    // The program may have filled the buffer to its end; this guarantees a terminator before it is
    // read back as a string.
    buffer.back() = L'\0';
    text = buffer.data();
  }
  if (text.empty()) return;
  // The tip goes over the label's own top left corner, in the tree's font, so that its text stands
  // in for the cut-off one.
  POINT at{label.left, label.top};
  ClientToScreen(hwnd_, &at);
  SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowTextW(tooltip_, text.c_str());
  SendMessageW(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, 0);
  tipItem_ = item;
  // With a double-click time of 500 ms the tip stays for 5 seconds.
  SetTimer(hwnd_, kTipPopTimer, kTipShowFactor * GetDoubleClickTime(), nullptr);
}

HWND TreeViewControl::Tooltip() {
  // Created on first need and kept for later tips.
  if (tooltip_ || (Style() & TVS_NOTOOLTIPS) || !Alive()) return tooltip_;
  // Transparent to the pointer: a tip shown under it must not take it from the tree.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT, TOOLTIPS_CLASSW,
                             nullptr, WS_POPUP, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
  if (tooltip_) SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return tooltip_;
}

void TreeViewControl::HideTip() {
  // Both timers go even when no tip is shown, which cancels one still waiting to appear. The
  // candidate is left alone, so OnMouseMove starts no new delay until the pointer changes label.
  KillTimer(hwnd_, kTipTimer);
  KillTimer(hwnd_, kTipPopTimer);
  if (!tipItem_) return;
  tipItem_ = nullptr;
  if (tooltip_) SendMessageW(tooltip_, TTM_TRACKACTIVATE, FALSE, 0);
}

}  // namespace platform
