#pragma once
// Everything the window system offers, in one include.

#include "platform/CommCtrl.h"
#include "platform/Resources.h"
#include "platform/TextConv.h"
#include "platform/UxTheme.h"
#include "platform/WinGdi.h"
#include "platform/WinTypes.h"
#include "platform/WinUser.h"
