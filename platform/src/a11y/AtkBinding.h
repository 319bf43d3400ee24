#pragma once
// The GObject side of the accessible nodes: one ATK object type per set of interfaces,
// each forwarding every ATK call to its node.

#include <atk/atk.h>

namespace platform::a11y {

class AccessibleNode;

// A new object (one reference, the caller's) speaking for `node` with `interfaces`.
AtkObject* NewAtkObject(AccessibleNode& node, unsigned interfaces);
// The node behind an object of ours; null once the node has gone, or for a foreign object.
AccessibleNode* NodeOf(AtkObject* object);
void DetachAtkObject(AtkObject* object);

// Makes ATK's root the given object and names the toolkit; once per process.
void InstallAtkRoot(AtkObject* root);

}  // namespace platform::a11y
