// Focus, activation, capture, input state, dialog navigation and the scroll-bar
// functions of WinUser.h.

#include <algorithm>
#include <vector>

#include "platform/WinUser.h"
#include "wm/NonClient.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

using platform::Window;
using platform::Wm;

HWND SetFocus(HWND hwnd) { return Wm().Focus().SetFocus(hwnd); }

HWND GetFocus() { return Wm().Focus().Focus(); }

HWND SetActiveWindow(HWND hwnd) {
  // A handle that is not a live window is refused here, before the activation state is touched.
  if (!Wm().FindLive(hwnd)) return nullptr;
  return Wm().Focus().SetActive(hwnd);
}

HWND GetActiveWindow() { return Wm().Focus().Active(); }

HWND SetCapture(HWND hwnd) { return Wm().Focus().SetCapture(hwnd); }

HWND GetCapture() { return Wm().Focus().Capture(); }

BOOL ReleaseCapture() { return Wm().Focus().ReleaseCapture() ? TRUE : FALSE; }

short GetKeyState(int virtualKey) { return Wm().Input().KeyState(virtualKey); }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) { return Wm().Input().Track(track) ? TRUE : FALSE; }

namespace {

// Every enabled, visible descendant in z/child order; `stops` marks the tab stops.
void CollectCandidates(HWND hwnd, std::vector<HWND>& all, std::vector<bool>& stops) {
  platform::WindowManager& wm = Wm();
  Window* w = wm.Find(hwnd);
  if (!w) return;
  for (HWND c : w->children) {
    Window* cw = wm.Find(c);
    // Skipping a hidden or disabled window skips its whole subtree, so an enabled control inside a
    // disabled group is not reached.
    if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
    // Both vectors grow together, so an index means the same window in each. A parent comes before
    // its children.
    all.push_back(c);
    stops.push_back((cw->style & WS_TABSTOP) != 0);
    CollectCandidates(c, all, stops);
  }
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!Wm().Find(dialog)) return nullptr;
  std::vector<HWND> all;
  std::vector<bool> stops;
  CollectCandidates(dialog, all, stops);
  const auto n = static_cast<long>(all.size());
  if (n == 0) return nullptr;
  const auto it = std::find(all.begin(), all.end(), control);
  // An unknown control starts just outside the list, so the first step lands on entry 0 going
  // forward or n - 1 going back.
  long at = it == all.end() ? (previous ? n : -1) : static_cast<long>(it - all.begin());
  const long step = previous ? -1 : 1;
  // Taking n steps wraps around to the control itself last, so a lone tab stop returns itself.
  for (long k = 0; k < n; ++k) {
    // In C++ the remainder of a negative number is negative. Stepping back from 0 among 5 gives
    // -1, then +5 and % 5 make it 4.
    at = ((at + step) % n + n) % n;
    if (stops[static_cast<std::size_t>(at)]) return all[static_cast<std::size_t>(at)];
  }
  return nullptr;
}

// TRUE tells the message loop that the message is used up and must not be dispatched as well.
BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  platform::WindowManager& wm = Wm();
  if (!msg || !wm.Find(dialog)) return FALSE;
  if (msg->hwnd != dialog && !wm.IsDescendant(dialog, msg->hwnd)) return FALSE;
  const bool tabDown = msg->message == WM_KEYDOWN && msg->wParam == VK_TAB;
  // The character is consumed along with the key; otherwise a tab could still be typed into a
  // control.
  const bool tabChar = msg->message == WM_CHAR && msg->wParam == L'\t';
  if (!tabDown && !tabChar) return FALSE;
  // The control with the message is asked first, so one that wants tabs for itself, such as a
  // multi-line editor, receives them.
  const LRESULT code = wm.Send(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return FALSE;
  if (tabDown) {
    // Moving by keyboard makes the focus marks visible from here on.
    wm.Send(msg->hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // The high bit of the key state means the key is down; Shift reverses the direction.
    const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND next = GetNextDlgTabItem(dialog, msg->hwnd, back ? TRUE : FALSE);
    if (next) SetFocus(next);
  }
  return TRUE;
}

namespace {

platform::ScrollBar* BarOf(HWND hwnd, int bar) {
  Window* w = Wm().Find(hwnd);
  if (!w) return nullptr;
  if (bar == SB_VERT) return &w->vbar;
  if (bar == SB_HORZ) return &w->hbar;
  // Only the two standard bars exist here; any other bar value is treated like a missing window.
  return nullptr;
}

void RedrawBar(HWND hwnd, int bar) {
  Window* w = Wm().Find(hwnd);
  // A bar that takes no room in the frame needs no repaint.
  if (w && !platform::IsEmpty(platform::NonClient::BarRect(*w, bar))) Wm().Paint().InvalidateFrame(hwnd);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  platform::ScrollBar* sb = BarOf(hwnd, bar);
  if (!sb || !info) return 0;
  // The state beforehand is kept so the event goes out only on a real change. Asking for 200 when
  // the position already sits at its limit of 90 clamps to 90 again and notifies nobody.
  SCROLLINFO before;
  before.fMask = SIF_ALL;
  sb->GetInfo(&before);
  const int pos = sb->SetInfo(*info);
  if (redraw) RedrawBar(hwnd, bar);
  if (before.nPos != pos || before.nMin != sb->Min() || before.nMax != sb->Max() || before.nPage != sb->Page())
    Wm().NotifyEvent(EVENT_OBJECT_VALUECHANGE, hwnd, bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL);
  return pos;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, SCROLLBARINFO* info) {
  Window* w = Wm().Find(hwnd);
  if (!w || !info || (idObject != OBJID_VSCROLL && idObject != OBJID_HSCROLL)) return FALSE;
  const int bar = idObject == OBJID_VSCROLL ? SB_VERT : SB_HORZ;
  const platform::ScrollBar& sb = bar == SB_VERT ? w->vbar : w->hbar;
  *info = SCROLLBARINFO();
  const RECT inWindow = platform::NonClient::BarRect(*w, bar);
  // A bar that is not shown still succeeds, with the invisible state set and the other fields left
  // at their defaults.
  if (platform::IsEmpty(inWindow) || !Wm().IsVisible(hwnd)) {
    info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return TRUE;
  }
  const POINT origin = Wm().WindowOrigin(hwnd);
  // The rectangle is in screen coordinates, while the thumb edges below are offsets from the start
  // of the bar.
  info->rcScrollBar = platform::Offset(inWindow, origin.x, origin.y);
  const bool vertical = bar == SB_VERT;
  const int length = vertical ? platform::Height(inWindow) : platform::Width(inWindow);
  const platform::ScrollGeometry g = sb.Measure(length);
  info->dxyLineButton = g.arrow;
  info->xyThumbTop = g.thumbStart;
  info->xyThumbBottom = g.thumbStart + g.thumbLength;
  if (!sb.Enabled()) info->rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
  return TRUE;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  platform::ScrollBar* sb = BarOf(hwnd, bar);
  if (!sb || !info) return FALSE;
  // Only the fields named in the caller's fMask are filled in, so it must be set beforehand.
  sb->GetInfo(info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  platform::ScrollBar* sb = BarOf(hwnd, bar);
  if (!sb) return 0;
  // Read before the update, because the previous position is the result, whereas SetScrollInfo
  // returns the new one.
  const int old = sb->Pos();
  SCROLLINFO info;
  // Naming only the position leaves range and page as they are; SetInfo still clamps it to them.
  info.fMask = SIF_POS;
  info.nPos = pos;
  sb->SetInfo(info);
  if (redraw) RedrawBar(hwnd, bar);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  platform::ScrollBar* sb = BarOf(hwnd, bar);
  // 0 can be a real position or mean that there is no such window or bar.
  return sb ? sb->Pos() : 0;
}
