#pragma once
// Text handed out through a caller's buffer of `size` characters, as the W functions do
// it: cut to leave room for the terminating NUL.  Returns the characters copied, the NUL
// not counted; 0, with nothing copied, for a null or empty buffer.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace platform {

inline std::size_t CopyToBuffer(std::wstring_view text, wchar_t* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  const std::size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = L'\0';
  return n;
}

}  // namespace platform
