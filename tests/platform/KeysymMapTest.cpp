#include <gtest/gtest.h>

#include "platform/Testing.h"
#include "platform/WinUser.h"

// Only the keysym numbers, as X11 names them: the translation itself needs no Xlib.
#include <X11/keysym.h>

#include <cstdint>

namespace {

using platform::testing::KeyVirtualKey;

// The translation keeps its own copy of the keysym numbers: each must be X11's.
TEST(KeysymMapTest, EveryMappedKeysymGivesItsVirtualKey) {
  struct Case {
    std::uint32_t sym;
    UINT vk;
  };
  const Case cases[] = {
      {XK_a, 'A'},
      {XK_z, 'Z'},
      {XK_A, 'A'},
      {XK_Z, 'Z'},
      {XK_0, '0'},
      {XK_9, '9'},
      {XK_F1, VK_F1},
      {XK_F12, VK_F1 + 11},
      {XK_KP_0, VK_NUMPAD0},
      {XK_KP_9, VK_NUMPAD0 + 9},
      {XK_Left, VK_LEFT},
      {XK_KP_Left, VK_LEFT},
      {XK_Right, VK_RIGHT},
      {XK_KP_Right, VK_RIGHT},
      {XK_Up, VK_UP},
      {XK_KP_Up, VK_UP},
      {XK_Down, VK_DOWN},
      {XK_KP_Down, VK_DOWN},
      {XK_Home, VK_HOME},
      {XK_KP_Home, VK_HOME},
      {XK_End, VK_END},
      {XK_KP_End, VK_END},
      {XK_Prior, VK_PRIOR},
      {XK_KP_Prior, VK_PRIOR},
      {XK_Next, VK_NEXT},
      {XK_KP_Next, VK_NEXT},
      {XK_Insert, VK_INSERT},
      {XK_KP_Insert, VK_INSERT},
      {XK_Delete, VK_DELETE},
      {XK_KP_Delete, VK_DELETE},
      {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},
      {XK_Escape, VK_ESCAPE},
      {XK_Tab, VK_TAB},
      {XK_ISO_Left_Tab, VK_TAB},
      {XK_BackSpace, VK_BACK},
      {XK_space, VK_SPACE},
      {XK_KP_Space, VK_SPACE},
      {XK_Shift_L, VK_SHIFT},
      {XK_Shift_R, VK_SHIFT},
      {XK_Control_L, VK_CONTROL},
      {XK_Control_R, VK_CONTROL},
      {XK_Alt_L, VK_MENU},
      {XK_Alt_R, VK_MENU},
      {XK_Meta_L, VK_MENU},
      {XK_Meta_R, VK_MENU},
      {XK_KP_Add, VK_ADD},
      {XK_KP_Subtract, VK_SUBTRACT},
      {XK_KP_Multiply, VK_MULTIPLY},
      {XK_KP_Divide, VK_DIVIDE},
      {XK_KP_Decimal, VK_DECIMAL},
      {XK_plus, VK_OEM_PLUS},
      {XK_equal, VK_OEM_PLUS},
      {XK_minus, VK_OEM_MINUS},
      {XK_underscore, VK_OEM_MINUS},
      {XK_Menu, VK_APPS},
      {XK_Pause, VK_PAUSE},
      {XK_Caps_Lock, VK_CAPITAL},
      // Just past the ranges, and keys without a virtual key.
      {XK_F13, 0},
      {XK_exclam, 0},
      {XK_KP_Begin, 0},
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyVirtualKey(c.sym, 0), c.vk) << std::hex << c.sym;
}

TEST(KeysymMapTest, AKeyIsKnownByItsFirstLevelElseByWhatItProduced) {
  struct Case {
    std::uint32_t levelOne;
    std::uint32_t produced;
    UINT vk;
  };
  const Case cases[] = {
      {XK_1, XK_exclam, '1'},                // Shift+1 is still the key '1'
      {XK_KP_End, XK_KP_1, VK_NUMPAD0 + 1},  // Num Lock on: the keypad's digit
      {XK_KP_Delete, XK_KP_Decimal, VK_DECIMAL},
      {XK_KP_End, XK_KP_End, VK_END},        // off: its cursor key
      {0, XK_a, 'A'},                        // no first level: what it produced
      {XK_exclam, XK_KP_7, VK_NUMPAD0 + 7},  // a first level without a virtual key
      {XK_exclam, XK_exclam, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyVirtualKey(c.levelOne, c.produced), c.vk) << std::hex << c.levelOne;
}

TEST(KeysymMapTest, TheDeleteCharacterIsNoText) {
  EXPECT_EQ(platform::testing::KeyTypedText("\x7f"), "");
  EXPECT_EQ(platform::testing::KeyTypedText("a\x7f"
                                            "b"),
            "ab");
  EXPECT_EQ(platform::testing::KeyTypedText("é"), "é");
}

}  // namespace
