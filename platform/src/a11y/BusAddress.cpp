/*
 * Walks the entries from left to right and accepts the address at the first one whose transport is
 * known.
 */
#include "a11y/BusAddress.h"

namespace platform::a11y {

bool BusAddressUsable(std::string_view Address) {
  constexpr std::string_view kTransports[] = {"unix", "tcp", "nonce-tcp", "autolaunch"};
  while (!Address.empty()) {
    const std::size_t end = Address.find(';');
    const std::string_view entry = Address.substr(0, end);
    const std::size_t colon = entry.find(':');
    // An entry without a colon names no transport and is passed over; "disabled:" matches none.
    if (colon != std::string_view::npos)
      for (const std::string_view transport : kTransports)
        if (entry.substr(0, colon) == transport) return true;
    if (end == std::string_view::npos) break;
    Address.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace platform::a11y
