/*
 * Leaves the current operation by throwing a default-constructed EAbort up to the nearest matching
 * handler.
 */
#include "classlib/rtl/Exception.h"

void Abort() { throw EAbort(); }
