#pragma once
// The virtual-key code of a keysym (xkbcommon's numbers, which are X's), 0 when no key
// of the original keyboard corresponds.

#include <cstdint>

#include "platform/WinTypes.h"

namespace platform {

UINT VirtualKeyFromKeysym(std::uint32_t keysym);

}  // namespace platform
