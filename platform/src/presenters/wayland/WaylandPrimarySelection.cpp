/*
 * Trades the primary selection's text with other clients. Compositor events fill offers_ with
 * announced offers and their types, then point selection_ at one of them, and Read and HasText
 * work from that state. Own goes the other way: it keeps the text in owned_ and puts up a new
 * source_, whose send handler writes that text out on request. While source_ is set, or while
 * there is no device, questions are answered from owned_ alone. Bind has to come before SetSeat,
 * which makes a device only if the manager is already there.
 */
#include "presenters/wayland/WaylandPrimarySelection.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "presenters/wayland/SelectionTransfer.h"

namespace platform {

const zwp_primary_selection_offer_v1_listener WaylandPrimarySelection::kOfferListener = {
    .offer =
        [](void* data, zwp_primary_selection_offer_v1* offer, const char* type) {
          auto* self = static_cast<WaylandPrimarySelection*>(data);
          for (Offer& o : self->offers_)
            if (o.offer == offer) o.types.emplace_back(type);
        },
};

const zwp_primary_selection_device_v1_listener WaylandPrimarySelection::kDeviceListener = {
    .data_offer =
        [](void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
          auto* self = static_cast<WaylandPrimarySelection*>(data);
          // The entry starts without types. The offer's own events add them one by one, so it must
          // be in the list and listened to before the next event is dispatched.
          self->offers_.push_back(Offer{offer, {}});
          zwp_primary_selection_offer_v1_add_listener(offer, &kOfferListener, self);
        },
    .selection =
        [](void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
          auto* self = static_cast<WaylandPrimarySelection*>(data);
          // A null offer means that nothing is selected now. The old offer is destroyed either
          // way, but the same offer named again is kept, since dropping it would leave selection_
          // dangling.
          if (offer != self->selection_) self->DropSelection();
          self->selection_ = offer;
        },
};

const zwp_primary_selection_source_v1_listener WaylandPrimarySelection::kSourceListener = {
    .send =
        [](void* data, zwp_primary_selection_source_v1*, const char*, std::int32_t fd) {
          // Every type we offer is the same UTF-8 text.
          auto* self = static_cast<WaylandPrimarySelection*>(data);
          // The descriptor belongs to this process once the event is delivered. With no text it is
          // closed at once, so that the reader sees end of file instead of waiting.
          if (self->owned_) WriteSelection(fd, *self->owned_);
          else close(fd);
        },
    .cancelled =
        [](void* data, zwp_primary_selection_source_v1* source) {
          // Another client selected something.
          auto* self = static_cast<WaylandPrimarySelection*>(data);
          // A source other than the current one leaves source_ and owned_ alone. For the current
          // one source_ is cleared before the destroy below, so DropSource cannot destroy it a
          // second time.
          if (source == self->source_) {
            self->source_ = nullptr;
            self->owned_.reset();
          }
          zwp_primary_selection_source_v1_destroy(source);
        },
};

WaylandPrimarySelection::~WaylandPrimarySelection() {
  DropSource();
  DropDevice();
  if (manager_) zwp_primary_selection_device_manager_v1_destroy(manager_);
}

void WaylandPrimarySelection::Bind(wl_registry* registry, std::uint32_t name) {
  if (manager_) return;
  manager_ = static_cast<zwp_primary_selection_device_manager_v1*>(
      wl_registry_bind(registry, name, &zwp_primary_selection_device_manager_v1_interface, 1));
}

void WaylandPrimarySelection::SetSeat(wl_seat* seat) {
  DropDevice();
  if (!seat || !manager_) return;
  device_ = zwp_primary_selection_device_manager_v1_get_device(manager_, seat);
  zwp_primary_selection_device_v1_add_listener(device_, &kDeviceListener, this);
}

void WaylandPrimarySelection::DropDevice() {
  // Takes the selected offer out of offers_ first, so the loop that follows does not destroy it
  // again.
  DropSelection();
  for (Offer& o : offers_) zwp_primary_selection_offer_v1_destroy(o.offer);
  offers_.clear();
  if (device_) zwp_primary_selection_device_v1_destroy(device_);
  device_ = nullptr;
  // Our text stays the program's own, as it is without a device.
  DropSource();
}

void WaylandPrimarySelection::DropSelection() {
  if (!selection_) return;
  // The list entry goes together with the proxy, because offers_ may hold only offers that are
  // still alive.
  const auto it = std::find_if(offers_.begin(), offers_.end(), [&](const Offer& o) { return o.offer == selection_; });
  if (it != offers_.end()) offers_.erase(it);
  zwp_primary_selection_offer_v1_destroy(selection_);
  selection_ = nullptr;
}

void WaylandPrimarySelection::DropSource() {
  if (source_) zwp_primary_selection_source_v1_destroy(source_);
  source_ = nullptr;
}

// The result points into offers_, so it holds only until an offer is added or dropped.
const WaylandPrimarySelection::Offer* WaylandPrimarySelection::Current() const {
  for (const Offer& o : offers_)
    if (o.offer == selection_) return &o;
  return nullptr;
}

void WaylandPrimarySelection::Own(const std::string& utf8, std::uint32_t serial) {
  // Stored before the device check, so that without a device the text can still be read back
  // within the program.
  owned_ = utf8;
  if (!device_) return;
  DropSource();
  source_ = zwp_primary_selection_device_manager_v1_create_source(manager_);
  zwp_primary_selection_source_v1_add_listener(source_, &kSourceListener, this);
  for (const char* type : kSelectionTextTypes) zwp_primary_selection_source_v1_offer(source_, type);
  zwp_primary_selection_device_v1_set_selection(device_, source_, serial);
  wl_display_flush(display_);
}

bool WaylandPrimarySelection::HasText() const {
  if (source_ || !device_) return owned_.has_value();
  const Offer* o = selection_ ? Current() : nullptr;
  return o && PreferredTextType(o->types);
}

std::optional<std::string> WaylandPrimarySelection::Read() {
  // Our own is answered here: the compositor would ask us to write it to ourselves while
  // we wait.
  if (source_ || !device_) return owned_;
  const Offer* o = selection_ ? Current() : nullptr;
  const char* type = o ? PreferredTextType(o->types) : nullptr;
  if (!type) return std::nullopt;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  // The request carries a duplicate of the write end. Ours is closed straight after, since the
  // read end reports end of file only when no write end is left open.
  zwp_primary_selection_offer_v1_receive(selection_, type, ends[1]);
  close(ends[1]);
  // Requests wait in a client-side buffer. Without the flush the other client might not hear of
  // the pipe while we are already reading from it.
  wl_display_flush(display_);
  return ReadSelection(ends[0], "the primary selection");
}

}  // namespace platform
