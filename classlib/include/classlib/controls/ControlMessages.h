/*
 * Gives the control classes' message tables two separate blocks of numbers, so that a child can
 * handle a notification reflected to it apart from the same window message arriving at its own
 * window.
 */
#pragma once
// Messages the controls send one another (CM_) and the notifications a parent window
// reflects back to the child control they came from (CN_ = CN_BASE + the message).

#include "platform/WinTypes.h"

// Offsets must stay unique and below 0xC00, where the CN_ block starts; the highest here, 51,
// gives 0xB033.
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 4;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 5;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 6;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 11;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 19;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 21;
inline constexpr UINT CM_ENTER = CM_BASE + 27;
inline constexpr UINT CM_EXIT = CM_BASE + 28;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 30;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 33;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;

// Only messages below 0x0400 fit on this base: 0x03FF gives 0xBFFF, the end of the WM_APP range,
// and registered window messages start at 0xC000.
inline constexpr UINT CN_BASE = 0xBC00;
// WM_COMMAND is 0x0111, so this is 0xBD11.
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
inline constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
inline constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
inline constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
