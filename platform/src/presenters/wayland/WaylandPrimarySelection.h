#pragma once
// The primary selection on a Wayland desktop, shared with other clients through the
// compositor's zwp_primary_selection_device_manager_v1 where it offers one (kwin does,
// weston 10 does not): the text the person selected last is offered as a source with
// the text types, another client's read through a pipe. Without the protocol, or
// without a seat, it stays within the program.

#include <wayland-client.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "primary-selection-unstable-v1-client-protocol.h"

namespace platform {

class WaylandPrimarySelection {
 public:
  explicit WaylandPrimarySelection(wl_display* display) : display_(display) {}
  ~WaylandPrimarySelection();
  WaylandPrimarySelection(const WaylandPrimarySelection&) = delete;
  WaylandPrimarySelection& operator=(const WaylandPrimarySelection&) = delete;

  void Bind(wl_registry* registry, std::uint32_t name);
  void SetSeat(wl_seat* seat);

  void Own(const std::string& utf8, std::uint32_t serial);
  std::optional<std::string> Read();
  bool HasText() const;

 private:
  struct Offer {
    zwp_primary_selection_offer_v1* offer = nullptr;
    std::vector<std::string> types;
  };
  static const zwp_primary_selection_device_v1_listener kDeviceListener;
  static const zwp_primary_selection_offer_v1_listener kOfferListener;
  static const zwp_primary_selection_source_v1_listener kSourceListener;

  void DropDevice();
  void DropSelection();
  void DropSource();
  const Offer* Current() const;

  wl_display* display_;
  zwp_primary_selection_device_manager_v1* manager_ = nullptr;
  zwp_primary_selection_device_v1* device_ = nullptr;
  std::vector<Offer> offers_;                            // announced and not yet destroyed
  zwp_primary_selection_offer_v1* selection_ = nullptr;  // the current one, another client's or ours
  zwp_primary_selection_source_v1* source_ = nullptr;    // ours, while the selection is the program's
  // What source_ offers; without a device the primary selection itself.
  std::optional<std::string> owned_;
};

}  // namespace platform
