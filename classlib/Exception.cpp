/*
 * Throws EAbort, which TApplication::HandleException handles silently instead of showing a box.
 */
#include "classlib/Exception.h"

void Abort() { throw EAbort(); }
