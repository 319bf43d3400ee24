/*
 * A single-line text field that keeps its own text, selection, undo record and horizontal scroll
 * offset. Keyboard, mouse, clipboard and EM_ messages come in through Handle. Edits pass through
 * ReplaceSelection or DeleteRange to Replace, which records the undo step, changes the text and
 * the cached text runs, and repaints what moved; caret moves go through Select. The selection lies
 * between anchor_ and caret_, in either order, and the text runs turn positions into pixels for
 * painting and hit testing. The parent is told of a change last, by NotifyChange, since it may
 * destroy the control in reply.
 */
#include "controls/EditControl.h"

#include <algorithm>
#include <cstring>

#include "platform/CommCtrl.h"
#include "platform/TextConv.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "base/TextBuffer.h"
#include "gdi/DeviceContext.h"
#include "gdi/CursorStops.h"
#include "gdi/FontCache.h"
#include "wm/Clipboard.h"
#include "wm/WindowManager.h"
#include "controls/SystemClasses.h"

namespace platform {
namespace {

// Marks the caret's timer; OnTimer passes a timer with another id to the default procedure.
constexpr UINT_PTR kBlinkTimer = 1;
// Pixels kept free at the left and right of the text; see TextArea.
constexpr int kMargin = 2;
// The limit in force until EM_LIMITTEXT sets one, and again after EM_LIMITTEXT with 0.
constexpr std::size_t kMaxLimit = 0x7FFFFFFE;

bool IsWordChar(wchar_t c) {
  if ((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_') return true;
  // From 0xC0 up, characters count as letters except the multiplication and division signs, the
  // ideographic space and the general punctuation block. A run of Chinese characters is thus one
  // word.
  return c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0x3000 && !(c >= 0x2000 && c <= 0x206F);
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == 0xA0 || c == 0x3000; }

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative.
bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

// Runs during WM_NCCREATE, so the window's initial title becomes the text without a WM_SETTEXT or
// an EN_CHANGE.
EditControl::EditControl(HWND hwnd, const CREATESTRUCTW& create) : ControlWindow(hwnd), limit_(kMaxLimit) {
  if (create.lpszName) text_ = create.lpszName;
}

LRESULT EditControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto painted = AnswerPaintMessage(hwnd_, msg, wParam, PrintClient::kDraw, [this](HDC dc) { Paint(dc); })) {
    return *painted;
  }
  switch (msg) {
    case WM_CHAR: return OnChar(wParam);
    case WM_KEYDOWN: return OnKeyDown(wParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(lParam);
    case WM_MOUSEMOVE: return OnMouseMove(lParam);
    case WM_LBUTTONUP: return OnLButtonUp();
    case WM_MBUTTONDOWN: return OnMButtonDown(lParam);
    case WM_CONTEXTMENU: return OnContextMenu(lParam);
    case WM_COPY: return OnCopy();
    case WM_CUT: return OnCut();
    case WM_PASTE: return OnPaste();
    case WM_CLEAR: return OnClear();
    case WM_UNDO:
    case EM_UNDO: return OnUndo();
    case EM_CANUNDO: return undo_ ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: undo_.reset(); return 0;
    case EM_REPLACESEL: return OnReplaceSel(wParam, lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged();
    case WM_SETFOCUS: return OnSetFocus();
    case WM_KILLFOCUS: return OnKillFocus();
    case WM_TIMER: return OnTimer(wParam, lParam);
    case WM_SIZE: return OnSize();
    case WM_ENABLE: return OnEnable();
    case WM_SETFONT: return OnSetFont(wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(font_));
    case WM_SETTEXT: return OnSetText(lParam);
    case WM_GETTEXT: return OnGetText(wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    // Tells a dialog to leave characters and arrow keys to the control, and that EM_SETSEL may be
    // used to select its text when it gets the focus.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case EM_GETSEL: return OnGetSel(wParam, lParam);
    case EM_SETSEL: return OnSetSel(wParam, lParam);
    case EM_LIMITTEXT: return OnLimitText(wParam);
    case WM_DESTROY: return OnDestroy();
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    // The composition is drawn by Paint, at the caret. Answering here keeps the message from the
    // default procedure.
    case WM_IME_ENDCOMPOSITION: Repaint(); return 0;
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

LRESULT EditControl::OnLButtonUp() {
  StopSelecting();
  return 0;
}

LRESULT EditControl::OnCaptureChanged() {
  selecting_ = false;
  return 0;
}

LRESULT EditControl::OnSetFocus() {
  // Set first: OfferSelection and RestartBlink both do nothing while the control is unfocused.
  focused_ = true;
  OfferSelection();
  RestartBlink();
  Repaint();
  NotifyParentCommand(EN_SETFOCUS);
  return 0;
}

LRESULT EditControl::OnKillFocus() {
  if (mirrorStale_) MirrorWindowText();
  focused_ = false;
  caretShown_ = false;
  KillTimer(hwnd_, kBlinkTimer);
  StopSelecting();
  Repaint();
  // Comes last, as the parent may destroy the control while it handles this.
  NotifyParentCommand(EN_KILLFOCUS);
  return 0;
}

LRESULT EditControl::OnTimer(WPARAM wParam, LPARAM lParam) {
  if (wParam != kBlinkTimer) return DefWindowProcW(hwnd_, WM_TIMER, wParam, lParam);
  // Each phase as long as the desktop says now, so that a changed setting takes hold.
  const UINT blink = GetCaretBlinkTime();
  if (blink == INFINITE) {
    KillTimer(hwnd_, kBlinkTimer);
    // With blinking switched off the caret stays lit instead of stopping in whichever phase it
    // was.
    caretShown_ = focused_;
  } else {
    caretShown_ = focused_ && !caretShown_;
    SetTimer(hwnd_, kBlinkTimer, blink, nullptr);
  }
  const int x = PrefixWidth(caret_);
  // An empty span is enough, since RepaintSpan widens it by a few pixels to take in the caret's
  // column.
  RepaintSpan(x, x);
  return 0;
}

LRESULT EditControl::OnSize() {
  // A wider window could leave blank space after scrolled text, so the view is filled first and
  // the caret brought back into sight afterwards.
  FillView();
  EnsureCaretVisible();
  Repaint();
  return 0;
}

LRESULT EditControl::OnEnable() {
  Repaint();
  return 0;
}

LRESULT EditControl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  font_ = reinterpret_cast<HFONT>(wParam);
  // The cached runs were measured in the old font and must go before FillView measures the text.
  runsValid_ = false;
  FillView();
  EnsureCaretVisible();
  if (LOWORD(static_cast<ULONG_PTR>(lParam))) Repaint();
  return 0;
}

LRESULT EditControl::OnSetText(LPARAM lParam) {
  const auto* text = reinterpret_cast<LPCWSTR>(lParam);
  SetText(text ? std::wstring_view(text) : std::wstring_view());
  NotifyChange();
  return TRUE;
}

LRESULT EditControl::OnGetText(WPARAM wParam, LPARAM lParam) {
  // wParam counts the terminating NUL, the result does not: "abcdef" into a buffer of 4 gives
  // "abc" and returns 3.
  return static_cast<LRESULT>(CopyToBuffer(text_, reinterpret_cast<LPWSTR>(lParam), wParam));
}

LRESULT EditControl::OnGetSel(WPARAM wParam, LPARAM lParam) {
  const auto start = static_cast<DWORD>(SelStart());
  const auto end = static_cast<DWORD>(SelEnd());
  if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = start;
  if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = end;
  // The result has 16 bits for each end, so position 70000 is returned as 65535; the pointers
  // receive the full values.
  return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
}

LRESULT EditControl::OnSetSel(WPARAM wParam, LPARAM lParam) {
  // Taken as signed 32-bit values, so that -1 is recognised however the sender widened it. (0, -1)
  // selects the whole text and (-1, n) drops the selection at the caret. With start beyond end,
  // the caret lands at the lower position.
  auto start = static_cast<long long>(static_cast<int>(wParam));
  auto end = static_cast<long long>(static_cast<int>(lParam));
  const auto size = static_cast<long long>(text_.size());
  if (start < 0) {
    Select(caret_, caret_);
    return 0;
  }
  if (end < 0 || end > size) end = size;
  start = std::min(start, size);
  Select(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
  return 0;
}

LRESULT EditControl::OnLimitText(WPARAM wParam) {
  // Limits later insertions; text already longer than the limit is not cut.
  limit_ = wParam == 0 ? kMaxLimit : std::min<std::size_t>(wParam, kMaxLimit);
  return 0;
}

LRESULT EditControl::OnDestroy() {
  if (mirrorStale_) MirrorWindowText();
  KillTimer(hwnd_, kBlinkTimer);
  return DefWindowProcW(hwnd_, WM_DESTROY, 0, 0);
}

// Draws the layers from back to front: background, text, selection, composition, caret. Positions
// in the text runs count from the start of the text, so x0 is added to get client coordinates; it
// goes negative once the view has scrolled.
void EditControl::Paint(HDC hdc) {
  DeviceContext* dc = DeviceContext::FromHandle(hdc);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  dc->Fill(client, GetSysColor(COLOR_WINDOW));

  int saved = dc->Save();
  dc->Select(ControlFont(font_));
  dc->bkMode = TRANSPARENT;
  bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  dc->textColor = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);

  RECT area = TextArea();
  int lineHeight = dc->TextMetrics().tmHeight;
  int top = std::max(0, (static_cast<int>(client.bottom) - lineHeight) / 2);
  int x0 = area.left - scroll_;
  const TextRuns& runs = Runs();
  dc->IntersectClip(area);
  // Only what the paint is to cover: a keystroke repaints the columns it changed.
  const RECT clip = dc->ClipBox();
  // The visible part in text coordinates. With area.left 2 and scroll_ 50, x0 is -48, and a clip
  // starting at 30 gives max(50, 78) = 78: the runs left of that are not needed.
  const int seenLeft = std::max<int>(scroll_, clip.left - x0);
  const int seenRight = std::min<int>(scroll_ + static_cast<int>(area.right - area.left), clip.right - x0);
  runs.Draw(*dc, x0, top, seenLeft, seenRight, text_);

  // The selected stretch is drawn a second time in highlight colours, clipped to its own
  // rectangle, so a glyph crossing the edge changes colour exactly there. Without the focus the
  // selection is kept but not shown.
  if (focused_ && SelStart() != SelEnd()) {
    int saved2 = dc->Save();
    RECT sel = {x0 + runs.X(SelStart()), top, x0 + runs.X(SelEnd()), top + lineHeight};
    dc->IntersectClip(sel);
    dc->Fill(sel, GetSysColor(COLOR_HIGHLIGHT));
    dc->textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    runs.Draw(*dc, x0, top, std::max<int>(seenLeft, sel.left - x0), std::min<int>(seenRight, sel.right - x0), text_);
    dc->Restore(saved2);
  }
  // A caret at the far right is held in the last column of the area, where the clip still lets it
  // show.
  int caretX = std::min(x0 + runs.X(caret_), static_cast<int>(area.right) - 1);
  // What an input method composes shows at the caret, underlined, over what follows it.
  const std::wstring_view preedit = Wm().Input().PreeditFor(hwnd_);
  if (focused_ && !preedit.empty()) {
    const Font& font = *TextFont();
    const std::string composed = WideToUtf8(preedit);
    const int width = FontCache::Instance().MeasureLine(font, composed).cx;
    dc->Fill({caretX, top, caretX + width, top + lineHeight}, GetSysColor(COLOR_WINDOW));
    dc->TextOutUtf8(caretX, top, composed);
    dc->Fill({caretX, top + lineHeight - 1, caretX + width, top + lineHeight}, GetSysColor(COLOR_WINDOWTEXT));
    const std::wstring_view before = preedit.substr(0, Wm().Input().PreeditCaret());
    // The caret moves on by the width of the part of the composition that lies before the input
    // method's own caret.
    caretX = std::min(caretX + FontCache::Instance().MeasureLine(font, WideToUtf8(before)).cx,
                      static_cast<int>(area.right) - 1);
  }
  if (focused_ && caretShown_) dc->Fill({caretX, top, caretX + 1, top + lineHeight}, GetSysColor(COLOR_WINDOWTEXT));
  // Reported in both blink phases, since the input side needs the caret's place, not its
  // visibility.
  if (focused_) Wm().Input().SetTextCaret(hwnd_, {caretX, top, caretX + 1, top + lineHeight});
  dc->Restore(saved);
}

LRESULT EditControl::OnChar(WPARAM wParam) {
  // Backspace is taken from its key-down: whether a keyboard also gives a character for
  // it differs between input paths.
  const auto ch = static_cast<wchar_t>(wParam);
  // Control characters, such as those of Enter, Tab and Escape, are not text for this field.
  if (ch < 0x20 || ch == 0x7F) return 0;
  // Ctrl shortcuts are handled on key-down. Ctrl with Alt passes, because that is how AltGr
  // arrives, and many layouts type characters such as @ with it.
  if (KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) return 0;
  if (ReplaceSelection(std::wstring_view(&ch, 1), Edit::Typing)) NotifyChange();
  return 0;
}

LRESULT EditControl::OnKeyDown(WPARAM wParam) {
  const auto vk = static_cast<UINT>(wParam);
  bool shift = KeyDown(VK_SHIFT);
  bool ctrl = KeyDown(VK_CONTROL);
  std::size_t target = caret_;
  switch (vk) {
    case VK_LEFT:
      // A plain arrow first collapses a selection to its edge: with 3 to 7 selected, Left goes to
      // 3 and Right to 7, wherever the caret was.
      if (!shift && SelStart() != SelEnd() && !ctrl) target = SelStart();
      else target = ctrl ? WordLeft(caret_) : PreviousCursorStop(text_, caret_);
      break;
    case VK_RIGHT:
      if (!shift && SelStart() != SelEnd() && !ctrl) target = SelEnd();
      else target = ctrl ? WordRight(caret_) : NextCursorStop(text_, caret_);
      break;
    case VK_HOME: target = 0; break;
    case VK_END: target = text_.size(); break;
    case VK_BACK:
      if (SelStart() != SelEnd()) {
        DeleteRange(SelStart(), SelEnd());
      } else if (caret_ > 0) {
        DeleteRange(BackspaceStart(text_, caret_), caret_, Edit::Backspace);
      } else {
        // Nothing to delete: leaving here keeps a false EN_CHANGE from the parent. VK_DELETE at
        // the end of the text does the same.
        return 0;
      }
      NotifyChange();
      return 0;
    case VK_DELETE:
      if (shift && !ctrl) return OnCut();
      if (SelStart() != SelEnd()) {
        DeleteRange(SelStart(), SelEnd());
      } else if (caret_ < text_.size()) {
        DeleteRange(caret_, NextCursorStop(text_, caret_), Edit::Delete);
      } else {
        return 0;
      }
      NotifyChange();
      return 0;
    case VK_INSERT:
      if (ctrl && !shift) return OnCopy();
      if (shift && !ctrl) return OnPaste();
      return 0;
    // Letter keys have their capital's character code as virtual key, whatever the state of Shift.
    case 'A':
      if (ctrl) Select(0, text_.size());
      return 0;
    case 'C': return ctrl ? OnCopy() : 0;
    case 'X': return ctrl ? OnCut() : 0;
    case 'V': return ctrl ? OnPaste() : 0;
    case 'Z': return ctrl ? OnUndo() : 0;
    default: return 0;  // the Menu key among them: its menu comes with its release (DefWindowProcW)
  }
  // Shift keeps the anchor, so the selection grows or shrinks with the caret; without it both ends
  // move together.
  Select(shift ? anchor_ : target, target);
  return 0;
}

LRESULT EditControl::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != hwnd_) {
    SetFocus(hwnd_);
    // The focus handlers may have destroyed the control or sent the focus elsewhere; a selection
    // must not start then.
    if (!Alive() || GetFocus() != hwnd_) return 0;
  }
  std::size_t pos = CharFromX(PointFromParam(lParam).x);
  Select((wParam & MK_SHIFT) ? anchor_ : pos, pos);
  // Set by hand, because Select ends an undo group only when the position changes, and a click on
  // the caret's own place does not.
  lastEdit_ = Edit::Other;
  selecting_ = true;
  SetCapture(hwnd_);
  return 0;
}

LRESULT EditControl::OnMouseMove(LPARAM lParam) {
  if (selecting_) Select(anchor_, CharFromX(PointFromParam(lParam).x));
  return 0;
}

LRESULT EditControl::OnLButtonDblClk(LPARAM lParam) {
  std::size_t pos = CharFromX(PointFromParam(lParam).x);
  if (text_.empty()) return 0;
  // A double-click past the last character takes the one before it: in "foo bar" position 7 probes
  // 6 and selects 4 to 7. The check for empty text above keeps pos - 1 from wrapping.
  std::size_t probe = pos < text_.size() ? pos : pos - 1;
  auto same = [&](wchar_t c) {
    wchar_t ref = text_[probe];
    if (IsWordChar(ref)) return IsWordChar(c);
    if (IsSpace(ref)) return IsSpace(c);
    // Other symbols form a class of their own, so a double-click on "+=" selects both characters.
    return !IsWordChar(c) && !IsSpace(c);
  };
  std::size_t from = probe;
  while (from > 0 && same(text_[from - 1])) --from;
  std::size_t to = probe + 1;
  while (to < text_.size() && same(text_[to])) ++to;
  Select(from, to);
  selecting_ = false;
  return 0;
}

// Replaces the whole text from outside: the caret, the scroll offset and the undo record belong to
// the old text and start afresh. The limit is not applied here.
void EditControl::SetText(std::wstring_view text) {
  text_.assign(text);
  undo_.reset();
  lastEdit_ = Edit::Other;
  runsValid_ = false;
  anchor_ = caret_ = 0;
  scroll_ = 0;
  MirrorWindowText();
  RestartBlink();
  Repaint();
}

// Puts text in place of the selection, or at the caret when there is none. Returns false, after a
// beep and with nothing changed, if there is nothing to do or the result would not fit; callers
// send EN_CHANGE only on true.
bool EditControl::ReplaceSelection(std::wstring_view text, Edit kind) {
  std::size_t from = SelStart();
  std::size_t to = SelEnd();
  std::size_t kept = text_.size() - (to - from);
  // Room counts the selection as already gone: a limit of 10 with 8 characters, 3 of them
  // selected, keeps 5 and admits 5 more. Longer text is cut to fit, and the test avoids wrapping
  // when the text already exceeds the limit.
  std::size_t room = limit_ > kept ? limit_ - kept : 0;
  if (text.size() > room) text = text.substr(0, room);
  if (text.empty() && from == to) {
    MessageBeep(0);
    return false;
  }
  std::wstring next = text_;
  next.replace(from, to - from, text);
  // Without ES_AUTOHSCROLL the view cannot scroll, so the outcome is measured on a copy first and
  // refused if it is wider than the area.
  if (!AutoScroll()) {
    RECT area = TextArea();
    if (!next.empty() && FontCache::Instance().MeasureLine(*TextFont(), WideToUtf8(next)).cx > area.right - area.left) {
      MessageBeep(0);
      return false;
    }
  }
  Replace(from, to, text, kind);
  return true;
}

void EditControl::DeleteRange(std::size_t from, std::size_t to, Edit kind) { Replace(from, to, {}, kind); }

// The one path for edits other than undo and SetText. The order matters: the removed text and the
// old width are read before text_ changes, and the runs are updated before anything measures the
// new text.
void EditControl::Replace(std::size_t from, std::size_t to, std::wstring_view text, Edit kind) {
  KeepForUndo(from, text_.substr(from, to - from), text.size(), kind);
  const int scrolled = scroll_;
  const int oldEnd = PrefixWidth(text_.size());
  text_.replace(from, to - from, text);
  Changed(from, to - from, text.size());
  // Set directly and not through Select, which would reset lastEdit_ and so end the undo group
  // after each keystroke.
  anchor_ = caret_ = from + text.size();
  mirrorStale_ = true;
  EnsureCaretVisible(!text.empty());
  RestartBlink();
  // Unscrolled, only what follows the change moved: the caret and selection were in it.
  if (scroll_ == scrolled) {
    // Reaches to the wider of the two ends, so that columns vacated by shorter text are cleared:
    // from 120 pixels down to 110, the repaint still goes to 120.
    RepaintSpan(PrefixWidth(from), std::max(oldEnd, PrefixWidth(text_.size())));
  } else {
    Repaint();
  }
}

// Joins an edit to the last record when it is of the same kind and adjoins it; otherwise it starts
// a new record. There is one record, so an unjoined edit replaces what could be undone before.
void EditControl::KeepForUndo(std::size_t from, std::wstring removed, std::size_t inserted, Edit kind) {
  const bool same = undo_ && kind != Edit::Other && kind == lastEdit_;
  lastEdit_ = kind;
  // Typing "abc" at 5 starts with {5, "", 1}; the next character comes at 6 = 5 + 1 and makes
  // inserted 2, then 3. Characters typed after one that replaced a selection join it too, so one
  // undo brings the selection back.
  if (same && kind == Edit::Typing && removed.empty() && from == undo_->from + undo_->inserted) {
    undo_->inserted += inserted;
  } else if (same && kind == Edit::Backspace && undo_->inserted == 0 && from + removed.size() == undo_->from) {
    undo_->from = from;
    undo_->removed.insert(0, removed);
  } else if (same && kind == Edit::Delete && undo_->inserted == 0 && from == undo_->from) {
    undo_->removed += removed;
  } else {
    undo_ = UndoRecord{from, std::move(removed), inserted};
  }
}

// Swaps the recorded change with its opposite. After typing "abc" at 5, undo removes it and leaves
// {5, "abc", 0}, from which the next undo inserts it again. The text put back ends up selected.
LRESULT EditControl::OnUndo() {
  if (!undo_) return FALSE;
  const UndoRecord done = *undo_;
  const std::size_t to = std::min(text_.size(), done.from + done.inserted);
  std::wstring inserted = text_.substr(done.from, to - done.from);
  text_.replace(done.from, to - done.from, done.removed);
  Changed(done.from, to - done.from, done.removed.size());
  // Undoing again puts back what this took away.
  undo_ = UndoRecord{done.from, std::move(inserted), done.removed.size()};
  lastEdit_ = Edit::Other;
  mirrorStale_ = true;
  Select(done.from, done.from + done.removed.size());
  NotifyChange();
  return TRUE;
}

std::wstring_view EditControl::SelectedText() const {
  return std::wstring_view(text_).substr(SelStart(), SelEnd() - SelStart());
}

LRESULT EditControl::OnCopy() {
  if (SelStart() == SelEnd() || !OpenClipboard(hwnd_)) return 0;
  const std::wstring_view text = SelectedText();
  EmptyClipboard();
  // One extra character for the terminating NUL that CF_UNICODETEXT requires.
  const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* chars = static_cast<wchar_t*>(GlobalLock(mem));
  std::memcpy(chars, text.data(), text.size() * sizeof(wchar_t));
  chars[text.size()] = L'\0';
  GlobalUnlock(mem);
  // On success the clipboard owns the memory and it must not be freed here; after a failure it is
  // still ours.
  if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  CloseClipboard();
  return 0;
}

LRESULT EditControl::OnCut() {
  if (SelStart() == SelEnd()) return 0;
  OnCopy();
  return OnClear();
}

LRESULT EditControl::OnClear() {
  if (SelStart() == SelEnd()) return 0;
  DeleteRange(SelStart(), SelEnd());
  NotifyChange();
  return 0;
}

LRESULT EditControl::OnPaste() {
  if (!OpenClipboard(hwnd_)) return 0;
  std::wstring text;
  bool any = false;
  if (const HGLOBAL mem = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(mem))) {
      // Copied out while the clipboard is open, since the memory belongs to the clipboard and may
      // go once it is closed.
      text.assign(chars, GlobalSize(mem) / sizeof(wchar_t));
      any = true;
      GlobalUnlock(mem);
    }
  }
  CloseClipboard();
  // Pasting waits until the clipboard is closed, because it notifies the parent, whose handler may
  // want to open the clipboard itself.
  if (any) PasteText(text);
  return 0;
}

void EditControl::PasteText(std::wstring_view text) {
  if (ReplaceSelection(SingleLineText(text))) NotifyChange();
}

LRESULT EditControl::OnReplaceSel(WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<LPCWSTR>(lParam);
  const std::optional<UndoRecord> kept = undo_;
  // A null text counts as empty: it deletes the selection, or beeps when there is none.
  if (ReplaceSelection(text ? std::wstring_view(text) : std::wstring_view())) NotifyChange();
  if (!wParam) undo_ = kept;
  return 0;
}

LRESULT EditControl::OnMButtonDown(LPARAM lParam) {
  // As every X program does: the middle button pastes the primary selection where it
  // is pressed.
  if (GetFocus() != hwnd_) {
    SetFocus(hwnd_);
    if (!Alive() || GetFocus() != hwnd_) return 0;
  }
  const std::size_t pos = CharFromX(PointFromParam(lParam).x);
  // Read before Select collapses the selection. The control may be gone afterwards, and should the
  // text have become shorter, Select clamps pos.
  const std::optional<std::wstring> text = ReadPrimarySelection();
  if (!Alive()) return 0;
  Select(pos, pos);
  lastEdit_ = Edit::Other;
  if (text) PasteText(*text);
  return 0;
}

LRESULT EditControl::OnContextMenu(LPARAM lParam) {
  if (GetFocus() != hwnd_) {
    SetFocus(hwnd_);
    if (!Alive() || GetFocus() != hwnd_) return 0;
  }
  POINT at = PointFromParam(lParam);
  // An lParam of -1 means the menu was asked for by keyboard, so there is no mouse point to use.
  if (lParam == -1) {
    // From the keyboard: under the caret.
    RECT client;
    GetClientRect(hwnd_, &client);
    at = POINT{static_cast<int>(TextArea().left) - scroll_ + PrefixWidth(caret_), client.bottom};
    ClientToScreen(hwnd_, &at);
  }
  const bool selected = SelStart() != SelEnd();
  const bool pasteable = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  if (!Alive()) return 0;
  const HMENU menu = CreatePopupMenu();
  auto add = [menu](bool enabled, UINT id, const wchar_t* text) {
    AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
  };
  // The items carry the messages they stand for as ids, so that the choice can be sent to the
  // window as it is. Select All is greyed when the whole text is selected, and also when there is
  // none.
  add(undo_.has_value(), WM_UNDO, L"&Undo");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(selected, WM_CUT, L"Cu&t");
  add(selected, WM_COPY, L"&Copy");
  add(pasteable, WM_PASTE, L"&Paste");
  add(selected, WM_CLEAR, L"&Delete");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(SelEnd() - SelStart() < text_.size(), EM_SETSEL, L"Select &All");
  const auto id = static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                                   at.x, at.y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  // The menu runs its own message loop, in which the control may be destroyed. An id of 0 means it
  // was closed without a choice.
  if (!Alive() || id == 0) return 0;
  // EM_SETSEL sent with two zeros would put the caret at the start, so Select All is carried out
  // directly.
  if (id == EM_SETSEL) {
    Select(0, text_.size());
  } else {
    SendMessageW(hwnd_, id, 0, 0);
  }
  return 0;
}

// Offers the selected text for middle-button pasting elsewhere. An empty selection offers nothing.
void EditControl::OfferSelection() {
  if (focused_ && SelStart() != SelEnd()) OwnPrimarySelection(SelectedText());
}

// Moves both ends of the selection, clamped to the text. A real move ends the current undo group,
// so typing after it is undone separately; the view, blink and repaint follow even without a move.
void EditControl::Select(std::size_t anchor, std::size_t caret) {
  anchor = std::min(anchor, text_.size());
  caret = std::min(caret, text_.size());
  const bool changed = anchor != anchor_ || caret != caret_;
  anchor_ = anchor;
  caret_ = caret;
  if (changed) {
    lastEdit_ = Edit::Other;
    OfferSelection();
  }
  EnsureCaretVisible();
  RestartBlink();
  Repaint();
}

std::size_t EditControl::SelStart() const { return std::min(anchor_, caret_); }
std::size_t EditControl::SelEnd() const { return std::max(anchor_, caret_); }

// Skips spaces, then takes one symbol or a whole word. In "foo, bar" the stops from the end are 5,
// 3 (before the comma) and 0.
std::size_t EditControl::WordLeft(std::size_t pos) const {
  while (pos > 0 && IsSpace(text_[pos - 1])) --pos;
  if (pos > 0 && !IsWordChar(text_[pos - 1])) return pos - 1;
  while (pos > 0 && IsWordChar(text_[pos - 1])) --pos;
  return pos;
}

// Takes one symbol or a word and then the spaces after it, to land at the start of the next word:
// in "foo, bar" from 0 to 3, 5 and 8.
std::size_t EditControl::WordRight(std::size_t pos) const {
  if (pos < text_.size() && !IsWordChar(text_[pos]) && !IsSpace(text_[pos])) ++pos;
  else
    while (pos < text_.size() && IsWordChar(text_[pos])) ++pos;
  while (pos < text_.size() && IsSpace(text_[pos])) ++pos;
  return pos;
}

// Falls back to the stock GUI font when the cache does not find the control's font, so that there
// is something to measure with.
std::shared_ptr<const Font> EditControl::TextFont() const {
  std::shared_ptr<const Font> font = FontCache::Instance().Find(ControlFont(font_));
  return font ? font : FontCache::Instance().StockGuiFont();
}

// Lays the text out on first need after a new text or font; the returned reference shows later
// edits too, as Changed updates the same object.
const TextRuns& EditControl::Runs() {
  if (!runsValid_) {
    runs_.Assign(TextFont(), text_);
    runsValid_ = true;
  }
  return runs_;
}

void EditControl::Changed(std::size_t from, std::size_t removed, std::size_t inserted) {
  // Invalid runs need no update: the next call of Runs lays out the whole text anyway.
  if (runsValid_) runs_.Update(text_, from, removed, inserted);
}

std::size_t EditControl::CharFromX(int x) {
  // From client to text coordinates: x 30 with a left edge of 2 and scroll_ 50 is 78. A drag
  // beyond the left end gives a value of 0 or less, which means the start of the text.
  const int target = x - TextArea().left + scroll_;
  return target <= 0 ? 0 : CursorStopAtOrBefore(text_, Runs().Nearest(target));
}

RECT EditControl::TextArea() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  // The right edge never falls left of the left one: a client 3 pixels wide gives 2 to 2, an empty
  // area, not a negative width.
  return {client.left + kMargin, client.top, std::max(client.left + kMargin, client.right - kMargin), client.bottom};
}

void EditControl::EnsureCaretVisible(bool typed) {
  // Every move of the caret comes through here: assistive technology hears of it.
  NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd_, OBJID_CARET, CHILDID_SELF);
  if (!AutoScroll()) {
    scroll_ = 0;
    return;
  }
  const RECT area = TextArea();
  const int width = std::max<int>(1, area.right - area.left);
  const int caretX = PrefixWidth(caret_);
  // Coming back from the left, the view shows a third of its width before the caret: width 90,
  // caret at 80 and scroll_ 100 give 80 - 30 = 50.
  if (caretX < scroll_) scroll_ = std::max(0, caretX - width / 3);
  // Moving right, the caret lands in the last column: at 250 with width 90, scroll_ becomes 161.
  // When typed, a further 30 leave room ahead, so that the next characters need no scroll and no
  // full repaint.
  if (caretX > scroll_ + width - 1) scroll_ = caretX - width + 1 + (typed ? width / 3 : 0);
}

void EditControl::FillView() {
  if (!AutoScroll()) return;
  const RECT area = TextArea();
  const int width = std::max<int>(1, area.right - area.left);
  const int total = PrefixWidth(text_.size());
  // Pulls scrolled text back to the right edge, keeping a column for the caret: 200 pixels of
  // text, width 90 and scroll_ 150 show only 50, so scroll_ drops to 111.
  if (scroll_ > 0 && total - scroll_ < width - 1) scroll_ = std::max(0, total - width + 1);
}

// Starts a fresh lit phase after each edit or move, so the caret stays visible while it is being
// moved.
void EditControl::RestartBlink() {
  if (!focused_) return;
  caretShown_ = true;
  const UINT blink = GetCaretBlinkTime();
  if (blink == INFINITE) KillTimer(hwnd_, kBlinkTimer);
  else SetTimer(hwnd_, kBlinkTimer, blink, nullptr);
}

void EditControl::StopSelecting() {
  if (!selecting_) return;
  // Cleared before the release, as ReleaseCapture sends WM_CAPTURECHANGED back into this object.
  selecting_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
}

void EditControl::Repaint() { InvalidateRect(hwnd_, nullptr, FALSE); }

void EditControl::RepaintSpan(int fromX, int toX) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int x0 = static_cast<int>(TextArea().left) - scroll_;
  // A little either side: the caret's column, and glyphs that reach past their advance.
  RECT span{std::max<int>(0, x0 + fromX - 3), 0, std::min<int>(client.right, x0 + toX + 4), client.bottom};
  if (span.right > span.left) InvalidateRect(hwnd_, &span, FALSE);
}

void EditControl::MirrorWindowText() {
  // The window manager's own copy answers where it does not ask us (DefWindowProcW's
  // WM_GETTEXT).  Typing leaves it behind, since the copy costs the text's length and
  // GetWindowTextW asks us; it is brought up to date when the focus or the window goes.
  mirrorStale_ = false;
  // Goes straight to the default procedure: sent to the window, the message would reach OnSetText
  // and reset the caret and the undo record.
  DefWindowProcW(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
}

void EditControl::NotifyChange() {
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  // Comes after the accessibility event because the parent may destroy the control here; callers
  // do not touch the window after this.
  NotifyParentCommand(EN_CHANGE);
}

bool EditControl::AutoScroll() const {
  return (static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)) & ES_AUTOHSCROLL) != 0;
}

void RegisterEditClass() {
  WNDCLASSW wc;
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive. No redraw styles are needed, since OnSize
  // repaints by itself.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &ControlWindowProc<EditControl>;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  wc.lpszClassName = WC_EDITW;
  RegisterClassW(&wc);
}

}  // namespace platform
