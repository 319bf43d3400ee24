#pragma once
// Keyboard translation that any desktop protocol shares: X11 and xkbcommon name keys by
// the same keysym numbers, so a presenter on either maps them to virtual keys and typed
// text here, without Xlib.

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

namespace platform {

// The virtual key of a keysym; 0 for one that has none.  Letters of either case give
// the capital ('A'), the keypad's keys without Num Lock their cursor keys.
UINT VirtualKeyOfKeysym(std::uint32_t keysym);

// The virtual key of a key: by the keysym of its first level, so that Shift+1 is still
// the key '1', else by the keysym it produced (0 when it produced none); a keypad digit
// typed with Num Lock on is the digit's key (VK_NUMPAD1, VK_DECIMAL).
UINT VirtualKeyOfKey(std::uint32_t levelOne, std::uint32_t produced);

// The text a key typed as the windows take it: DEL, which the Delete key types, is no text.
std::string TypedText(std::string text);

}  // namespace platform
