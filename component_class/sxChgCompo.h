#pragma once
// ChangeComponentClass: replaces a live component by a new instance of another class.

#include "classlib/classes/Classes.h"

// Replaces Instance by a new instance of NewClass, which must be Instance's class or a
// descendant of it (else EInvalidCast naming both, before anything changes; likewise
// when the owner's published field of Instance's name could not hold a NewClass).  The
// new instance gets Instance's owner (last in its list), parent (last in its control
// list and tab order), name (and with it the owner's published field of that name),
// streamed property values, event handlers, and the components it owns, re-created
// with their names, fields, handlers and child controls; Instance is destroyed.
//
// Nothing the old instance held is lost with it: its child controls owned by others
// move to the new instance (or to the re-created container they sat in) in the same
// control order, tab order and stacking order, and so do components it owned that the
// stream does not carry.  Every handler within the owner bound to Instance or to a
// component it owned is re-pointed to the new instance or the re-created namesake.
// Every other reference to Instance is invalid afterwards.
//
// Exceptions propagate.  Before Instance is destroyed a failure leaves it intact (a new
// object already constructed stays with the owner); after, the new object stays owned
// and parented, possibly half-loaded, without its event handlers.
TComponent* ChangeComponentClass(TComponent* Instance, const TComponentClass& NewClass);
