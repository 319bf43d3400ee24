#pragma once
// The message record handed to TObject::Dispatch and to message handlers.

#include "platform/WinTypes.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
