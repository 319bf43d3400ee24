/*
 * Defines one 32-bit colour type that holds either a fixed colour or a reference to a system
 * colour, and the named constants built from it at compile time. The two maker functions set the
 * encoding, and ColorToRGB turns a value into the COLORREF that GDI expects. Code that passes a
 * TColor straight to GDI would hand over an index instead of a colour.
 */
#pragma once
// Colours as the form text names them.  A TColor is either an RGB value (0x00BBGGRR) or
// a system colour, 0xFF000000 | COLOR_x, resolved through GetSysColor when drawn, so a
// change of the system colours reaches every control that uses one.

#include <cstdint>

#include "classlib/rtl/TypeDescriptors.h"
#include "platform/WinTypes.h"

// The fixed underlying type makes every 32-bit value valid for the enum, so colours without a
// named constant can be cast to it.
enum TColor : std::int32_t {};
// System colours are negative as signed numbers. The class builder's property setter refuses
// negative values for tkEnumeration types, so the colour must not be declared as an enumeration.
SX_DECLARE_INTEGER_TYPE(TColor)

constexpr TColor MakeSysColor(int Index) {
  // The OR is done unsigned, then the bits are reinterpreted as signed: COLOR_BTNFACE (15) gives
  // 0xFF00000F, which is -16777201.
  return static_cast<TColor>(static_cast<std::int32_t>(0xFF000000u | static_cast<std::uint32_t>(Index)));
}
constexpr TColor MakeColor(COLORREF Rgb) { return static_cast<TColor>(static_cast<std::int32_t>(Rgb)); }

// COLOR_SCROLLBAR is index 0, so this is 0xFF000000; only the top byte distinguishes it from
// clBlack.
inline constexpr TColor clScrollBar = MakeSysColor(COLOR_SCROLLBAR);
inline constexpr TColor clBackground = MakeSysColor(COLOR_BACKGROUND);
inline constexpr TColor clActiveCaption = MakeSysColor(COLOR_ACTIVECAPTION);
inline constexpr TColor clInactiveCaption = MakeSysColor(COLOR_INACTIVECAPTION);
inline constexpr TColor clMenu = MakeSysColor(COLOR_MENU);
inline constexpr TColor clWindow = MakeSysColor(COLOR_WINDOW);
inline constexpr TColor clWindowFrame = MakeSysColor(COLOR_WINDOWFRAME);
inline constexpr TColor clMenuText = MakeSysColor(COLOR_MENUTEXT);
inline constexpr TColor clWindowText = MakeSysColor(COLOR_WINDOWTEXT);
inline constexpr TColor clCaptionText = MakeSysColor(COLOR_CAPTIONTEXT);
inline constexpr TColor clActiveBorder = MakeSysColor(COLOR_ACTIVEBORDER);
inline constexpr TColor clInactiveBorder = MakeSysColor(COLOR_INACTIVEBORDER);
inline constexpr TColor clAppWorkSpace = MakeSysColor(COLOR_APPWORKSPACE);
inline constexpr TColor clHighlight = MakeSysColor(COLOR_HIGHLIGHT);
inline constexpr TColor clHighlightText = MakeSysColor(COLOR_HIGHLIGHTTEXT);
inline constexpr TColor clBtnFace = MakeSysColor(COLOR_BTNFACE);
inline constexpr TColor clBtnShadow = MakeSysColor(COLOR_BTNSHADOW);
inline constexpr TColor clGrayText = MakeSysColor(COLOR_GRAYTEXT);
inline constexpr TColor clBtnText = MakeSysColor(COLOR_BTNTEXT);
inline constexpr TColor clInactiveCaptionText = MakeSysColor(COLOR_INACTIVECAPTIONTEXT);
inline constexpr TColor clBtnHighlight = MakeSysColor(COLOR_BTNHIGHLIGHT);
inline constexpr TColor cl3DDkShadow = MakeSysColor(COLOR_3DDKSHADOW);
inline constexpr TColor cl3DLight = MakeSysColor(COLOR_3DLIGHT);
inline constexpr TColor clInfoText = MakeSysColor(COLOR_INFOTEXT);
inline constexpr TColor clInfoBk = MakeSysColor(COLOR_INFOBK);
inline constexpr TColor clHotLight = MakeSysColor(COLOR_HOTLIGHT);

// Red is in the low byte, the reverse of the usual web order: 0x000080 is dark red and 0x800000 is
// dark blue.
inline constexpr TColor clBlack = MakeColor(0x000000);
inline constexpr TColor clMaroon = MakeColor(0x000080);
inline constexpr TColor clGreen = MakeColor(0x008000);
inline constexpr TColor clOlive = MakeColor(0x008080);
inline constexpr TColor clNavy = MakeColor(0x800000);
inline constexpr TColor clPurple = MakeColor(0x800080);
inline constexpr TColor clTeal = MakeColor(0x808000);
inline constexpr TColor clGray = MakeColor(0x808080);
inline constexpr TColor clSilver = MakeColor(0xC0C0C0);
inline constexpr TColor clRed = MakeColor(0x0000FF);
inline constexpr TColor clLime = MakeColor(0x00FF00);
inline constexpr TColor clYellow = MakeColor(0x00FFFF);
inline constexpr TColor clBlue = MakeColor(0xFF0000);
inline constexpr TColor clFuchsia = MakeColor(0xFF00FF);
inline constexpr TColor clAqua = MakeColor(0xFFFF00);
inline constexpr TColor clWhite = MakeColor(0xFFFFFF);
// This and clDefault are markers, not colours: their top bytes, 0x1F and 0x20, match neither an
// RGB value nor a system colour. Compare against them by equality before treating a value as
// something to draw with.
inline constexpr TColor clNone = MakeColor(0x1FFFFFFF);
inline constexpr TColor clDefault = MakeColor(0x20000000);

// The RGB value to draw with: system colours looked up now.
COLORREF ColorToRGB(TColor Color);
// Worth asking before taking a value apart into channels, because the low byte of a system colour
// is an index, not red.
bool IsSysColor(TColor Color);
