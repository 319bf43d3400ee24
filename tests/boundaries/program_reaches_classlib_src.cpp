// Must not compile: the class library's sources are private to it.
#include "main_window/Unit1.h"
#include "treeview/NodeArena.h"
