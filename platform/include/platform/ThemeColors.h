#pragma once
// The colours of the themed look, for the controls that draw it and for anyone who
// compares against what they drew.

#include "platform/WinTypes.h"

namespace platform::Theme {

// Themed push-button colours.
inline constexpr COLORREF kButtonFace = RGB(225, 225, 225);
inline constexpr COLORREF kButtonBorder = RGB(173, 173, 173);
inline constexpr COLORREF kButtonHotFace = RGB(229, 241, 251);
inline constexpr COLORREF kButtonHotBorder = RGB(0, 120, 215);
inline constexpr COLORREF kButtonPressedFace = RGB(204, 228, 247);
inline constexpr COLORREF kButtonPressedBorder = RGB(0, 84, 153);
inline constexpr COLORREF kButtonDefaultBorder = RGB(0, 120, 215);
inline constexpr COLORREF kButtonDisabledFace = RGB(204, 204, 204);
inline constexpr COLORREF kButtonDisabledBorder = RGB(191, 191, 191);
inline constexpr COLORREF kButtonDisabledText = RGB(131, 131, 131);
inline constexpr COLORREF kCheckBoxBorder = RGB(51, 51, 51);
inline constexpr COLORREF kCheckBoxFace = RGB(255, 255, 255);
inline constexpr COLORREF kCheckBoxHotBorder = RGB(0, 120, 215);
inline constexpr COLORREF kCheckBoxPressedFace = RGB(204, 228, 247);
inline constexpr COLORREF kCheckBoxMark = RGB(51, 51, 51);
inline constexpr COLORREF kTooltipFrame = RGB(118, 118, 118);
inline constexpr COLORREF kTooltipBackground = RGB(255, 255, 255);
inline constexpr COLORREF kTooltipText = RGB(87, 87, 87);

// Themed popup-menu colours: the face, its frame, the hot item, separators, the text.
inline constexpr COLORREF kMenuFace = RGB(242, 242, 242);
inline constexpr COLORREF kMenuFrame = RGB(204, 204, 204);
inline constexpr COLORREF kMenuHot = RGB(145, 201, 247);
inline constexpr COLORREF kMenuSeparator = RGB(215, 215, 215);
inline constexpr COLORREF kMenuText = RGB(0, 0, 0);
inline constexpr COLORREF kMenuDisabledText = RGB(109, 109, 109);

// Themed scroll-bar colours: the flat track, the thumb and the arrows' glyphs, each
// normal, under the pointer (hot) and pressed.
inline constexpr COLORREF kScrollTrack = RGB(240, 240, 240);
inline constexpr COLORREF kScrollThumb = RGB(205, 205, 205);
inline constexpr COLORREF kScrollThumbHot = RGB(166, 166, 166);
inline constexpr COLORREF kScrollThumbPressed = RGB(96, 96, 96);
inline constexpr COLORREF kScrollGlyph = RGB(96, 96, 96);
inline constexpr COLORREF kScrollGlyphDisabled = RGB(191, 191, 191);
inline constexpr COLORREF kScrollArrowHot = RGB(218, 218, 218);
inline constexpr COLORREF kScrollGlyphHot = RGB(0, 0, 0);
inline constexpr COLORREF kScrollArrowPressed = RGB(96, 96, 96);
inline constexpr COLORREF kScrollGlyphPressed = RGB(255, 255, 255);

}  // namespace platform::Theme
