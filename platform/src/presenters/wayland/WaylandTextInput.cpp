/*
 * Connects the compositor's input method to the program's handlers, choosing between two protocol
 * versions. Once v3_ exists, Focus, SetCaret and SetSeat pass to it and the version 1 object is
 * left alone. Otherwise Focus activates input_ for a seat and surface, Commit sends the caret
 * rectangle, and the listener turns events into preedit, commit and key calls. A set seat_ marks
 * version 1 as active, and preeditCursor_ carries a cursor from its own event to the preedit that
 * follows.
 */
#include "presenters/wayland/WaylandTextInput.h"

#include <algorithm>
#include <string_view>

#include "presenters/wayland/WaylandTextInputV3.h"
#include "text-input-unstable-v1-client-protocol.h"
#include "text-input-unstable-v3-client-protocol.h"

namespace platform {

// Counts the bytes before the cursor that start a UTF-8 character. In "aé", bytes 61 C3 A9, a
// cursor of 3 gives 2, because A9 masked with C0 is 80 and is skipped. A negative cursor takes the
// whole text, and one past the end is cut to its length. The result counts code points, so a
// combining mark is one of its own.
int WaylandTextInput::PreeditCaret(std::string_view text, int cursorBytes) {
  const std::size_t bytes = cursorBytes < 0 ? text.size() : static_cast<std::size_t>(cursorBytes);
  const std::string_view head = text.substr(0, std::min(bytes, text.size()));
  // A character is a byte that does not continue one.
  return static_cast<int>(
      std::count_if(head.begin(), head.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

WaylandTextInput::WaylandTextInput(Handlers handlers) : handlers_(std::move(handlers)) {}

WaylandTextInput::~WaylandTextInput() {
  v3_.reset();
  // The text input goes before the manager that created it.
  if (input_) zwp_text_input_v1_destroy(input_);
  if (manager_) zwp_text_input_manager_v1_destroy(manager_);
}

void WaylandTextInput::OnPreeditString(void* data, zwp_text_input_v1*, std::uint32_t, const char* text, const char*) {
  auto* self = static_cast<WaylandTextInput*>(data);
  const std::string_view t(text ? text : "");
  const int caret = PreeditCaret(t, self->preeditCursor_);
  // The cursor event precedes the preedit it belongs to and holds for that one alone. With -1 put
  // back, a preedit that comes without a cursor event gets its caret at the end.
  self->preeditCursor_ = -1;
  if (self->handlers_.preedit) self->handlers_.preedit(std::string(t), caret);
}

void WaylandTextInput::OnCommitString(void* data, zwp_text_input_v1*, std::uint32_t, const char* text) {
  auto* self = static_cast<WaylandTextInput*>(data);
  // What was composed is replaced by what is committed.
  if (self->handlers_.preedit) self->handlers_.preedit(std::string(), 0);
  // A null or empty commit therefore just clears the composition, and the commit handler is not
  // called.
  if (text && *text && self->handlers_.commit) self->handlers_.commit(text);
}

void WaylandTextInput::OnKeysym(void* data, zwp_text_input_v1*, std::uint32_t, std::uint32_t, std::uint32_t sym,
                                std::uint32_t state, std::uint32_t) {
  auto* self = static_cast<WaylandTextInput*>(data);
  if (self->handlers_.key) self->handlers_.key(sym, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void WaylandTextInput::BindV3(wl_registry* registry, std::uint32_t name) {
  // A second global is ignored. The object made here has no seat yet, so SetSeat has to be called
  // after this, and a call made earlier has no effect.
  if (v3_) return;
  v3_ = std::make_unique<WaylandTextInputV3>(static_cast<zwp_text_input_manager_v3*>(wl_registry_bind(
                                                 registry, name, &zwp_text_input_manager_v3_interface, 1)),
                                             handlers_);
}

void WaylandTextInput::SetSeat(wl_seat* seat) {
  if (v3_) v3_->SetSeat(seat);
}

void WaylandTextInput::Bind(wl_registry* registry, std::uint32_t name, std::uint32_t) {
  // Keeps the first global, so that input_ and its listener are set up once.
  if (manager_) return;
  manager_ = static_cast<zwp_text_input_manager_v1*>(
      wl_registry_bind(registry, name, &zwp_text_input_manager_v1_interface, 1));
  input_ = zwp_text_input_manager_v1_create_text_input(manager_);
  // Static because libwayland keeps the pointer and not a copy. Events without use here still get
  // an empty function, since libwayland aborts on an event whose handler is null.
  static const zwp_text_input_v1_listener listener = {
      .enter = [](void*, zwp_text_input_v1*, wl_surface*) {},
      .leave = [](void*, zwp_text_input_v1*) {},
      .modifiers_map = [](void*, zwp_text_input_v1*, wl_array*) {},
      .input_panel_state = [](void*, zwp_text_input_v1*, std::uint32_t) {},
      .preedit_string = &WaylandTextInput::OnPreeditString,
      .preedit_styling = [](void*, zwp_text_input_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
      .preedit_cursor = [](void* data, zwp_text_input_v1*,
                           std::int32_t index) { static_cast<WaylandTextInput*>(data)->preeditCursor_ = index; },
      .commit_string = &WaylandTextInput::OnCommitString,
      .cursor_position = [](void*, zwp_text_input_v1*, std::int32_t, std::int32_t) {},
      .delete_surrounding_text = [](void*, zwp_text_input_v1*, std::int32_t, std::uint32_t) {},
      .keysym = &WaylandTextInput::OnKeysym,
      .language = [](void*, zwp_text_input_v1*, std::uint32_t, const char*) {},
      .text_direction = [](void*, zwp_text_input_v1*, std::uint32_t, std::uint32_t) {},
  };
  zwp_text_input_v1_add_listener(input_, &listener, this);
}

void WaylandTextInput::Focus(wl_seat* seat, wl_surface* surface, const std::optional<RECT>& caret) {
  if (v3_) {
    // Version 3 is enabled by the compositor's text-input focus, which follows the
    // keyboard's by itself.
    v3_->SetCaret(surface ? caret : std::nullopt);
    return;
  }
  if (!input_) return;
  // The old activation ends first, even if the same seat only moves to another surface. From here
  // until seat_ is set again, SetCaret stores the caret without sending it.
  if (seat_) zwp_text_input_v1_deactivate(input_, seat_);
  seat_ = nullptr;
  // Replaces the previous surface's caret even with nothing, so that an old position is not sent
  // for the new surface.
  caret_ = caret;
  if (!seat || !surface) return;
  seat_ = seat;
  zwp_text_input_v1_activate(input_, seat, surface);
  zwp_text_input_v1_show_input_panel(input_);
  // The activation is followed by a commit even when no caret is known, so the input method gets a
  // state with a new serial.
  Commit();
}

void WaylandTextInput::SetCaret(const RECT& caret) {
  if (v3_) {
    v3_->SetCaret(caret);
    return;
  }
  // An unchanged rectangle is not sent again, which spares the input method a commit each time the
  // program repeats its caret.
  if (caret_ && caret.left == caret_->left && caret.top == caret_->top && caret.right == caret_->right &&
      caret.bottom == caret_->bottom)
    return;
  caret_ = caret;
  if (seat_) Commit();
}

void WaylandTextInput::Commit() {
  if (caret_)
    zwp_text_input_v1_set_cursor_rectangle(input_, caret_->left, caret_->top,
                                           std::max<LONG>(1, caret_->right - caret_->left),
                                           std::max<LONG>(1, caret_->bottom - caret_->top));
  // The serial goes up before it is sent, so the first commit carries 1 and each later one a new
  // number.
  zwp_text_input_v1_commit_state(input_, ++serial_);
}

}  // namespace platform
