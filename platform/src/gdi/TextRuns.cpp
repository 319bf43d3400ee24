/*
 * Measures a line of text in short runs so that an edit lays out only the runs around it. Assign
 * splits the whole text and measures every piece; Update replaces the affected runs and leaves the
 * others as measured. Reindex then rebuilds the running totals, starts_ in characters and lefts_
 * in Pango units, which X, Nearest and Draw search by bisection. The text itself is not kept, so
 * Update and Draw must be given the text that the runs describe.
 */
#include "gdi/TextRuns.h"

// Platform headers first: glib defines TRUE and FALSE as macros.
#include "gdi/DeviceContext.h"
#include "gdi/Font.h"
#include "gdi/FontCache.h"
#include "gdi/LayoutCache.h"
#include "platform/TextConv.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

namespace {

constexpr std::size_t kRunAfterSpace = 32;  // a run may end after a space from here on
// A stretch without spaces is cut here even inside a word, which bounds what one Measure call lays
// out.
constexpr std::size_t kLongestRun = 64;

// Rounds to the nearest pixel: 1536 units at 1024 per pixel become 2. Positions are summed in
// units first, so rounding errors do not add up across runs.
int Pixels(std::int64_t units) { return static_cast<int>(std::llround(static_cast<double>(units) / PANGO_SCALE)); }

}  // namespace

// Records the left edge of each character relative to the run's start. The layout is the shared
// scratch one, so attributes, font and settings are all set anew before the text.
TextRuns::Run TextRuns::Measure(std::wstring_view piece) const {
  Run run;
  run.length = piece.size();
  run.stops.assign(piece.size(), 0);
  const std::string utf8 = WideToUtf8(piece);
  FontCache& fonts = FontCache::Instance();
  PangoLayout* layout = fonts.Layout();
  fonts.NoteLaidOut(utf8.size());
  pango_layout_set_attributes(layout, nullptr);
  pango_layout_set_font_description(layout, font_->Description());
  LayoutSettings().ApplyTo(layout);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  run.width = logical.width;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  std::size_t i = 0;
  int last = 0;
  do {
    if (i >= run.stops.size()) break;
    PangoRectangle r;
    pango_layout_iter_get_char_extents(it, &r);
    // Right-to-left text has no growing prefix; the stops stay ordered for hit-testing.
    last = std::max(last, std::min(r.x, r.x + r.width));
    run.stops[i++] = last;
  } while (pango_layout_iter_next_char(it));
  pango_layout_iter_free(it);
  // Characters the iterator did not reach share the last stop, so every index in the run has one.
  for (; i < run.stops.size(); ++i) run.stops[i] = last;
  return run;
}

void TextRuns::Split(std::wstring_view text, std::vector<Run>& out) const {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = std::min(text.size(), begin + kLongestRun);
    // With a space at index 40, k stops at 41 and the run keeps the space as its last character.
    // Without one, 100 characters split into 64 and 36.
    for (std::size_t k = begin + kRunAfterSpace; k < end; ++k) {
      if (text[k - 1] == L' ') {
        end = k;
        break;
      }
    }
    out.push_back(Measure(text.substr(begin, end - begin)));
    begin = end;
  }
}

void TextRuns::Assign(std::shared_ptr<const Font> font, std::wstring_view text) {
  // Must come before Split, since Measure reads font_.
  font_ = std::move(font);
  runs_.clear();
  length_ = text.size();
  Split(text, runs_);
  Reindex(0);
}

// Entries up to `first` must already be right. Runs of 41 and 59 characters give starts 0, 41 and
// 100.
void TextRuns::Reindex(std::size_t first) {
  starts_.resize(runs_.size() + 1);
  lefts_.resize(runs_.size() + 1);
  for (std::size_t r = first; r < runs_.size(); ++r) {
    starts_[r + 1] = starts_[r] + runs_[r].length;
    lefts_[r + 1] = lefts_[r] + runs_[r].width;
  }
}

void TextRuns::Update(std::wstring_view text, std::size_t from, std::size_t removed, std::size_t inserted) {
  if (!font_) return;
  // The runs that held the replaced code points, and the one before (whose end may now
  // be a better place to break), are measured again from the new text.
  // The first run that ends at or after `from`.
  std::size_t first =
      static_cast<std::size_t>(std::lower_bound(starts_.begin() + 1, starts_.end(), from) - (starts_.begin() + 1));
  if (first > 0) --first;
  const std::size_t firstStart = first < runs_.size() ? starts_[first] : starts_.back();
  std::size_t last = first;
  std::size_t end = firstStart;
  while (last < runs_.size() && (end < from + removed || last == first)) end += runs_[last++].length;
  // With runs of 64, 64 and 20, inserting one character at 70 re-splits the first two: `end` is
  // 128 and `newEnd` 129. The third run is only shifted.
  const std::size_t newEnd = end - removed + inserted;
  std::vector<Run> fresh;
  Split(text.substr(firstStart, std::min(text.size(), newEnd) - firstStart), fresh);
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(last));
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(fresh.begin()),
               std::make_move_iterator(fresh.end()));
  length_ = text.size();
  Reindex(first);
}

// An index on a boundary belongs to the later run: after a first run of 64, index 64 is in the
// second.
std::size_t TextRuns::RunAt(std::size_t index, std::size_t* start, std::int64_t* x) const {
  // The first run that ends after `index`; past the end, the run count and the totals.
  const std::size_t r =
      static_cast<std::size_t>(std::upper_bound(starts_.begin() + 1, starts_.end(), index) - (starts_.begin() + 1));
  *start = starts_[r];
  *x = lefts_[r];
  return r;
}

int TextRuns::X(std::size_t index) const {
  std::size_t start = 0;
  std::int64_t x = 0;
  const std::size_t r = RunAt(index, &start, &x);
  if (r >= runs_.size()) return Pixels(x);
  return Pixels(x + runs_[r].stops[index - start]);
}

// Returns the character boundary closest to pixel `x`, a tie going to the later one. With stops 0,
// 10240 and 20480, x = 14 is 14336 units, 4096 past the second stop and 6144 short of the third,
// so the answer is 1.
std::size_t TextRuns::Nearest(int x) const {
  if (x <= 0 || runs_.empty()) return 0;
  const std::int64_t target = static_cast<std::int64_t>(x) * PANGO_SCALE;
  // The first run that ends past `target`.
  const std::size_t r =
      static_cast<std::size_t>(std::upper_bound(lefts_.begin() + 1, lefts_.end(), target) - (lefts_.begin() + 1));
  if (r >= runs_.size()) return length_;
  const std::size_t start = starts_[r];
  const std::int64_t left = lefts_[r];
  const Run& run = runs_[r];
  const auto it = std::upper_bound(run.stops.begin(), run.stops.end(), static_cast<int>(target - left));
  const std::size_t after = static_cast<std::size_t>(it - run.stops.begin());  // first stop past x
  if (after == 0) return start;
  // The last character has no following stop, so the run's width closes it.
  const std::int64_t afterX = after < run.length ? run.stops[after] : run.width;
  const std::int64_t beforeX = run.stops[after - 1];
  const std::size_t before = start + after - 1;
  return target - left - beforeX < afterX - (target - left) ? before : before + 1;
}

void TextRuns::Draw(DeviceContext& dc, int x, int y, int left, int right, std::wstring_view text) const {
  // From the first run that reaches `left`.
  std::size_t r = static_cast<std::size_t>(
      std::partition_point(lefts_.begin() + 1, lefts_.end(), [left](std::int64_t end) { return Pixels(end) < left; }) -
      (lefts_.begin() + 1));
  for (; r < runs_.size(); ++r) {
    const int from = Pixels(lefts_[r]);
    // Left edges never decrease, so no later run can be visible either.
    if (from >= right) break;
    const Run& run = runs_[r];
    // A run reaching past the end of `text` is skipped, which also keeps substr in range.
    if (starts_[r] + run.length <= text.size())
      dc.TextOutUtf8(x + from, y, WideToUtf8(text.substr(starts_[r], run.length)));
  }
}

}  // namespace platform
