#pragma once
// The clipboard on a Wayland desktop, through the compositor's data device: what the
// program copies is offered to every other client as a wl_data_source, what another
// client offers is read through a pipe, within a second and up to 16 MiB (as on X11).
// The primary selection beside it (WaylandPrimarySelection) follows the same rules
// where the compositor has a protocol for it.

#include <wayland-client.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Presenter.h"
#include "presenters/wayland/WaylandPrimarySelection.h"

namespace platform {

class WaylandSelections {
 public:
  explicit WaylandSelections(wl_display* display) : display_(display), primary_(display) {}
  ~WaylandSelections();
  WaylandSelections(const WaylandSelections&) = delete;
  WaylandSelections& operator=(const WaylandSelections&) = delete;

  // The compositor's wl_data_device_manager global, when it offers one.
  void Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version);
  // The compositor's zwp_primary_selection_device_manager_v1 global, when it offers one.
  void BindPrimary(wl_registry* registry, std::uint32_t name) { primary_.Bind(registry, name); }
  // The seat the clipboard goes through (nullptr when it is gone).
  void SetSeat(wl_seat* seat);

  // `serial` is the latest input event's: a compositor takes a selection only from a
  // client the person used last.
  void Own(Selection which, const std::string& utf8, std::uint32_t serial);
  std::optional<std::string> Read(Selection which);
  bool HasText(Selection which);

 private:
  struct Offer {
    wl_data_offer* offer = nullptr;
    std::vector<std::string> types;
  };
  static const wl_data_device_listener kDeviceListener;
  static const wl_data_offer_listener kOfferListener;
  static const wl_data_source_listener kSourceListener;

  void DropDevice();
  void DropOffer(wl_data_offer*& offer);
  void DropSource();
  const Offer* FindOffer(wl_data_offer* offer) const;
  // The type of the current selection's offer we read text as; nullptr when it has none.
  const char* TextType() const;
  void OnSend(const char* type, int fd);

  wl_display* display_;
  wl_data_device_manager* manager_ = nullptr;
  wl_data_device* device_ = nullptr;
  std::vector<Offer> offers_;           // announced and not yet destroyed
  wl_data_offer* selection_ = nullptr;  // the clipboard's, another client's or ours
  wl_data_offer* dragged_ = nullptr;    // a drag over our surfaces: not accepted
  wl_data_source* source_ = nullptr;    // ours, while the clipboard is the program's
  // What source_ offers; without a data device (no seat) the clipboard itself.
  std::optional<std::string> owned_;
  WaylandPrimarySelection primary_;
};

}  // namespace platform
