/*
 * Turns the seat's pointer and keyboard events into mouse and key events for the sink, and acts
 * itself on presses in the frame drawn around a window. The enter events choose the window, kept
 * in pointerTop_ and keyboardTop_, that later events go to. PointerAt decides whether the pointer
 * is in the client area or on a part of the frame, and leaves the answer in pointerInClient_ and
 * the surface's hot part, which OnButton then relies on. Wheel events gather in wheel_ until
 * DeliverWheel takes them. Mouse events reach the sink through Deliver, which adds position,
 * modifiers and time.
 */
#include "presenters/wayland/WaylandPresenter.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "base/ProgramName.h"
#include "platform/WinUser.h"
#include "xdg-shell-client-protocol.h"

// The presenter's input: the pointer on our surfaces and the frame we draw, the keyboard
// through WaylandKeyboard, the themed cursor.

namespace platform {

namespace {

constexpr int kCursorSize = 24;

}  // namespace

const wl_pointer_listener WaylandPresenter::kPointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
          auto* self = static_cast<WaylandPresenter*>(data);
          self->enterSerial_ = serial;
          // The protocol leaves the cursor undefined after an enter. Forgetting the shown name
          // keeps SetCursor from skipping a name it set before.
          self->cursorShown_ = nullptr;
          Surface* s = self->FindBySurface(surface);
          if (!s) return;
          self->pointerTop_ = s->top;
          // Starting outside makes PointerAt send Enter even if the pointer comes back to the very
          // point it left.
          self->pointerInClient_ = false;
          self->clientButtons_ = 0;
          self->PointerAt(*s, ToDevicePoint(x, y, self->scale_.Factor()));
        },
    .leave =
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
          auto* self = static_cast<WaylandPresenter*>(data);
          Surface* s = self->pointerTop_ ? self->Find(self->pointerTop_) : nullptr;
          if (!s) return;
          // Leave goes out while pointerTop_ is still set, because Deliver drops events that have
          // no window.
          if (self->pointerInClient_) {
            MouseEvent m;
            m.action = MouseAction::Leave;
            self->Deliver(m);
          }
          self->SetHot(*s, WaylandFrame::Part::Client);
          self->pointerTop_ = nullptr;
          self->pointerInClient_ = false;
          self->clientButtons_ = 0;
        },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
          auto* self = static_cast<WaylandPresenter*>(data);
          if (Surface* s = self->pointerTop_ ? self->Find(self->pointerTop_) : nullptr)
            self->PointerAt(*s, ToDevicePoint(x, y, self->scale_.Factor()));
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button, std::uint32_t state) {
          auto* self = static_cast<WaylandPresenter*>(data);
          self->inputSerial_ = serial;
          if (Surface* s = self->pointerTop_ ? self->Find(self->pointerTop_) : nullptr)
            self->OnButton(*s, serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
          auto* self = static_cast<WaylandPresenter*>(data);
          // The distance is only gathered here: one turn of the wheel may come as several events,
          // which the frame event closes as a group.
          self->wheel_.Axis(axis, wl_fixed_to_double(value));
          // A pointer before version 5 ends no frames: each event is a turn of its own.
          if (self->pointerVersion_ < WL_POINTER_FRAME_SINCE_VERSION) self->DeliverWheel();
        },
    .frame = [](void* data, wl_pointer*) { static_cast<WaylandPresenter*>(data)->DeliverWheel(); },
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void* data, wl_pointer*, std::uint32_t,
                    std::uint32_t axis) { static_cast<WaylandPresenter*>(data)->wheel_.Stop(axis); },
    .axis_discrete =
        [](void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete) {
          static_cast<WaylandPresenter*>(data)->wheel_.Discrete(axis, discrete);
        },
    .axis_value120 =
        [](void* data, wl_pointer*, std::uint32_t axis, std::int32_t value120) {
          static_cast<WaylandPresenter*>(data)->wheel_.Value120(axis, value120);
        },
};

const wl_keyboard_listener WaylandPresenter::kKeyboardListener = {
    .keymap =
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
          auto* self = static_cast<WaylandPresenter*>(data);
          if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
              // The text ends with a NUL inside `size`; a keymap without one is not taken.
              const char* text = static_cast<const char*>(map);
              // SetKeymap is given no length, so the NUL must be found within the mapping first.
              // The message is for a keymap that fails to load; one without a NUL is passed over
              // silently.
              if (std::memchr(text, '\0', size) && !self->keys_.SetKeymap(text))
                std::fprintf(stderr, "%s: the compositor's keymap cannot be read; keys are ignored\n",
                             ProgramName().c_str());
              munmap(map, size);
            }
          }
          // The descriptor is ours to close in any case, also when the format is not taken or the
          // mapping fails.
          close(fd);
        },
    .enter =
        [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array*) {
          auto* self = static_cast<WaylandPresenter*>(data);
          self->inputSerial_ = serial;
          const Surface* s = self->FindBySurface(surface);
          self->keyboardTop_ = s ? s->top : nullptr;
          // The caret goes along with the focus, since SetTextCaret passes one on only for the
          // window that already has the keyboard. A surface that is not ours takes the focus away.
          self->textInput_->Focus(self->seat_, s ? surface : nullptr, s ? s->caret : std::nullopt);
        },
    .leave =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
          auto* self = static_cast<WaylandPresenter*>(data);
          // By the protocol all keys count as up after a leave, and no release events follow for
          // those still held.
          self->keys_.ReleaseAll();
          self->keyboardTop_ = nullptr;
          self->textInput_->Focus(nullptr, nullptr, std::nullopt);
        },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key, std::uint32_t state) {
          auto* self = static_cast<WaylandPresenter*>(data);
          self->inputSerial_ = serial;
          // The key goes through keys_ even when no window or sink can take it, so that its state
          // keeps up with the keyboard.
          std::optional<KeyEvent> k = self->keys_.Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED, self->Now());
          if (k && self->keyboardTop_ && self->sink_) self->sink_->OnKey(self->keyboardTop_, *k);
        },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
          static_cast<WaylandPresenter*>(data)->keys_.SetModifiers(depressed, latched, locked, group);
        },
    .repeat_info = [](void* data, wl_keyboard*, std::int32_t rate,
                      std::int32_t delay) { static_cast<WaylandPresenter*>(data)->keys_.SetRepeat(rate, delay); },
};

// Callers fill in the action, button or wheel delta; the position is the last one PointerAt
// stored, in logical client coordinates.
void WaylandPresenter::Deliver(const MouseEvent& event) {
  if (!pointerTop_ || !sink_) return;
  MouseEvent m = event;
  m.x = pointerAt_.x;
  m.y = pointerAt_.y;
  m.modifiers = keys_.Modifiers();
  m.time = Now();
  sink_->OnMouse(pointerTop_, m);
}

void WaylandPresenter::DeliverWheel() {
  for (const WaylandWheel::Turn& turn : wheel_.Take()) {
    // Turns made over the frame are taken and dropped, not left to scroll the client area later.
    if (!pointerInClient_) continue;
    MouseEvent m;
    m.action = turn.vertical ? MouseAction::Wheel : MouseAction::HWheel;
    m.wheelDelta = turn.delta;
    Deliver(m);
  }
}

void WaylandPresenter::PointerAt(Surface& s, POINT at) {
  // Kept in device pixels from the surface's corner, for OnButton to place the window menu and to
  // repeat the hit test after a drag.
  pointerDevice_ = at;
  const POINT origin = DeviceClientOrigin(s);
  // The client origin is taken off before scaling. At a factor of 1.5 with the origin at 6,45, the
  // device point 156,195 becomes 150,150 and then 100,100.
  const POINT client = scale_.ToLogical(POINT{at.x - origin.x, at.y - origin.y});
  const WaylandFrame::Part part =
      s.framed ? s.frame.HitTest(scale_.ToLogical(at), LogicalOuterSize(s)) : WaylandFrame::Part::Client;
  // Buttons pressed in the client area keep the pointer's moves there until released.
  if (part == WaylandFrame::Part::Client || clientButtons_ > 0) {
    SetHot(s, WaylandFrame::Part::Client);
    SetCursor(clientCursor_);
    const bool entered = !pointerInClient_;
    pointerInClient_ = true;
    // At a scale above 1 several device pixels share one logical point, and moves between them are
    // not reported. The first event after entering always is.
    if (!entered && client.x == pointerAt_.x && client.y == pointerAt_.y) return;
    pointerAt_ = client;
    MouseEvent m;
    if (entered) m.action = MouseAction::Enter;
    Deliver(m);
    return;
  }
  if (pointerInClient_) {
    // Leave carries the point on the frame in client coordinates, so y is negative above the
    // client area.
    pointerAt_ = client;
    MouseEvent m;
    m.action = MouseAction::Leave;
    Deliver(m);
    pointerInClient_ = false;
  }
  SetHot(s, part);
  SetCursor(WaylandFrame::CursorName(part));
}

void WaylandPresenter::OnButton(Surface& s, std::uint32_t serial, std::uint32_t button, bool down) {
  using Part = WaylandFrame::Part;
  // A release also belongs to the client area while a press made there is still counted.
  if (pointerInClient_ || (!down && clientButtons_ > 0)) {
    MouseEvent m;
    switch (button) {
      case BTN_LEFT: m.button = MouseButton::Left; break;
      case BTN_RIGHT: m.button = MouseButton::Right; break;
      case BTN_MIDDLE: m.button = MouseButton::Middle; break;
      default: return;
    }
    // Left down, right down, left up, right up count 1, 2, 1, 0, so the drag ends with the last
    // button. The floor of 0 absorbs a release whose press was not counted here.
    clientButtons_ = std::max(0, clientButtons_ + (down ? 1 : -1));
    m.action = down ? MouseAction::Down : MouseAction::Up;
    Deliver(m);
    // The drag may have ended over the frame. Repeating the hit test sends the Leave that was held
    // back and sets the frame's cursor.
    if (clientButtons_ == 0 && s.framed) PointerAt(s, pointerDevice_);
    return;
  }
  if (!s.toplevel) return;
  if (button == BTN_RIGHT && down && s.hot == Part::Caption && seat_) {
    // The menu's place is measured from the surface's corner, frame included, so the client origin
    // is not taken off.
    const POINT at = scale_.ToLogical(pointerDevice_);
    xdg_toplevel_show_window_menu(s.toplevel, seat_, serial, at.x, at.y);
    return;
  }
  if (button != BTN_LEFT) return;
  if (down) {
    // The compositor moves and resizes; it needs the press's own serial to do so.
    if (s.hot == Part::Caption && seat_) xdg_toplevel_move(s.toplevel, seat_, serial);
    else if (WaylandFrame::ResizeEdge(s.hot) != 0 && seat_ && s.info.resizable)
      xdg_toplevel_resize(s.toplevel, seat_, serial, WaylandFrame::ResizeEdge(s.hot));
    else if (WaylandFrame::IsBox(s.hot)) {
      // A box acts on release, not on press; until then it is only painted as pressed.
      s.pressed = s.hot;
      FrameChanged(s);
    }
    return;
  }
  // Reset before the repaint, so that the box is drawn released wherever the button came up.
  const Part pressed = std::exchange(s.pressed, Part::Client);
  if (pressed == Part::Client) return;
  FrameChanged(s);
  // Sliding off a box cancels it: a press on Close released over Maximize does neither.
  if (pressed != s.hot) return;
  if (pressed == Part::Close) {
    // Nothing is destroyed here; the sink decides what becomes of the request.
    if (sink_) sink_->OnCloseRequest(s.top);
  } else if (pressed == Part::Maximize) {
    // This flag follows the compositor's configure events, not our requests, so the choice rests
    // on the state actually granted.
    if (s.maximized) xdg_toplevel_unset_maximized(s.toplevel);
    else xdg_toplevel_set_maximized(s.toplevel);
  } else if (pressed == Part::Minimize) {
    xdg_toplevel_set_minimized(s.toplevel);
  }
}

void WaylandPresenter::SetHot(Surface& s, WaylandFrame::Part hot) {
  if (s.hot == hot) return;
  // Only boxes look different under the pointer, so going from the caption to an edge costs no
  // repaint. The new part is stored before FrameChanged, which may paint at once.
  const bool shows = WaylandFrame::IsBox(s.hot) || WaylandFrame::IsBox(hot);
  s.hot = hot;
  if (shows) FrameChanged(s);
}

void WaylandPresenter::SetPointerShape(HWND, PointerShape shape) {
  // The cursor theme's names for the shapes, in the order of PointerShape; what a theme
  // lacks falls back to the arrow.  Hidden is no name: the pointer has no surface then.
  static constexpr const char* kNames[] = {"left_ptr",
                                           "xterm",
                                           "watch",
                                           "crosshair",
                                           "sb_up_arrow",
                                           "bottom_right_corner",
                                           "bottom_left_corner",
                                           "sb_h_double_arrow",
                                           "sb_v_double_arrow",
                                           "fleur",
                                           "crossed_circle",
                                           "hand2",
                                           "left_ptr_watch",
                                           "question_arrow"};
  const auto index = static_cast<std::size_t>(shape);
  // The table covers the values 0 to 13; a shape beyond it yields null, which SetCursor takes as
  // no cursor.
  clientCursor_ = index < std::size(kNames) ? kNames[index] : nullptr;
  // Over the frame the shape is only remembered, and PointerAt applies it when the pointer enters
  // the client area.
  if (pointerInClient_) SetCursor(clientCursor_);
}

void WaylandPresenter::SetTextCaret(HWND top, const RECT& caret) {
  Surface* s = Find(top);
  if (!s) return;
  // The program's caret is in the client area; our surface begins with the frame.
  const FrameExtents e = s->framed ? s->frame.Extents() : FrameExtents{};
  // With a frame 4 wide at the left and 30 high at the top, a caret at 10,5 is stored at 14,35. It
  // is stored without the keyboard too, for the enter event to pass on.
  s->caret = RECT{caret.left + e.left, caret.top + e.top, caret.right + e.left, caret.bottom + e.top};
  if (top == keyboardTop_) textInput_->SetCaret(*s->caret);
}

void WaylandPresenter::SetCursor(const char* name) {
  // The theme is tried once, on first use; if it fails to load, later calls do not try again.
  if (!cursorTried_) {
    cursorTried_ = true;
    const char* theme = std::getenv("XCURSOR_THEME");
    const char* size = std::getenv("XCURSOR_SIZE");
    // atoi gives 0 for text that is no number, so such a size falls back to kCursorSize, as a
    // missing or negative one does.
    const int logical = size && std::atoi(size) > 0 ? std::atoi(size) : kCursorSize;
    // A buffer scale must be whole, so the factor is rounded up: at 1.25 the scale is 2, and a 24
    // cursor is loaded at 48 pixels and shown at 24.
    const int scale = std::max(1, static_cast<int>(std::ceil(scale_.Factor())));
    cursorTheme_ = wl_cursor_theme_load(theme, logical * scale, shm_);
    if (cursorTheme_) {
      cursorSurface_ = wl_compositor_create_surface(compositor_);
      wl_surface_set_buffer_scale(cursorSurface_, scale);
    }
  }
  // This compares addresses, not text; an equal name stored elsewhere merely sets the same cursor
  // again.
  if (!pointer_ || cursorShown_ == name) return;
  if (!name) {
    cursorShown_ = nullptr;
    wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
    return;
  }
  if (!cursorTheme_) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme_, name);
  if (!cursor) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
  if (!cursor || cursor->image_count == 0) return;
  // Only the first image is used, so an animated cursor stands still.
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  // Recorded only once an image is in hand, so that a failed lookup is tried again on the next
  // call.
  cursorShown_ = name;
  const int scale = std::max(1, static_cast<int>(std::ceil(scale_.Factor())));
  // The hotspot is given in surface units, not image pixels: 10 pixels at a scale of 2 become 5.
  wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, static_cast<std::int32_t>(image->hotspot_x) / scale,
                        static_cast<std::int32_t>(image->hotspot_y) / scale);
  wl_surface_attach(cursorSurface_, buffer, 0, 0);
  wl_surface_damage_buffer(cursorSurface_, 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursorSurface_);
}

}  // namespace platform
