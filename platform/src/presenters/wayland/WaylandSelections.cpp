/*
 * Serves the clipboard through the compositor's data device and hands requests for the primary
 * selection on to primary_. Device events record offers with their types and set selection_ or
 * dragged_; Read asks the selected offer for text through a pipe. Own stores the text in owned_
 * and announces a source, and OnSend writes the text when another client asks for it. As long as
 * source_ is set, or no device exists, Read and HasText answer from owned_. The managers must be
 * bound before SetSeat, which creates the devices from them.
 */
#include "presenters/wayland/WaylandSelections.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "presenters/wayland/SelectionTransfer.h"

namespace platform {

const wl_data_offer_listener WaylandSelections::kOfferListener = {
    .offer =
        [](void* data, wl_data_offer* offer, const char* type) {
          auto* self = static_cast<WaylandSelections*>(data);
          for (Offer& o : self->offers_)
            if (o.offer == offer) o.types.emplace_back(type);
        },
    .source_actions = [](void*, wl_data_offer*, std::uint32_t) {},
    .action = [](void*, wl_data_offer*, std::uint32_t) {},
};

const wl_data_device_listener WaylandSelections::kDeviceListener = {
    .data_offer =
        [](void* data, wl_data_device*, wl_data_offer* offer) {
          auto* self = static_cast<WaylandSelections*>(data);
          // At this point it is not known whether the offer is for a drag or for the clipboard; a
          // later enter or selection event tells. Until then offers_ alone keeps track of it, and
          // DropDevice destroys it from there if neither comes.
          self->offers_.push_back(Offer{offer, {}});
          wl_data_offer_add_listener(offer, &kOfferListener, self);
        },
    .enter =
        [](void* data, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
          auto* self = static_cast<WaylandSelections*>(data);
          // An offer left from an earlier drag is destroyed before the pointer to it is
          // overwritten. The new one may be null, which DropOffer later ignores.
          self->DropOffer(self->dragged_);
          self->dragged_ = offer;
        },
    .leave =
        [](void* data, wl_data_device*) {
          static_cast<WaylandSelections*>(data)->DropOffer(static_cast<WaylandSelections*>(data)->dragged_);
        },
    .motion = [](void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    .drop = [](void*, wl_data_device*) {},
    .selection =
        [](void* data, wl_data_device*, wl_data_offer* offer) {
          auto* self = static_cast<WaylandSelections*>(data);
          // Dropping is skipped when the same offer is named again, because it would destroy the
          // proxy that selection_ is about to keep.
          if (offer != self->selection_) self->DropOffer(self->selection_);
          self->selection_ = offer;
        },
};

const wl_data_source_listener WaylandSelections::kSourceListener = {
    .target = [](void*, wl_data_source*, const char*) {},
    .send = [](void* data, wl_data_source*, const char* type,
               std::int32_t fd) { static_cast<WaylandSelections*>(data)->OnSend(type, fd); },
    .cancelled =
        [](void* data, wl_data_source* source) {
          // Another client took the clipboard.
          auto* self = static_cast<WaylandSelections*>(data);
          // Only the loss of the current source makes owned_ stale. The pointer is cleared before
          // the proxy is destroyed, so that DropSource does not touch it afterwards.
          if (source == self->source_) {
            self->source_ = nullptr;
            self->owned_.reset();
          }
          wl_data_source_destroy(source);
        },
    .dnd_drop_performed = [](void*, wl_data_source*) {},
    .dnd_finished = [](void*, wl_data_source*) {},
    .action = [](void*, wl_data_source*, std::uint32_t) {},
};

WaylandSelections::~WaylandSelections() {
  DropSource();
  DropDevice();
  if (manager_) wl_data_device_manager_destroy(manager_);
}

void WaylandSelections::Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  if (manager_) return;
  // The version is the lower of the compositor's and 3, the newest whose events the listeners here
  // handle: an advertised 4 binds as 3, an advertised 1 stays 1. A version above the advertised
  // one would be a protocol error.
  manager_ = static_cast<wl_data_device_manager*>(
      wl_registry_bind(registry, name, &wl_data_device_manager_interface, std::min<std::uint32_t>(version, 3)));
}

void WaylandSelections::SetSeat(wl_seat* seat) {
  // Comes before the early return below, so the primary selection gets its seat even when the
  // compositor has no data device manager.
  primary_.SetSeat(seat);
  DropDevice();
  if (!seat || !manager_) return;
  device_ = wl_data_device_manager_get_data_device(manager_, seat);
  wl_data_device_add_listener(device_, &kDeviceListener, this);
}

void WaylandSelections::DropDevice() {
  // These two calls also remove their entries from offers_, which leaves the loop with just the
  // offers that neither pointer holds.
  DropOffer(selection_);
  DropOffer(dragged_);
  for (Offer& o : offers_) wl_data_offer_destroy(o.offer);
  offers_.clear();
  if (device_) {
    // The release request exists from version 2 on. On a version 1 device it may not be sent, so
    // there only the client's proxy is destroyed.
    if (wl_data_device_get_version(device_) >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION) wl_data_device_release(device_);
    else wl_data_device_destroy(device_);
    device_ = nullptr;
  }
}

// Takes the pointer by reference to null the caller's member. That member must lie outside
// offers_, as the erase would otherwise move or end the very pointer that is destroyed next.
void WaylandSelections::DropOffer(wl_data_offer*& offer) {
  if (!offer) return;
  const auto it = std::find_if(offers_.begin(), offers_.end(), [&](const Offer& o) { return o.offer == offer; });
  if (it != offers_.end()) offers_.erase(it);
  wl_data_offer_destroy(offer);
  offer = nullptr;
}

void WaylandSelections::DropSource() {
  if (source_) wl_data_source_destroy(source_);
  source_ = nullptr;
}

const WaylandSelections::Offer* WaylandSelections::FindOffer(wl_data_offer* offer) const {
  for (const Offer& o : offers_)
    if (o.offer == offer) return &o;
  return nullptr;
}

const char* WaylandSelections::TextType() const {
  const Offer* o = selection_ ? FindOffer(selection_) : nullptr;
  return o ? PreferredTextType(o->types) : nullptr;
}

void WaylandSelections::Own(Selection which, const std::string& utf8, std::uint32_t serial) {
  if (which == Selection::Primary) {
    primary_.Own(utf8, serial);
    return;
  }
  owned_ = utf8;
  if (!device_) return;
  // Replaces our earlier source without clearing owned_, which already holds the new text.
  DropSource();
  source_ = wl_data_device_manager_create_data_source(manager_);
  wl_data_source_add_listener(source_, &kSourceListener, this);
  for (const char* type : kSelectionTextTypes) wl_data_source_offer(source_, type);
  wl_data_device_set_selection(device_, source_, serial);
  wl_display_flush(display_);
}

void WaylandSelections::OnSend(const char* type, int fd) {
  // Every type we offer is the same UTF-8 text.
  (void)type;
  // WriteSelection gets the descriptor along with the text; without text the close ends the other
  // client's read with nothing.
  if (owned_) WriteSelection(fd, *owned_);
  else close(fd);
}

bool WaylandSelections::HasText(Selection which) {
  if (which == Selection::Primary) return primary_.HasText();
  // Having a source means the selection is ours, so the offers are not searched. An owned empty
  // string still counts as text here.
  if (source_ || !device_) return owned_.has_value();
  return TextType() != nullptr;
}

std::optional<std::string> WaylandSelections::Read(Selection which) {
  if (which == Selection::Primary) return primary_.Read();
  // Our own offer is answered here: the compositor would ask us to write it to
  // ourselves while we wait.
  if (source_ || !device_) return owned_;
  const char* type = TextType();
  if (!type) return std::nullopt;
  int ends[2];
  // Close-on-exec keeps a process started meanwhile from inheriting the write end and holding the
  // pipe open.
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  wl_data_offer_receive(selection_, type, ends[1]);
  // Our write end must be gone before the read, or end of file would not come even after the other
  // client has finished. The request holds its own duplicate.
  close(ends[1]);
  wl_display_flush(display_);
  return ReadSelection(ends[0], "the clipboard");
}

}  // namespace platform
