#pragma once
// ChangeComponentClass: replaces a live component by a new instance of another class.

#include "classlib/classes/Classes.h"

// Replaces Instance by a new instance of NewClass, which must be Instance's class or a
// descendant of it.  The new instance gets Instance's owner (last in its list), parent
// (last in its control list and tab order), name (and with it the owner's published
// field of that name), streamed property values and event handlers; Instance is
// destroyed.  Every other reference to Instance is invalid afterwards.
//
// Exceptions propagate.  Before Instance is destroyed a failure leaves it intact (a new
// object already constructed stays with the owner); after, the new object stays owned
// and parented, possibly half-loaded, without its event handlers.
TComponent* ChangeComponentClass(TComponent* Instance, const TComponentClass& NewClass);
