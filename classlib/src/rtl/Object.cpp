/*
 * Sends a message to the nearest class in the ancestry that has a handler for it, or else to
 * DefaultHandler, and frees objects.
 */
#include "classlib/rtl/Object.h"

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TObject) {}

void TObject::Dispatch(TMessage& Message) { DispatchFrom(ClassType(), Message); }

void TObject::DispatchFrom(TClass Start, TMessage& Message) {
  for (TClass c = Start; c; c = c->ClassParent()) {
    if (TMessageHandler handler = c->FindMessageHandler(Message.Msg)) {
      handler(this, Message);
      return;
    }
  }
  DefaultHandler(Message);
}

void TObject::DefaultHandler(TMessage& /*Message*/) {}

void TObject::Free() {
  BeforeDestruction();
  // Asked only after BeforeDestruction has run; true leaves the object undeleted here.
  if (!DeleteDeferred()) delete this;
}
