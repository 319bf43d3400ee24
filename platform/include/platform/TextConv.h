#pragma once
// UTF-8 (the class library's strings, pango) and wchar_t (the W functions) side by side.

#include <string>
#include <string_view>

namespace platform {

std::wstring Utf8ToWide(std::string_view text);  // invalid bytes become U+FFFD
std::string WideToUtf8(std::wstring_view text);

}  // namespace platform
