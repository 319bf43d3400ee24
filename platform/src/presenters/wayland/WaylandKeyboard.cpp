/*
 * Turns key codes into KeyEvents with a virtual key, modifiers and text by way of xkbcommon, and
 * makes the repeats itself, since Wayland may leave them to the client. A keymap must be set
 * first; until then Key returns nothing. Key starts or stops the one repeating key, MsUntilRepeat
 * tells how long a loop may sleep, and TakeRepeats hands out what is due. Both sorts of event are
 * built by Describe.
 */
#include "presenters/wayland/WaylandKeyboard.h"

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/WinUser.h"
#include "presenters/KeysymMap.h"

namespace platform {

namespace {

// The compose table follows the locale of the person's text, as on X11.
const char* ComposeLocale() {
  // The C library's own order of precedence, where an empty variable counts as unset.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

std::string Utf8(xkb_keysym_t sym) {
  char buffer[16];
  const int n = xkb_keysym_to_utf8(sym, buffer, sizeof buffer);
  // The length includes the closing zero: 'a' gives 2. Zero (no character) and a negative result
  // (no room) both become an empty string.
  return n > 1 ? std::string(buffer, static_cast<std::size_t>(n - 1)) : std::string();
}

}  // namespace

WaylandKeyboard::WaylandKeyboard() {
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // Without a context SetKeymap refuses every keymap, so no key events come out.
  if (!context_) return;
  composeTable_ = xkb_compose_table_new_from_locale(context_, ComposeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  // A locale without a compose table is no failure: Describe then takes the text straight from the
  // keymap.
  if (composeTable_) compose_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
}

WaylandKeyboard::~WaylandKeyboard() {
  xkb_compose_state_unref(compose_);
  xkb_compose_table_unref(composeTable_);
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

bool WaylandKeyboard::SetKeymap(const char* text) {
  if (!context_) return false;
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(context_, text, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return false;
  xkb_state* state = xkb_state_new(keymap);
  if (!state) {
    xkb_keymap_unref(keymap);
    return false;
  }
  // The old keymap and state go only after both new ones exist, so a bad text leaves the keyboard
  // working as before.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  // The held code may be another key in the new keymap.
  repeating_.reset();
  return true;
}

void WaylandKeyboard::SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                   std::uint32_t group) {
  if (state_) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

void WaylandKeyboard::SetRepeat(std::int32_t rate, std::int32_t delay) {
  rate_ = rate < 0 ? 0 : rate;
  delay_ = delay < 0 ? 0 : delay;
  if (rate_ == 0) repeating_.reset();
}

unsigned WaylandKeyboard::Modifiers() const {
  if (!state_) return 0;
  unsigned m = 0;
  // The call returns -1 for a modifier the keymap lacks, so the test is for more than zero.
  if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= MK_SHIFT;
  if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) m |= MK_CONTROL;
  if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kModAlt;
  return m;
}

std::optional<KeyEvent> WaylandKeyboard::Key(std::uint32_t evdevCode, bool down, DWORD now) {
  if (!state_) return std::nullopt;
  const xkb_keycode_t code = evdevCode + 8;  // evdev codes and XKB keycodes differ by 8
  if (!down) {
    // Letting go of any other key leaves the repeat running.
    if (repeating_ && repeating_->code == code) repeating_.reset();
  } else if (rate_ > 0 && xkb_keymap_key_repeats(keymap_, code)) {
    // The latest key pressed replaces the one that was repeating.
    repeating_ = Repeat{code, now + static_cast<DWORD>(delay_)};
  } else {
    // Pressing a key that does not repeat, commonly a modifier, ends the running repeat as well.
    repeating_.reset();
  }
  KeyEvent k = Describe(code, down, now, down);
  if (k.vk == 0 && k.text.empty()) return std::nullopt;
  return k;
}

KeyEvent WaylandKeyboard::Describe(xkb_keycode_t code, bool down, DWORD now, bool composing) {
  KeyEvent k;
  k.down = down;
  k.time = now;
  k.modifiers = Modifiers();
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, code);
  // The virtual key is the key's, not the character's: Shift+1 is still '1'.
  const xkb_keysym_t* base = nullptr;
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, code);
  const int count =
      xkb_keymap_key_get_syms_by_level(keymap_, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &base);
  k.vk = VirtualKeyOfKey(count > 0 ? base[0] : 0, sym);
  if (!down) return k;
  // The compose state ignores modifier keysyms, so pressing Shift in the middle of a sequence does
  // not break it.
  if (composing && compose_ && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(compose_)) {
      case XKB_COMPOSE_COMPOSING: return k;  // a dead key: no text yet
      case XKB_COMPOSE_COMPOSED: {
        char buffer[64];
        // The returned length is that of the full text even if it was cut, so the copy below stops
        // at the 63 bytes that fit.
        const int n = xkb_compose_state_get_utf8(compose_, buffer, sizeof buffer);
        if (n > 0)
          k.text.assign(buffer,
                        static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
        else k.text = Utf8(xkb_compose_state_get_one_sym(compose_));
        xkb_compose_state_reset(compose_);
        return k;
      }
      // The key that breaks a sequence types nothing, but its virtual key is still reported.
      case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(compose_); return k;
      case XKB_COMPOSE_NOTHING: break;
    }
  }
  char buffer[64];
  const int n = xkb_state_key_get_utf8(state_, code, buffer, sizeof buffer);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer)
    k.text = TypedText(std::string(buffer, static_cast<std::size_t>(n)));
  return k;
}

int WaylandKeyboard::MsUntilRepeat(DWORD now) const {
  if (!repeating_) return -1;
  // The signed difference survives the clock's wrap: with next = 5 and now = 0xFFFFFFFB the wait
  // is 10.
  const auto wait = static_cast<std::int32_t>(repeating_->next - now);
  return wait > 0 ? wait : 0;
}

std::vector<KeyEvent> WaylandKeyboard::TakeRepeats(DWORD now) {
  std::vector<KeyEvent> out;
  if (!repeating_ || !state_ || rate_ <= 0) return out;
  // A rate of 30 gives 33 ms; a rate above 1000 would divide to 0 and is raised to 1.
  const DWORD interval = static_cast<DWORD>(1000 / rate_ > 0 ? 1000 / rate_ : 1);
  // A stalled loop catches up by a bounded number, not by every repeat it missed.
  for (int i = 0; i < 8 && static_cast<std::int32_t>(now - repeating_->next) >= 0; ++i) {
    // Repeats do not feed the compose state, or a held key would advance a sequence by itself.
    KeyEvent k = Describe(repeating_->code, true, now, false);
    k.repeat = true;
    repeating_->next += interval;
    if (k.vk != 0 || !k.text.empty()) out.push_back(std::move(k));
  }
  // Still behind after eight repeats: the others are dropped and the schedule starts again from
  // now.
  if (static_cast<std::int32_t>(now - repeating_->next) >= 0) repeating_->next = now + interval;
  return out;
}

}  // namespace platform
