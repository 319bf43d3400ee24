/*
 * Defines the TFormBorderStyle names through the enum macro.
 */
#include "classlib/controls/BorderStyle.h"

SX_DEFINE_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
