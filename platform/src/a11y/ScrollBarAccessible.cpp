/*
 * Answers each question by asking the window for the bar's current state, so nothing goes stale
 * when it scrolls or is resized. A bar that is missing or hidden has no states and no extents.
 */
#include "a11y/ScrollBarAccessible.h"

#include <algorithm>

#include "platform/WinUser.h"

namespace platform::a11y {

// Element 0 of the state array describes the bar as a whole, the later ones its parts.
bool ScrollBarAccessible::Shown() const {
  SCROLLBARINFO info;
  return GetScrollBarInfo(hwnd_, id_, &info) && !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

SCROLLINFO ScrollBarAccessible::Info() const {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  // A failed call may leave the structure half filled, so a fresh one replaces it.
  if (!GetScrollInfo(hwnd_, id_ == OBJID_VSCROLL ? SB_VERT : SB_HORZ, &info)) info = SCROLLINFO();
  return info;
}

StateBits ScrollBarAccessible::States() {
  SCROLLBARINFO info;
  if (!GetScrollBarInfo(hwnd_, id_, &info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) return 0;
  StateBits bits = Bit(ATK_STATE_VISIBLE) | Bit(ATK_STATE_SHOWING);
  // A disabled bar still counts as visible and showing.
  if (!(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE)) bits |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
  bits |= Bit(id_ == OBJID_VSCROLL ? ATK_STATE_VERTICAL : ATK_STATE_HORIZONTAL);
  return bits;
}

std::optional<RECT> ScrollBarAccessible::ScreenExtents() {
  SCROLLBARINFO info;
  if (!GetScrollBarInfo(hwnd_, id_, &info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) return std::nullopt;
  return info.rcScrollBar;
}

double ScrollBarAccessible::Value() { return Info().nPos; }

double ScrollBarAccessible::Minimum() { return Info().nMin; }

// The last position the thumb can reach: the range less the page.
double ScrollBarAccessible::Maximum() {
  const SCROLLINFO info = Info();
  // With a range of 0 to 99 and a page of 10 the maximum is 90. A page of 0 counts as 1, giving
  // 99, and a page larger than the range gives the minimum.
  const int page = static_cast<int>(std::max<UINT>(info.nPage, 1));
  return std::max(info.nMin, info.nMax - page + 1);
}

}  // namespace platform::a11y
