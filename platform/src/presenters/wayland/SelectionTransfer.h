#pragma once
// What the clipboard and the primary selection share on a Wayland desktop: the types
// text goes by, and the pipes it travels through, each way bounded in time (a second)
// and, when read, in size (16 MiB), as on X11.

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The types our text is offered as, the one we prefer first.
inline constexpr const char* kSelectionTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "STRING",
                                                      "text/plain"};

// The type of `offered` to read text as; nullptr when none is text.
const char* PreferredTextType(const std::vector<std::string>& offered);

// Writes all of `text` to a reader that may go away (its going must not end the
// program with SIGPIPE), giving up on one that stops reading; closes `fd`.
void WriteSelection(int fd, const std::string& text);

// Reads another client's text from `fd` to its end and closes it; one line on stderr
// naming `what` ("the clipboard") and nothing when it is too slow or too large.
std::optional<std::string> ReadSelection(int fd, const char* what);

}  // namespace platform
