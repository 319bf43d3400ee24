#pragma once
// Ready-made dialogs.

#include "classlib/rtl/MetaClass.h"

// A modal box with Msg and an OK button, the application's title as its caption, over the
// active window (else the main form); returns when the person has closed it.
void ShowMessage(const String& Msg);
