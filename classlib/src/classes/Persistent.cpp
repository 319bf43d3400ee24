/*
 * Copies between persistent objects by double dispatch: Assign passes the request to the source's
 * AssignTo, whose base version throws, so supporting a pair of classes takes an override of either
 * method.
 */
#include "classlib/classes/Persistent.h"

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TPersistent) {}

void TPersistent::Assign(TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + Dest->ClassName());
}

void TPersistent::DefineProperties(TFiler* /*Filer*/) {}
