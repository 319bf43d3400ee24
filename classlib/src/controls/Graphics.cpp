#include "classlib/controls/Graphics.h"

#include "platform/WinUser.h"

SX_DEFINE_INTEGER_TYPE(TColor, {
                                   {"clBlack", clBlack},
                                   {"clMaroon", clMaroon},
                                   {"clGreen", clGreen},
                                   {"clOlive", clOlive},
                                   {"clNavy", clNavy},
                                   {"clPurple", clPurple},
                                   {"clTeal", clTeal},
                                   {"clGray", clGray},
                                   {"clSilver", clSilver},
                                   {"clRed", clRed},
                                   {"clLime", clLime},
                                   {"clYellow", clYellow},
                                   {"clBlue", clBlue},
                                   {"clFuchsia", clFuchsia},
                                   {"clAqua", clAqua},
                                   {"clWhite", clWhite},
                                   {"clNone", clNone},
                                   {"clDefault", clDefault},
                                   {"clScrollBar", clScrollBar},
                                   {"clBackground", clBackground},
                                   {"clActiveCaption", clActiveCaption},
                                   {"clInactiveCaption", clInactiveCaption},
                                   {"clMenu", clMenu},
                                   {"clWindow", clWindow},
                                   {"clWindowFrame", clWindowFrame},
                                   {"clMenuText", clMenuText},
                                   {"clWindowText", clWindowText},
                                   {"clCaptionText", clCaptionText},
                                   {"clActiveBorder", clActiveBorder},
                                   {"clInactiveBorder", clInactiveBorder},
                                   {"clAppWorkSpace", clAppWorkSpace},
                                   {"clHighlight", clHighlight},
                                   {"clHighlightText", clHighlightText},
                                   {"clBtnFace", clBtnFace},
                                   {"clBtnShadow", clBtnShadow},
                                   {"clGrayText", clGrayText},
                                   {"clBtnText", clBtnText},
                                   {"clInactiveCaptionText", clInactiveCaptionText},
                                   {"clBtnHighlight", clBtnHighlight},
                                   {"cl3DDkShadow", cl3DDkShadow},
                                   {"cl3DLight", cl3DLight},
                                   {"clInfoText", clInfoText},
                                   {"clInfoBk", clInfoBk},
                                   {"clHotLight", clHotLight},
                               })

bool IsSysColor(TColor Color) { return (static_cast<std::uint32_t>(Color) & 0xFF000000u) == 0xFF000000u; }

COLORREF ColorToRGB(TColor Color) {
  const auto bits = static_cast<std::uint32_t>(Color);
  if (IsSysColor(Color)) return GetSysColor(static_cast<int>(bits & 0xFFu));
  // A COLORREF uses the low three bytes, so any other top byte is dropped: 0x02FF0000 becomes
  // 0x00FF0000.
  return bits & 0x00FFFFFFu;
}
