#pragma once
// An input method through text-input v3 (zwp_text_input_v3), the version most
// compositors serve: enabled on the surface the compositor's text-input focus enters,
// told the caret's rectangle, its composition and commits taken at each done event.
// The edit box tells no surrounding text, so an input method has none to delete and
// delete_surrounding_text is not asked of it.

#include <wayland-client.h>

#include <cstdint>
#include <optional>
#include <string>

#include "presenters/wayland/WaylandTextInput.h"

struct zwp_text_input_manager_v3;
struct zwp_text_input_v3;
struct zwp_text_input_v3_listener;

namespace platform {

class WaylandTextInputV3 {
 public:
  // Takes `manager` over; `handlers` must outlive this.
  WaylandTextInputV3(zwp_text_input_manager_v3* manager, const WaylandTextInput::Handlers& handlers)
      : manager_(manager), handlers_(handlers) {}
  ~WaylandTextInputV3();
  WaylandTextInputV3(const WaylandTextInputV3&) = delete;
  WaylandTextInputV3& operator=(const WaylandTextInputV3&) = delete;

  // The seat whose text-input focus is followed (nullptr when it is gone).
  void SetSeat(wl_seat* seat);
  // The caret, in logical coordinates of the surface with the keyboard; none when the
  // program has not placed one there.
  void SetCaret(const std::optional<RECT>& caret);

 private:
  struct Pending {
    std::string preedit;
    int preeditCursor = -1;  // bytes into preedit; -1 when the input method hides it
    std::optional<std::string> commit;
  };
  static const zwp_text_input_v3_listener kListener;

  void Enable();
  void Disable();
  // The cursor rectangle and a commit, which the compositor counts for done's serial.
  void SendState();
  void OnDone(std::uint32_t serial);
  void ShowPreedit(const std::string& text, int caret);

  zwp_text_input_manager_v3* manager_;
  const WaylandTextInput::Handlers& handlers_;
  zwp_text_input_v3* input_ = nullptr;
  bool enabled_ = false;
  std::uint32_t commits_ = 0;
  // The input method answered an older state of ours: what changed since is sent once
  // it has caught up (a done with the latest serial).
  bool behind_ = false;
  bool held_ = false;
  std::optional<RECT> caret_;
  Pending pending_;
  std::string shownPreedit_;
};

}  // namespace platform
