/*
 * Holds a scroll bar's range, page and position, converts between positions and pixels along the
 * bar, and paints it in a themed or a classic look. SetInfo is the one place that changes the
 * range, page and position, and it leaves them consistent with each other. Measure turns them into
 * pixel geometry for a given bar length. HitPart, PosFromThumb and Draw all start from Measure, so
 * clicking, dragging and painting agree as long as they are given the same length. Sums over the
 * range are done in 64 bits, because the range may span all of int.
 */
#include "wm/ScrollBar.h"

#include <algorithm>
#include <cstdint>

#include "platform/ThemeColors.h"
#include "platform/WinUser.h"
#include "gdi/DeviceContext.h"

namespace platform {

namespace {

// Also the thumb's length when no page size is set.
constexpr int kArrowSize = 17;
// A long range would shrink the thumb to nothing; a track shorter than this shows no thumb at all.
constexpr int kMinThumb = 8;

enum class Direction { Up, Down, Left, Right };

void FillBox(DeviceContext& dc, int left, int top, int right, int bottom, COLORREF color) {
  // Empty and inverted boxes are dropped here, so callers may clip or shrink a box without
  // checking the result.
  if (right > left && bottom > top) dc.Fill(RECT{left, top, right, bottom}, color);
}

// The rows of an arrow's glyph along the bar: 4 in a full-sized arrow, fewer in one that
// shrank for lack of room, so that the glyph never takes more than half of its box.
int GlyphRows(const RECT& box, Direction dir) {
  const bool vertical = dir == Direction::Up || dir == Direction::Down;
  const int along = vertical ? box.bottom - box.top : box.right - box.left;
  // A 17 pixel box gives (17 - 1) / 2 = 8, capped to 4 rows; a 7 pixel box gives 3; boxes of 0 to
  // 2 pixels give none.
  return std::clamp((along - 1) / 2, 0, 4);
}

// Row r of a glyph of `rows` rows that points `dir`, drawn across the axis: [from, to)
// at offset r from the apex, kept inside `box`.
void GlyphRow(DeviceContext& dc, const RECT& box, Direction dir, int cx, int cy, int rows, int r, int from, int to,
              COLORREF color) {
  // Centres the glyph on the axis: with 4 rows the apex is at -2, so an Up glyph covers cy - 2 to
  // cy + 1. Down and Right subtract the same offsets, which mirrors the glyph.
  const int apex = -rows / 2;
  RECT p{};
  switch (dir) {
    case Direction::Up: p = RECT{cx + from, cy + apex + r, cx + to, cy + apex + r + 1}; break;
    case Direction::Down: p = RECT{cx + from, cy - apex - r, cx + to, cy - apex - r + 1}; break;
    case Direction::Left: p = RECT{cx + apex + r, cy + from, cx + apex + r + 1, cy + to}; break;
    case Direction::Right: p = RECT{cx - apex - r, cy + from, cx - apex - r + 1, cy + to}; break;
  }
  // In a narrow bar the glyph can be wider than its box, so each row is cut to the box before
  // filling.
  FillBox(dc, std::max(p.left, box.left), std::max(p.top, box.top), std::min(p.right, box.right),
          std::min(p.bottom, box.bottom), color);
}

// Classic: a solid triangle 7 wide, 4 high.
void DrawTriangle(DeviceContext& dc, const RECT& box, Direction dir, COLORREF color, int shift) {
  const int cx = (box.left + box.right) / 2 + shift;
  const int cy = (box.top + box.bottom) / 2 + shift;
  const int rows = GlyphRows(box, dir);
  // Row r covers 2r + 1 pixels, so four rows are 1, 3, 5 and 7 wide.
  for (int r = 0; r < rows; ++r) GlyphRow(dc, box, dir, cx, cy, rows, r, -r, r + 1, color);
}

// Themed: an open chevron, two pixels thick.
void DrawChevron(DeviceContext& dc, const RECT& box, Direction dir, COLORREF color) {
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const int rows = GlyphRows(box, dir);
  for (int r = 0; r < rows; ++r) {
    // The two strokes overlap at the apex: row 0 fills -1 to 1 as one piece, while row 3 fills -4
    // to -3 and 3 to 4, leaving the middle open.
    GlyphRow(dc, box, dir, cx, cy, rows, r, -r - 1, -r + 1, color);
    GlyphRow(dc, box, dir, cx, cy, rows, r, r, r + 2, color);
  }
}

void DrawRaised(DeviceContext& dc, const RECT& r) {
  FillBox(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
  // outer: light top-left, dark shadow bottom-right; inner: highlight, shadow
  FillBox(dc, r.left, r.top, r.right - 1, r.top + 1, GetSysColor(COLOR_3DLIGHT));
  FillBox(dc, r.left, r.top, r.left + 1, r.bottom - 1, GetSysColor(COLOR_3DLIGHT));
  // The dark edges run the full side and come after the light ones, which stop a pixel short, so
  // the shared corners end up dark.
  FillBox(dc, r.left, r.bottom - 1, r.right, r.bottom, GetSysColor(COLOR_3DDKSHADOW));
  FillBox(dc, r.right - 1, r.top, r.right, r.bottom, GetSysColor(COLOR_3DDKSHADOW));
  FillBox(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 2, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillBox(dc, r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillBox(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
  FillBox(dc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
}

void DrawFlatPressed(DeviceContext& dc, const RECT& r) {
  FillBox(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
  dc.Frame(r, GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace

// Widened before subtracting, since max - min can overflow an int. SetInfo keeps max at or above
// min, so the result is at least 1 and can be divided by.
std::int64_t ScrollBar::Range() const { return static_cast<std::int64_t>(max_) - min_ + 1; }

// The last page has to stay in view: 0 to 99 with a page of 10 leaves 90 steps, and without a page
// 99.
std::int64_t ScrollBar::Positions() const { return page_ > 0 ? Range() - page_ : Range() - 1; }

bool ScrollBar::Fits() const {
  // A single-position range counts as fitting even with no page set.
  if (!rangeSet_ || max_ <= min_) return true;
  return page_ > 0 && Range() <= static_cast<std::int64_t>(page_);
}

int ScrollBar::ClampPos(int pos) const {
  std::int64_t top = max_;
  if (page_ > 0) top = static_cast<std::int64_t>(max_) - static_cast<std::int64_t>(page_) + 1;
  // With max 99 and page 10 the highest position is 90. Raising the limit to min_ keeps the bounds
  // in order, which std::clamp requires.
  top = std::max<std::int64_t>(top, min_);
  return static_cast<int>(std::clamp<std::int64_t>(pos, min_, top));
}

int ScrollBar::SetInfo(const SCROLLINFO& info) {
  // Parts not named in fMask keep their values. The order matters: the page is capped by the new
  // range, and the position is clamped against both, even when only the range or page was given.
  if (info.fMask & SIF_RANGE) {
    min_ = info.nMin;
    max_ = std::max(info.nMax, info.nMin);
    rangeSet_ = true;
  }
  if (info.fMask & SIF_PAGE) page_ = info.nPage;
  // The capped page is what gets stored, so widening the range later does not bring the larger one
  // back.
  if (static_cast<std::int64_t>(page_) > Range()) page_ = static_cast<UINT>(Range());
  if (info.fMask & SIF_POS) pos_ = info.nPos;
  pos_ = ClampPos(pos_);
  // During a thumb drag trackPos belongs to the tracker and must survive a window that updates its
  // bar while handling the scroll message.
  if (!tracking) trackPos = pos_;
  return pos_;
}

void ScrollBar::GetInfo(SCROLLINFO* info) const {
  if (info->fMask & SIF_RANGE) {
    info->nMin = min_;
    info->nMax = max_;
  }
  if (info->fMask & SIF_PAGE) info->nPage = page_;
  if (info->fMask & SIF_POS) info->nPos = pos_;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = tracking ? trackPos : pos_;
}

ScrollGeometry ScrollBar::Measure(int length) const {
  ScrollGeometry g;
  g.length = std::max(length, 0);
  // Below 34 pixels the arrows share the bar evenly and leave at most one pixel of track.
  g.arrow = std::min(kArrowSize, g.length / 2);
  const int track = g.length - 2 * g.arrow;
  g.thumbStart = g.arrow;
  // These early returns leave thumbLength at 0, which the other methods read as "no thumb".
  if (!Enabled() || track <= 0) return g;
  // The thumb is to the track as the page is to the range: a 134 pixel bar has a track of 100, so
  // a page of 10 in 0 to 99 gives a 10 pixel thumb.
  std::int64_t thumb = page_ > 0 ? static_cast<std::int64_t>(track) * page_ / Range() : kArrowSize;
  thumb = std::max<std::int64_t>(thumb, kMinThumb);
  if (thumb > track) return g;
  const std::int64_t span = track - thumb;
  const std::int64_t positions = Positions();
  std::int64_t offset = 0;
  // Continuing that example, the thumb can travel 90 pixels over 90 steps, so position 45 puts it
  // 45 pixels past the arrow.
  if (positions > 0) offset = span * (static_cast<std::int64_t>(pos_) - min_) / positions;
  g.thumbLength = static_cast<int>(thumb);
  g.thumbStart = g.arrow + static_cast<int>(std::clamp<std::int64_t>(offset, 0, span));
  return g;
}

ScrollPart ScrollBar::HitPart(int along, int length) const {
  const ScrollGeometry g = Measure(length);
  if (along < 0 || along >= g.length) return ScrollPart::None;
  // The arrows are tested before Enabled(), so they are reported on a disabled bar too;
  // ScrollTracker::Begin turns such presses away itself.
  if (along < g.arrow) return ScrollPart::LineUp;
  if (along >= g.length - g.arrow) return ScrollPart::LineDown;
  if (!Enabled()) return ScrollPart::None;
  // With no room for a thumb, each half of the bar pages its own way.
  if (g.thumbLength == 0) return along < g.length / 2 ? ScrollPart::PageUp : ScrollPart::PageDown;
  if (along < g.thumbStart) return ScrollPart::PageUp;
  if (along < g.thumbStart + g.thumbLength) return ScrollPart::Thumb;
  return ScrollPart::PageDown;
}

int ScrollBar::PosFromThumb(int thumbStart, int length) const {
  const ScrollGeometry g = Measure(length);
  const std::int64_t span = g.length - 2 * g.arrow - g.thumbLength;
  if (g.thumbLength == 0 || span <= 0) return pos_;
  const std::int64_t positions = Positions();
  const std::int64_t offset = std::clamp<std::int64_t>(thumbStart - g.arrow, 0, span);
  // The inverse of Measure, with span / 2 added to round to the nearest position. For 0 to 9 with
  // page 5 on a 134 pixel bar, span is 50 over 5 steps: a thumb at 31 gives (14 * 5 + 25) / 50 =
  // 1, and at 32 it gives 2.
  return ClampPos(static_cast<int>(min_ + (offset * positions + span / 2) / span));
}

void ScrollBar::Draw(DeviceContext& dc, const RECT& rect, bool vertical, bool themed, ScrollPart pressed) const {
  const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  const ScrollGeometry g = Measure(length);
  // Turns a stretch along the bar into a rectangle of the bar's full thickness, so the rest of the
  // drawing needs no separate code for each orientation.
  auto span = [&](int from, int to) {
    return vertical ? RECT{rect.left, rect.top + from, rect.right, rect.top + to}
                    : RECT{rect.left + from, rect.top, rect.left + to, rect.bottom};
  };
  const RECT first = span(0, g.arrow);
  const RECT last = span(g.length - g.arrow, g.length);
  const RECT track = span(g.arrow, g.length - g.arrow);
  const Direction back = vertical ? Direction::Up : Direction::Left;
  const Direction forward = vertical ? Direction::Down : Direction::Right;
  const bool enabled = Enabled();

  if (themed) {
    dc.Fill(rect, Theme::kScrollTrack);
    // Hover highlighting is off while any part is pressed, so a drag that passes over an arrow
    // does not light it.
    const ScrollPart lit = enabled && pressed == ScrollPart::None ? hot : ScrollPart::None;
    for (const ScrollPart arrow : {ScrollPart::LineUp, ScrollPart::LineDown}) {
      const RECT& box = arrow == ScrollPart::LineUp ? first : last;
      COLORREF glyph = enabled ? Theme::kScrollGlyph : Theme::kScrollGlyphDisabled;
      if (pressed == arrow) {
        dc.Fill(box, Theme::kScrollArrowPressed);
        glyph = Theme::kScrollGlyphPressed;
      } else if (lit == arrow) {
        dc.Fill(box, Theme::kScrollArrowHot);
        glyph = Theme::kScrollGlyphHot;
      }
      DrawChevron(dc, box, arrow == ScrollPart::LineUp ? back : forward, glyph);
    }
    if (g.thumbLength > 0) {
      RECT thumb = span(g.thumbStart, g.thumbStart + g.thumbLength);
      // Leaves a pixel of track visible along both long sides of the thumb.
      if (vertical) {
        thumb.left += 1;
        thumb.right -= 1;
      } else {
        thumb.top += 1;
        thumb.bottom -= 1;
      }
      dc.Fill(thumb, pressed == ScrollPart::Thumb ? Theme::kScrollThumbPressed
                     : lit == ScrollPart::Thumb   ? Theme::kScrollThumbHot
                                                  : Theme::kScrollThumb);
    }
    return;
  }

  dc.Fill(track, GetSysColor(COLOR_SCROLLBAR));
  // Without a thumb there is no boundary between the two paging areas, so neither is darkened.
  if (pressed == ScrollPart::PageUp && g.thumbLength > 0)
    dc.Fill(span(g.arrow, g.thumbStart), GetSysColor(COLOR_3DDKSHADOW));
  if (pressed == ScrollPart::PageDown && g.thumbLength > 0)
    dc.Fill(span(g.thumbStart + g.thumbLength, g.length - g.arrow), GetSysColor(COLOR_3DDKSHADOW));
  for (int i = 0; i < 2; ++i) {
    const RECT& box = i == 0 ? first : last;
    const bool down = pressed == (i == 0 ? ScrollPart::LineUp : ScrollPart::LineDown);
    if (down) {
      DrawFlatPressed(dc, box);
    } else {
      DrawRaised(dc, box);
    }
    const Direction dir = i == 0 ? back : forward;
    if (enabled) {
      DrawTriangle(dc, box, dir, GetSysColor(COLOR_BTNTEXT), down ? 1 : 0);
    } else {
      // The highlight goes down first, one pixel lower and to the right, and the shadow glyph
      // covers it; together they look engraved.
      DrawTriangle(dc, box, dir, GetSysColor(COLOR_BTNHIGHLIGHT), 1);
      DrawTriangle(dc, box, dir, GetSysColor(COLOR_BTNSHADOW), 0);
    }
  }
  if (g.thumbLength > 0) DrawRaised(dc, span(g.thumbStart, g.thumbStart + g.thumbLength));
}

void ScrollBar::DrawCorner(DeviceContext& dc, const RECT& rect) { dc.Fill(rect, GetSysColor(COLOR_BTNFACE)); }

}  // namespace platform
