/*
 * Supplies the class information for TFiler, publishing no properties.
 */
#include "classlib/classes/Filer.h"

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TFiler) {}
