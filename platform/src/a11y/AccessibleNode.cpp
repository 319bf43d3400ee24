/*
 * Gives a node its ATK object on first use, tells listeners which states changed since they were
 * last told, and cuts the object loose when the node goes. The node holds one reference, which
 * Detach or Forget gives up.
 */
#include "a11y/AccessibleNode.h"

#include <glib-object.h>

#include <utility>

#include "a11y/AtkBinding.h"
#include "base/RectMath.h"

namespace platform::a11y {

AccessibleNode::~AccessibleNode() {
  Detach();
  --live_;
}

AtkObject* AccessibleNode::Atk() {
  if (!atk_) {
    atk_ = NewAtkObject(*this, Interfaces());
    Created();
  }
  return atk_;
}

int AccessibleNode::IndexInParent() {
  AccessibleNode* parent = Parent();
  if (!parent) return -1;
  const int count = parent->ChildCount();
  for (int i = 0; i < count; ++i)
    if (parent->ChildAt(i) == this) return i;
  return -1;
}

AccessibleNode* AccessibleNode::ChildAtPoint(POINT screen) {
  const int count = ChildCount();
  for (int i = 0; i < count; ++i) {
    AccessibleNode* child = ChildAt(i);
    const std::optional<RECT> r = child ? child->ScreenExtents() : std::nullopt;
    if (r && Contains(*r, screen)) return child;
  }
  return nullptr;
}

StateBits AccessibleNode::AnnounceStates() {
  const StateBits now = States();
  constexpr StateBits kTold = Bit(ATK_STATE_FOCUSED) | Bit(ATK_STATE_SELECTED) | Bit(ATK_STATE_EXPANDED) |
                              Bit(ATK_STATE_COLLAPSED) | Bit(ATK_STATE_PRESSED) | Bit(ATK_STATE_ACTIVE);
  // A first call with FOCUSED and VISIBLE set tells only FOCUSED. If VISIBLE is cleared later, the
  // XOR leaves just that bit, and it is told as off.
  const StateBits changed = announcedOnce_ ? now ^ announced_ : now & kTold;
  announcedOnce_ = true;
  // Recorded even when there is no ATK object to tell.
  announced_ = now;
  if (!changed || !atk_) return 0;
  for (int s = 0; s < kStateCount; ++s) {
    if (changed & (StateBits{1} << s))
      atk_object_notify_state_change(atk_, static_cast<AtkState>(s), (now & (StateBits{1} << s)) != 0);
  }
  return changed;
}

void AccessibleNode::AnnounceName() {
  if (atk_) g_object_notify(G_OBJECT(atk_), "accessible-name");
}

bool AccessibleNode::SoleOwner() const { return !atk_ || G_OBJECT(atk_)->ref_count == 1; }

void AccessibleNode::Forget() {
  if (!atk_) return;
  AtkObject* object = std::exchange(atk_, nullptr);
  DetachAtkObject(object);
  g_object_unref(object);
}

void AccessibleNode::Detach() {
  if (!atk_) return;
  AtkObject* object = atk_;
  // Cleared before the signal, so that a handler cannot reach the dying node through it. The
  // reference is dropped last, as the object must outlive its own signal.
  atk_ = nullptr;
  DetachAtkObject(object);
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(object);
}

}  // namespace platform::a11y
