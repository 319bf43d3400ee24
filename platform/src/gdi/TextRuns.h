#pragma once
// One line of editable text, measured as runs of a few dozen characters laid out apart,
// so that a change lays out only the runs it touches and drawing only the runs in
// view: the cost of a keystroke does not grow with the length of the text.  Runs end
// after a space where they can, so that shaping across a run's edge is rarely lost.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class DeviceContext;
class Font;

class TextRuns {
 public:
  // Measures all of `text` (one wchar_t per code point) anew in `font`.
  void Assign(std::shared_ptr<const Font> font, std::wstring_view text);
  // `text` is the whole text after `removed` code points at `from` were replaced by
  // `inserted` ones.
  void Update(std::wstring_view text, std::size_t from, std::size_t removed, std::size_t inserted);

  std::size_t Length() const { return length_; }
  // Pixels from the line's start to where code point `index` begins (the whole width
  // for index >= Length()).
  int X(std::size_t index) const;
  int Width() const { return X(length_); }
  // The code point boundary nearest to `x`.
  std::size_t Nearest(int x) const;
  // Draws the runs that show between `left` and `right` (pixels from the line's start)
  // with the line's start at (x, y).
  void Draw(DeviceContext& dc, int x, int y, int left, int right, std::wstring_view text) const;

 private:
  struct Run {
    std::size_t length = 0;  // code points
    std::int64_t width = 0;  // pango units
    std::vector<int> stops;  // pango units from the run's start, one per code point
  };
  // The run holding code point `index` and where it begins.
  std::size_t RunAt(std::size_t index, std::size_t* start, std::int64_t* x) const;
  void Split(std::wstring_view text, std::vector<Run>& out) const;
  Run Measure(std::wstring_view piece) const;
  // Where each run from `first` on begins, after the runs changed from there.
  void Reindex(std::size_t first);

  std::shared_ptr<const Font> font_;
  std::vector<Run> runs_;
  // Where run r begins, in code points and in pango units, with the totals at the end:
  // a look-up is a binary search, not a walk over the runs before it.
  std::vector<std::size_t> starts_{0};
  std::vector<std::int64_t> lefts_{0};
  std::size_t length_ = 0;
};

}  // namespace platform
