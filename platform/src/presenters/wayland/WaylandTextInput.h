#pragma once
// An input method's text on a Wayland desktop, through the compositor's text-input:
// version 3 where it is offered (WaylandTextInputV3), else version 1 (zwp_text_input_v1,
// weston 10's, here): active on the surface that has the keyboard, told where the caret
// is so that the input method puts its candidates there, handing back what it composes
// and what it commits.

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Presenter.h"

struct zwp_text_input_manager_v1;
struct zwp_text_input_v1;

namespace platform {

class WaylandTextInputV3;

class WaylandTextInput {
 public:
  struct Handlers {
    std::function<void(const std::string& text)> commit;
    std::function<void(const std::string& text, int caret)> preedit;  // caret in characters
    std::function<void(std::uint32_t keysym, bool down)> key;
  };
  explicit WaylandTextInput(Handlers handlers);
  ~WaylandTextInput();
  WaylandTextInput(const WaylandTextInput&) = delete;
  WaylandTextInput& operator=(const WaylandTextInput&) = delete;

  // The compositor's zwp_text_input_manager_v1 and zwp_text_input_manager_v3 globals.
  void Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version);
  void BindV3(wl_registry* registry, std::uint32_t name);
  // The seat, for version 3, whose text input is the seat's (nullptr when it is gone).
  void SetSeat(wl_seat* seat);
  // The keyboard came to `surface` (nullptr: it left ours), whose caret is `caret` where
  // the program told it.
  void Focus(wl_seat* seat, wl_surface* surface, const std::optional<RECT>& caret);
  // The caret, in logical coordinates of the focused surface.
  void SetCaret(const RECT& caret);

  // The caret of a composition in characters, as `Handlers::preedit` takes it, for a
  // cursor the input method gives in bytes of the UTF-8 text (negative: at its end).
  static int PreeditCaret(std::string_view text, int cursorBytes);

 private:
  static void OnPreeditString(void* data, zwp_text_input_v1*, std::uint32_t, const char* text, const char*);
  static void OnCommitString(void* data, zwp_text_input_v1*, std::uint32_t, const char* text);
  static void OnKeysym(void* data, zwp_text_input_v1*, std::uint32_t, std::uint32_t, std::uint32_t sym,
                       std::uint32_t state, std::uint32_t);
  void Commit();

  Handlers handlers_;
  std::unique_ptr<WaylandTextInputV3> v3_;
  zwp_text_input_manager_v1* manager_ = nullptr;
  zwp_text_input_v1* input_ = nullptr;
  wl_seat* seat_ = nullptr;  // while active
  std::uint32_t serial_ = 0;
  int preeditCursor_ = -1;  // bytes into the next preedit, as last told
  std::optional<RECT> caret_;
};

}  // namespace platform
