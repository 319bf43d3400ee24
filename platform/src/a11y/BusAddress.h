#pragma once
// Whether a D-Bus address names a bus that GIO could connect to.  An address is a list of
// "transport:key=value,..." entries separated by ';', tried in turn; an address none of
// whose transports GIO knows ("disabled:", the usual way to switch the session bus off)
// leads nowhere, and asking it would only load the bridge and start GIO's threads.

#include <string_view>

namespace platform::a11y {

bool BusAddressUsable(std::string_view Address);

}  // namespace platform::a11y
