/*
 * Turns X keysyms into Win32 virtual keys and filters typed text. VirtualKeyOfKeysym looks up a
 * single keysym, using arithmetic for consecutive blocks and a switch for the rest, with 0 for no
 * match. VirtualKeyOfKey builds on it by choosing which of a key's two keysyms to look up. Results
 * depend on the arguments alone; no state is kept between calls.
 */
#include "presenters/KeysymMap.h"

#include "platform/WinUser.h"

#include <algorithm>

namespace platform {

namespace {

// Keysyms by the numbers the X protocol gave them.  Latin-1 ones are their characters.
constexpr std::uint32_t kSpace = 0x0020;
constexpr std::uint32_t kPlus = 0x002b;
constexpr std::uint32_t kMinus = 0x002d;
constexpr std::uint32_t kDigit0 = 0x0030;
constexpr std::uint32_t kDigit9 = 0x0039;
constexpr std::uint32_t kEqual = 0x003d;
constexpr std::uint32_t kCapitalA = 0x0041;
constexpr std::uint32_t kCapitalZ = 0x005a;
constexpr std::uint32_t kUnderscore = 0x005f;
constexpr std::uint32_t kSmallA = 0x0061;
constexpr std::uint32_t kSmallZ = 0x007a;
constexpr std::uint32_t kIsoLeftTab = 0xfe20;
constexpr std::uint32_t kBackSpace = 0xff08;
constexpr std::uint32_t kTab = 0xff09;
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kPause = 0xff13;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kHome = 0xff50;
constexpr std::uint32_t kLeft = 0xff51;
constexpr std::uint32_t kUp = 0xff52;
constexpr std::uint32_t kRight = 0xff53;
constexpr std::uint32_t kDown = 0xff54;
constexpr std::uint32_t kPrior = 0xff55;
constexpr std::uint32_t kNext = 0xff56;
constexpr std::uint32_t kEnd = 0xff57;
constexpr std::uint32_t kInsert = 0xff63;
constexpr std::uint32_t kMenu = 0xff67;
constexpr std::uint32_t kKpSpace = 0xff80;
constexpr std::uint32_t kKpEnter = 0xff8d;
// The keypad gives these cursor keysyms without Num Lock, and kKp0 to kKp9 and kKpDecimal with it.
// VirtualKeyOfKey relies on the two sets being distinct.
constexpr std::uint32_t kKpHome = 0xff95;
constexpr std::uint32_t kKpLeft = 0xff96;
constexpr std::uint32_t kKpUp = 0xff97;
constexpr std::uint32_t kKpRight = 0xff98;
constexpr std::uint32_t kKpDown = 0xff99;
constexpr std::uint32_t kKpPrior = 0xff9a;
constexpr std::uint32_t kKpNext = 0xff9b;
constexpr std::uint32_t kKpEnd = 0xff9c;
constexpr std::uint32_t kKpInsert = 0xff9e;
constexpr std::uint32_t kKpDelete = 0xff9f;
constexpr std::uint32_t kKpMultiply = 0xffaa;
constexpr std::uint32_t kKpAdd = 0xffab;
constexpr std::uint32_t kKpSubtract = 0xffad;
constexpr std::uint32_t kKpDecimal = 0xffae;
constexpr std::uint32_t kKpDivide = 0xffaf;
constexpr std::uint32_t kKp0 = 0xffb0;
constexpr std::uint32_t kKp9 = 0xffb9;
constexpr std::uint32_t kF1 = 0xffbe;
constexpr std::uint32_t kF12 = 0xffc9;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kShiftR = 0xffe2;
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kControlR = 0xffe4;
constexpr std::uint32_t kCapsLock = 0xffe5;
constexpr std::uint32_t kMetaL = 0xffe7;
constexpr std::uint32_t kMetaR = 0xffe8;
constexpr std::uint32_t kAltL = 0xffe9;
constexpr std::uint32_t kAltR = 0xffea;
constexpr std::uint32_t kDelete = 0xffff;

}  // namespace

UINT VirtualKeyOfKeysym(std::uint32_t sym) {
  // Keysyms and virtual keys both run consecutively in these blocks, so the offset carries over:
  // 0x63 is 2 past kSmallA and gives 'C'.
  if (sym >= kSmallA && sym <= kSmallZ) return static_cast<UINT>('A' + (sym - kSmallA));
  if (sym >= kCapitalA && sym <= kCapitalZ) return static_cast<UINT>('A' + (sym - kCapitalA));
  if (sym >= kDigit0 && sym <= kDigit9) return static_cast<UINT>('0' + (sym - kDigit0));
  if (sym >= kF1 && sym <= kF12) return static_cast<UINT>(VK_F1 + (sym - kF1));
  if (sym >= kKp0 && sym <= kKp9) return static_cast<UINT>(VK_NUMPAD0 + (sym - kKp0));
  switch (sym) {
    case kLeft:
    case kKpLeft: return VK_LEFT;
    case kRight:
    case kKpRight: return VK_RIGHT;
    case kUp:
    case kKpUp: return VK_UP;
    case kDown:
    case kKpDown: return VK_DOWN;
    case kHome:
    case kKpHome: return VK_HOME;
    case kEnd:
    case kKpEnd: return VK_END;
    case kPrior:
    case kKpPrior: return VK_PRIOR;
    case kNext:
    case kKpNext: return VK_NEXT;
    case kInsert:
    case kKpInsert: return VK_INSERT;
    case kDelete:
    case kKpDelete: return VK_DELETE;
    case kReturn:
    case kKpEnter: return VK_RETURN;
    case kEscape: return VK_ESCAPE;
    // X reports Shift+Tab as its own keysym, yet it is the same key.
    case kTab:
    case kIsoLeftTab: return VK_TAB;
    case kBackSpace: return VK_BACK;
    case kSpace:
    case kKpSpace: return VK_SPACE;
    // Left and right modifiers give the one general virtual key, so the side is lost here.
    case kShiftL:
    case kShiftR: return VK_SHIFT;
    case kControlL:
    case kControlR: return VK_CONTROL;
    case kAltL:
    case kAltR:
    // Meta counts as Alt, since X layouts can put it on the Alt key's shifted level.
    case kMetaL:
    case kMetaR: return VK_MENU;
    case kKpAdd: return VK_ADD;
    case kKpSubtract: return VK_SUBTRACT;
    case kKpMultiply: return VK_MULTIPLY;
    case kKpDivide: return VK_DIVIDE;
    case kKpDecimal: return VK_DECIMAL;
    // Both characters of one key on a US keyboard, so the key is found with or without Shift.
    case kPlus:
    case kEqual: return VK_OEM_PLUS;
    case kMinus:
    case kUnderscore: return VK_OEM_MINUS;
    case kMenu: return VK_APPS;
    case kPause: return VK_PAUSE;
    case kCapsLock: return VK_CAPITAL;
    default: return 0;
  }
}

// With Num Lock on, keypad 7 arrives as kKpHome and 0xffb7 and must give VK_NUMPAD7, so the
// produced keysym is tested before the first level is looked at.
UINT VirtualKeyOfKey(std::uint32_t levelOne, std::uint32_t produced) {
  // A keypad key's first level is its cursor key; with Num Lock on it types a digit and
  // is that digit's key.
  if ((produced >= kKp0 && produced <= kKp9) || produced == kKpDecimal) return VirtualKeyOfKeysym(produced);
  // For Shift+1 the first level 0x31 gives '1', whereas the produced '!' has no virtual key.
  const UINT vk = VirtualKeyOfKeysym(levelOne != 0 ? levelOne : produced);
  // Covers a first level without a virtual key: on a French layout '&' gives 0, and the '1' typed
  // with Shift then names the key.
  return vk != 0 ? vk : VirtualKeyOfKeysym(produced);
}

std::string TypedText(std::string text) {
  // std::remove only moves the kept characters forward; erase then cuts off the leftover tail. In
  // UTF-8 the byte 0x7f never occurs inside a longer sequence, so other characters stay whole.
  text.erase(std::remove(text.begin(), text.end(), '\x7f'), text.end());
  return text;
}

}  // namespace platform
