#pragma once
// What the compositor's keyboard events mean: its keymap and the modifier state through
// xkbcommon, dead keys and compose sequences from the locale's compose table, virtual-key
// codes and the text a key gives, and the key repeat that a Wayland client makes itself
// at the rate and delay the compositor tells.

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Presenter.h"

namespace platform {

class WaylandKeyboard {
 public:
  WaylandKeyboard();
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // The keymap in the text format the compositor hands over; false when it is unusable
  // (keys are then ignored).
  bool SetKeymap(const char* text);
  void SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
  // rate: keys per second (0: no repeat); delay: ms before the first repeat.
  void SetRepeat(std::int32_t rate, std::int32_t delay);

  // A key (evdev code) went down or up at `now`; the event to report, if any.
  std::optional<KeyEvent> Key(std::uint32_t evdevCode, bool down, DWORD now);
  // The keyboard left our surfaces: no key is held for us any more.
  void ReleaseAll() { repeating_.reset(); }

  // Milliseconds from `now` until the next repeat is due; -1 when none is.
  int MsUntilRepeat(DWORD now) const;
  // The repeats due at `now`.
  std::vector<KeyEvent> TakeRepeats(DWORD now);

  unsigned Modifiers() const;  // MK_SHIFT, MK_CONTROL, kModAlt as held now

 private:
  KeyEvent Describe(xkb_keycode_t code, bool down, DWORD now, bool composing);

  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  xkb_compose_table* composeTable_ = nullptr;
  xkb_compose_state* compose_ = nullptr;
  std::int32_t rate_ = 25;
  std::int32_t delay_ = 600;
  struct Repeat {
    xkb_keycode_t code;
    DWORD next;
  };
  std::optional<Repeat> repeating_;
};

}  // namespace platform
