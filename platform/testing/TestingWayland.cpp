/*
 * Plays the compositor's part towards the Wayland presenter's keyboard and wheel, so their
 * translation can be tested without a Wayland connection. The keyboard feed sends each key to the
 * presenter's keyboard, then updates its own xkb state and passes on the modifiers that result.
 * The wheel feed passes axis events on one by one, and Frame collects the turns they come to.
 */
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <stdexcept>

#include "platform/Testing.h"
#include "presenters/wayland/WaylandKeyboard.h"
#include "presenters/wayland/WaylandWheel.h"

namespace platform::testing {

// The compositor's side: its keymap, handed over as text, and its state of the keys.
struct WaylandKeyboardFeed::State {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* compositor = nullptr;
  WaylandKeyboard keyboard;
  // This also runs when the feed's constructor throws, since state_ is complete by then. Pointers
  // not yet filled are null, which the xkbcommon unref functions accept.
  ~State() {
    xkb_state_unref(compositor);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
  }
};

WaylandKeyboardFeed::WaylandKeyboardFeed(const char* layout, const char* variant) : state_(std::make_unique<State>()) {
  state_->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // The fields are rules, model, layout, variant and options. Null options select xkbcommon's
  // default, which the XKB_DEFAULT_OPTIONS environment variable can set.
  const xkb_rule_names names{"evdev", "pc105", layout, variant, nullptr};
  state_->keymap =
      state_->context ? xkb_keymap_new_from_names(state_->context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  // A failed context also leaves the keymap null, so this one test covers both failures.
  if (!state_->keymap) throw std::runtime_error("xkbcommon cannot build the keymap (is xkb-data installed?)");
  state_->compositor = xkb_state_new(state_->keymap);
  char* text = xkb_keymap_get_as_string(state_->keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const bool taken = text && state_->keyboard.SetKeymap(text);
  // The caller owns the string xkbcommon returned, so it is freed before the throw below can leave
  // the constructor.
  free(text);
  if (!taken) throw std::runtime_error("the presenter's keyboard refused the keymap");
}

WaylandKeyboardFeed::~WaylandKeyboardFeed() = default;

void WaylandKeyboardFeed::SetRepeat(int rate, int delay) { state_->keyboard.SetRepeat(rate, delay); }

std::optional<KeyEvent> WaylandKeyboardFeed::Key(std::uint32_t code, bool down, DWORD now) {
  // As a compositor does: the key event first, then the modifiers it leaves.
  std::optional<KeyEvent> event = state_->keyboard.Key(code, down, now);
  // XKB keycodes are evdev codes plus 8, so evdev 30 becomes 38; the presenter's keyboard gets the
  // evdev code as it is. Updating after its Key call means a Shift press counts from the next key
  // on.
  xkb_state_update_key(state_->compositor, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  state_->keyboard.SetModifiers(xkb_state_serialize_mods(state_->compositor, XKB_STATE_MODS_DEPRESSED),
                                xkb_state_serialize_mods(state_->compositor, XKB_STATE_MODS_LATCHED),
                                xkb_state_serialize_mods(state_->compositor, XKB_STATE_MODS_LOCKED),
                                xkb_state_serialize_layout(state_->compositor, XKB_STATE_LAYOUT_EFFECTIVE));
  return event;
}

// The feed reads no clock: `now` must be on the same time line in Key, MsUntilRepeat and
// TakeRepeats, and a test can step through repeats without waiting.
int WaylandKeyboardFeed::MsUntilRepeat(DWORD now) const { return state_->keyboard.MsUntilRepeat(now); }

std::vector<KeyEvent> WaylandKeyboardFeed::TakeRepeats(DWORD now) { return state_->keyboard.TakeRepeats(now); }

struct WaylandWheelFeed::State {
  WaylandWheel wheel;
};

WaylandWheelFeed::WaylandWheelFeed() : state_(std::make_unique<State>()) {}
WaylandWheelFeed::~WaylandWheelFeed() = default;
void WaylandWheelFeed::Axis(std::uint32_t axis, double value) { state_->wheel.Axis(axis, value); }
void WaylandWheelFeed::Discrete(std::uint32_t axis, std::int32_t steps) { state_->wheel.Discrete(axis, steps); }
// In the Wayland protocol 120 is one full wheel step, so 30 is a quarter of one.
void WaylandWheelFeed::Value120(std::uint32_t axis, std::int32_t value120) { state_->wheel.Value120(axis, value120); }
void WaylandWheelFeed::Stop(std::uint32_t axis) { state_->wheel.Stop(axis); }

std::vector<std::pair<bool, int>> WaylandWheelFeed::Frame() {
  std::vector<std::pair<bool, int>> turns;
  for (const WaylandWheel::Turn& t : state_->wheel.Take()) turns.emplace_back(t.vertical, t.delta);
  return turns;
}

}  // namespace platform::testing
