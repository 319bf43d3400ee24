// Must not compile: the program sees the window system only through its public headers.
#include "main_window/Unit1.h"
#include "platform/src/controls/TreeViewControl.h"
