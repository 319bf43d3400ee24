#include "presenters/wayland/WaylandTextInputV3.h"

#include <string_view>

#include "text-input-unstable-v3-client-protocol.h"

namespace platform {

const zwp_text_input_v3_listener WaylandTextInputV3::kListener = {
    // The text-input focus follows the keyboard's, so it only ever enters our surfaces
    // (one at a time): the surface itself does not matter here.
    .enter = [](void* data, zwp_text_input_v3*, wl_surface*) { static_cast<WaylandTextInputV3*>(data)->Enable(); },
    .leave = [](void* data, zwp_text_input_v3*, wl_surface*) { static_cast<WaylandTextInputV3*>(data)->Disable(); },
    .preedit_string =
        [](void* data, zwp_text_input_v3*, const char* text, std::int32_t cursorBegin, std::int32_t) {
          auto* self = static_cast<WaylandTextInputV3*>(data);
          self->pending_.preedit = text ? text : "";
          self->pending_.preeditCursor = cursorBegin;
        },
    .commit_string =
        [](void* data, zwp_text_input_v3*, const char* text) {
          static_cast<WaylandTextInputV3*>(data)->pending_.commit = text ? text : "";
        },
    .delete_surrounding_text = [](void*, zwp_text_input_v3*, std::uint32_t, std::uint32_t) {},
    .done = [](void* data, zwp_text_input_v3*,
               std::uint32_t serial) { static_cast<WaylandTextInputV3*>(data)->OnDone(serial); },
};

WaylandTextInputV3::~WaylandTextInputV3() {
  if (input_) zwp_text_input_v3_destroy(input_);
  zwp_text_input_manager_v3_destroy(manager_);
}

void WaylandTextInputV3::SetSeat(wl_seat* seat) {
  if (input_) {
    ShowPreedit(std::string(), 0);
    zwp_text_input_v3_destroy(input_);
    input_ = nullptr;
  }
  enabled_ = false;
  commits_ = 0;
  if (!seat) return;
  input_ = zwp_text_input_manager_v3_get_text_input(manager_, seat);
  zwp_text_input_v3_add_listener(input_, &kListener, this);
}

void WaylandTextInputV3::SetCaret(const std::optional<RECT>& caret) {
  const bool same = caret.has_value() == caret_.has_value() &&
                    (!caret || (caret->left == caret_->left && caret->top == caret_->top &&
                                caret->right == caret_->right && caret->bottom == caret_->bottom));
  caret_ = caret;
  if (same || !enabled_ || !caret_) return;
  if (behind_) {
    held_ = true;
    return;
  }
  SendState();
}

void WaylandTextInputV3::Enable() {
  // An enable resets everything told before, and the input method's state with it.
  pending_ = Pending{};
  behind_ = held_ = false;
  enabled_ = true;
  zwp_text_input_v3_enable(input_);
  zwp_text_input_v3_set_content_type(input_, ZWP_TEXT_INPUT_V3_CONTENT_HINT_NONE,
                                     ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_NORMAL);
  SendState();
}

void WaylandTextInputV3::Disable() {
  // Left: the compositor ignores requests until it enters again, and the enable then
  // starts afresh, so nothing is said here.
  ShowPreedit(std::string(), 0);
  pending_ = Pending{};
  enabled_ = false;
}

void WaylandTextInputV3::SendState() {
  if (caret_)
    zwp_text_input_v3_set_cursor_rectangle(input_, caret_->left, caret_->top,
                                           std::max<LONG>(1, caret_->right - caret_->left),
                                           std::max<LONG>(1, caret_->bottom - caret_->top));
  zwp_text_input_v3_commit(input_);
  ++commits_;
}

void WaylandTextInputV3::OnDone(std::uint32_t serial) {
  Pending done = std::move(pending_);
  pending_ = Pending{};
  // The order the protocol gives: the old composition goes, the commit is typed, the new
  // composition shows at the caret.
  if (done.commit) {
    ShowPreedit(std::string(), 0);
    if (!done.commit->empty() && handlers_.commit) handlers_.commit(*done.commit);
  }
  const std::string_view text(done.preedit);
  const int caret = WaylandTextInput::PreeditCaret(text, done.preeditCursor);
  ShowPreedit(done.preedit, caret);
  behind_ = serial != commits_;
  if (!behind_ && held_ && enabled_) {
    held_ = false;
    SendState();
  }
}

void WaylandTextInputV3::ShowPreedit(const std::string& text, int caret) {
  if (text.empty() && shownPreedit_.empty()) return;
  shownPreedit_ = text;
  if (handlers_.preedit) handlers_.preedit(text, caret);
}

}  // namespace platform
