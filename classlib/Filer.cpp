/*
 * Registers TFiler with an empty block, so it publishes nothing itself.
 */
#include "classlib/Filer.h"

#include "classlib/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TFiler) {}
