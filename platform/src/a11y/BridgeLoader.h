#pragma once
// The part of the accessibility layer that every program carries.  The bridge itself,
// with ATK, is a module loaded only where assistive technology may be wanted: linked in,
// the two cost a program about a tenth of its start-up.

namespace platform::a11y {

// At the program's start on a desktop.  SX_ACCESSIBILITY=0 never loads the bridge;
// =1 loads and activates it at once; otherwise, where the session has a bus (an address
// GIO can use, or the bus socket in XDG_RUNTIME_DIR), the bus is asked whether
// accessibility is enabled, and the bridge is loaded once it says so (now or later).
// Without a session bus nothing is loaded, even with SX_ACCESSIBILITY=1 (a line on
// stderr says so).  A bridge linked into the program (the tests) is used as it is.
void StartBridgeIfWanted();

}  // namespace platform::a11y
