#pragma once
// Border styles.  A control's BorderStyle takes bsNone or bsSingle; a form's takes all.

#include "classlib/rtl/TypeDescriptors.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
SX_DECLARE_ENUM(TFormBorderStyle)

using TBorderStyle = TFormBorderStyle;
