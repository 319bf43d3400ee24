#include "gdi/CursorStops.h"

#include <pango/pango.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/TextConv.h"

namespace platform {
namespace {

// Clusters longer than this are cut: the text around a position is what is examined,
// so that a keystroke in a long line costs the same as in a short one.
constexpr std::size_t kReach = 64;

// Between two of these a caret may always stand: plain letters, digits and punctuation
// of the scripts that compose nothing (CR LF aside, which a single line does not hold).
bool Simple(wchar_t c) { return c >= 0x20 && c < 0x300; }

struct Window {
  std::size_t from = 0;             // first code point examined
  std::vector<PangoLogAttr> attrs;  // one per code point boundary from `from`
  bool Cut(std::size_t at, std::size_t length, std::size_t to) const {
    return (at == from && from != 0) || (at == to && to != length);
  }
};

Window Examine(std::wstring_view text, std::size_t pos, std::size_t& to) {
  Window w;
  w.from = pos > kReach ? pos - kReach : 0;
  to = std::min(text.size(), pos + kReach);
  const std::string utf8 = WideToUtf8(text.substr(w.from, to - w.from));
  w.attrs.resize(to - w.from + 1);
  pango_get_log_attrs(utf8.c_str(), static_cast<int>(utf8.size()), -1, pango_language_get_default(), w.attrs.data(),
                      static_cast<int>(w.attrs.size()));
  return w;
}

bool SimpleBoundary(std::wstring_view text, std::size_t pos) {
  return pos == 0 || pos >= text.size() || (Simple(text[pos - 1]) && Simple(text[pos]));
}

}  // namespace

std::size_t NextCursorStop(std::wstring_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  if (SimpleBoundary(text, pos + 1)) return pos + 1;
  std::size_t to = 0;
  const Window w = Examine(text, pos, to);
  for (std::size_t at = pos + 1; at <= to; ++at) {
    if (w.attrs[at - w.from].is_cursor_position || w.Cut(at, text.size(), to)) return at;
  }
  return to;
}

std::size_t PreviousCursorStop(std::wstring_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  if (pos == 0) return 0;
  if (SimpleBoundary(text, pos - 1)) return pos - 1;
  std::size_t to = 0;
  const Window w = Examine(text, pos, to);
  for (std::size_t at = pos - 1; at > w.from; --at) {
    if (w.attrs[at - w.from].is_cursor_position) return at;
  }
  return w.from;
}

std::size_t CursorStopAtOrBefore(std::wstring_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  if (SimpleBoundary(text, pos)) return pos;
  std::size_t to = 0;
  const Window w = Examine(text, pos, to);
  return w.attrs[pos - w.from].is_cursor_position ? pos : PreviousCursorStop(text, pos);
}

std::size_t BackspaceStart(std::wstring_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  if (pos == 0) return 0;
  if (SimpleBoundary(text, pos - 1)) return pos - 1;
  std::size_t to = 0;
  const Window w = Examine(text, pos, to);
  if (w.attrs[pos - w.from].backspace_deletes_character) return pos - 1;
  return PreviousCursorStop(text, pos);
}

}  // namespace platform
