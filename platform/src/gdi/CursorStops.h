#pragma once
// Where a caret may stand in a line of text (one wchar_t per code point): between
// grapheme clusters, as pango finds them, so that a base letter and its combining
// accents, or an emoji sequence, move and go as one.

#include <cstddef>
#include <string_view>

namespace platform {

// The nearest caret position after `pos` (the text's length at the end).
std::size_t NextCursorStop(std::wstring_view text, std::size_t pos);
// The nearest caret position before `pos` (0 at the start).
std::size_t PreviousCursorStop(std::wstring_view text, std::size_t pos);
// `pos` if a caret may stand there, else the stop before it.
std::size_t CursorStopAtOrBefore(std::wstring_view text, std::size_t pos);
// Where Backspace at the stop `pos` starts deleting: the previous stop, or one code
// point back where pango says a cluster's last character goes alone (as in scripts
// whose clusters are typed a character at a time).
std::size_t BackspaceStart(std::wstring_view text, std::size_t pos);

}  // namespace platform
