/*
 * Plays the desktop in memory: it keeps surfaces with their stacking, state and last frame, the
 * pointer and its grab, a clock and the shared selections. The window system calls in to create,
 * show, move and paint surfaces, and changes that may alter what lies under the pointer end in
 * Recross, which sends Leave and Enter back. MovePointer uses the same state to choose who
 * receives a mouse event. Where a loop would wait for events, DispatchEvents turns to Idle, which
 * runs the modal hook, closes the modal window or posts a quit.
 */
#include "HeadlessPresenter.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "platform/ScopedValue.h"
#include "platform/WinUser.h"
#include "wm/Modal.h"
#include "wm/WindowManager.h"

namespace platform::headless {

namespace {

// A modal window whose hook keeps giving input without closing it is closed after this
// many idle rounds, so that no test can hang.
constexpr int kMaxHookRounds = 100;

}  // namespace

std::uint32_t HeadlessPresenter::Seen(std::uint32_t kept) {
  // Tested first because this marker has alpha 0 too and would otherwise come out as black. The
  // alpha 0 case below also keeps the division from dividing by zero.
  if (kept == kNeverPresented) return kNothing;
  const std::uint32_t a = kept >> 24;
  if (a == 255) return kept & 0xFFFFFF;
  if (a == 0) return 0;
  // Undoes the premultiplication, rounding to nearest: a channel of 64 at alpha 128 gives (16320 +
  // 64) / 128 = 128. The cap holds a channel larger than its alpha to 255.
  auto channel = [&](int shift) { return std::min<std::uint32_t>(255, (((kept >> shift) & 0xFF) * 255 + a / 2) / a); };
  return (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

HeadlessPresenter::HeadlessPresenter(const Options& options) : options_(options), scale_(options.scale) {}

RECT HeadlessPresenter::PrimaryMonitorRect() {
  return RECT{0, 0, scale_.ToLogical(options_.screenWidth), scale_.ToLogical(options_.screenHeight)};
}

RECT HeadlessPresenter::VirtualScreenRect() { return PrimaryMonitorRect(); }

FrameExtents HeadlessPresenter::GetFrameExtents(HWND) { return scale_.ToLogicalNearest(options_.frame); }

// Surfaces lie where they were put; what is on them maps relative to their origin, as
// their frames are drawn.
RECT HeadlessPresenter::ToDeviceScreen(HWND top, const RECT& screen) {
  const Surface* s = Find(top);
  if (!s) return scale_.ToDevice(screen);
  const POINT origin{s->info.client.left, s->info.client.top};
  return scale_.ToDeviceWithin(screen, origin, scale_.ToDevice(origin));
}

// A new surface is hidden, so it cannot be under the pointer yet and no Recross is needed.
void HeadlessPresenter::CreateSurface(HWND top, const SurfaceInfo& info) {
  Surface s;
  s.info = info;
  s.raised = ++nextRaise_;
  surfaces_[top] = std::move(s);
}

void HeadlessPresenter::DestroySurface(HWND top) {
  if (surfaces_.erase(top) == 0) return;
  if (under_ == top) under_ = nullptr;
  // With the grab left in place Recross would do nothing, and later mouse events would go to the
  // destroyed window.
  if (grab_ == top) grab_ = nullptr;
  Recross();
}

void HeadlessPresenter::SetTitle(HWND top, const std::string& title) {
  if (auto it = surfaces_.find(top); it != surfaces_.end()) it->second.info.title = title;
}

void HeadlessPresenter::SetIcon(HWND top, const IconImage& icon) {
  if (auto it = surfaces_.find(top); it != surfaces_.end()) it->second.iconWidth = icon.width;
}

void HeadlessPresenter::ShowSurface(HWND top, bool show, bool) {
  auto it = surfaces_.find(top);
  if (it == surfaces_.end()) return;
  it->second.shown = show;
  // Showing also raises, even a surface that was already shown.
  if (show) it->second.raised = ++nextRaise_;
  Recross();
}

void HeadlessPresenter::SetSurfaceState(HWND top, SurfaceState state) {
  auto it = surfaces_.find(top);
  if (it == surfaces_.end()) return;
  Surface& s = it->second;
  switch (state) {
    case SurfaceState::Minimized: s.minimized = true; break;
    case SurfaceState::Maximized:
      s.minimized = false;
      s.maximized = true;
      break;
    case SurfaceState::Normal:
      // Undoes one step at a time: a maximized surface that was minimized comes back maximized,
      // and a second Normal restores its plain size.
      if (s.minimized) s.minimized = false;
      else s.maximized = false;
      break;
  }
  Recross();
}

SurfaceState HeadlessPresenter::GetSurfaceState(HWND top) {
  const Surface* s = Find(top);
  if (!s) return SurfaceState::Normal;
  return s->minimized ? SurfaceState::Minimized : s->maximized ? SurfaceState::Maximized : SurfaceState::Normal;
}

void HeadlessPresenter::MoveSurface(HWND top, const RECT& client) {
  auto it = surfaces_.find(top);
  if (it == surfaces_.end()) return;
  it->second.info.client = client;
  Recross();
}

HWND HeadlessPresenter::MovePointer(HWND top, POINT screen, MouseAction action) {
  pointer_ = screen;
  if (!grab_) CrossTo(SurfaceAt(screen));
  HWND to = grab_ ? grab_ : (under_ ? under_ : top);
  // The first button down takes the grab and the last one up ends it: left down, right down, left
  // up leaves one held, so events still go to the surface first pressed. A release without a press
  // changes no count.
  if (action == MouseAction::Down && buttonsHeld_++ == 0) grab_ = to;
  if (action == MouseAction::Up && buttonsHeld_ > 0 && --buttonsHeld_ == 0) {
    grab_ = nullptr;
    // Sent after this event: the release still goes where the press went.
    Recross();
  }
  return to;
}

HWND HeadlessPresenter::SurfaceAt(POINT screen) const {
  HWND found = nullptr;
  std::uint64_t highest = 0;
  for (const auto& [top, s] : surfaces_) {
    const RECT& r = s.info.client;
    if (!s.shown || s.minimized || screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom)
      continue;
    if (s.raised >= highest) {
      highest = s.raised;
      found = top;
    }
  }
  return found;
}

void HeadlessPresenter::Recross() {
  if (pointer_ && !grab_) CrossTo(SurfaceAt(*pointer_));
}

void HeadlessPresenter::CrossTo(HWND surface) {
  if (surface == under_) return;
  const HWND from = under_;
  // Set before the events go out, so that a handler that moves or shows a surface and so comes
  // back here compares with the new state.
  under_ = surface;
  if (from) SendCrossing(from, MouseAction::Leave);
  if (surface) SendCrossing(surface, MouseAction::Enter);
}

void HeadlessPresenter::SendCrossing(HWND surface, MouseAction action) {
  const Surface* s = Find(surface);
  // The handler of a Leave may have destroyed the surface about to get the Enter.
  if (!s || !pointer_) return;
  MouseEvent e;
  e.action = action;
  e.x = pointer_->x - s->info.client.left;
  e.y = pointer_->y - s->info.client.top;
  e.time = clock_;
  Wm().Input().OnMouse(surface, e);
}

// No focus is kept here; tests report it through SetSurfaceFocus.
void HeadlessPresenter::FocusSurface(HWND) {}

void HeadlessPresenter::SetPointerShape(HWND top, PointerShape shape) {
  auto it = surfaces_.find(top);
  if (it != surfaces_.end()) it->second.pointer = shape;
}

void HeadlessPresenter::SetTextCaret(HWND top, const RECT& caret) {
  auto it = surfaces_.find(top);
  if (it != surfaces_.end()) it->second.textCaret = scale_.ToDevice(caret);
}

void HeadlessPresenter::Present(HWND top, const PixelBuffer& frame, const RECT& dirty) {
  PresentAreas(top, frame, std::span<const RECT>(&dirty, 1));
}

void HeadlessPresenter::PresentAreas(HWND top, const PixelBuffer& frame, std::span<const RECT> dirty) {
  auto it = surfaces_.find(top);
  if (it == surfaces_.end() || !frame.data) return;
  Surface& s = it->second;
  // A frame that moved or changed size keeps the overlap: from columns 0-99 to 20-119, columns
  // 20-99 carry over and 100-119 count as never presented.
  if (s.width != frame.width || s.height != frame.height || s.x != frame.x || s.y != frame.y) {
    std::vector<std::uint32_t> fresh(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
                                     kNeverPresented);
    for (int y = std::max(s.y, frame.y); y < std::min(s.y + s.height, frame.y + frame.height); ++y) {
      for (int x = std::max(s.x, frame.x); x < std::min(s.x + s.width, frame.x + frame.width); ++x) {
        fresh[static_cast<std::size_t>((y - frame.y) * frame.width + (x - frame.x))] =
            s.frame[static_cast<std::size_t>((y - s.y) * s.width + (x - s.x))];
      }
    }
    s.frame = std::move(fresh);
    s.x = frame.x;
    s.y = frame.y;
    s.width = frame.width;
    s.height = frame.height;
  }
  s.lastAreas.clear();
  for (const RECT& area : dirty) {
    s.lastAreas.push_back(area);
    const int x0 = std::max<int>(area.left - frame.x, 0);
    const int y0 = std::max<int>(area.top - frame.y, 0);
    const int x1 = std::min<int>(area.right - frame.x, frame.width);
    const int y1 = std::min<int>(area.bottom - frame.y, frame.height);
    // A negative width would turn into a huge byte count in the memcpy.
    if (x1 <= x0) continue;
    for (int y = y0; y < y1; ++y) {
      std::memcpy(s.frame.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + x0,
                  frame.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.stride) +
                      static_cast<std::size_t>(x0) * 4,
                  static_cast<std::size_t>(x1 - x0) * 4);
    }
  }
  ++s.frames;
}

bool HeadlessPresenter::DispatchEvents(EventSink&, int timeoutMs, ExtraWait* extra) {
  if (extra) {
    // A zero timeout checks the descriptors without waiting; `ready` is called whatever poll
    // found.
    if (!extra->fds.empty()) poll(extra->fds.data(), extra->fds.size(), 0);
    if (extra->ready) extra->ready();
  }
  // A caller willing to wait would wait forever, as nothing arrives by itself here.
  if (timeoutMs != 0) Idle();
  return true;
}

void HeadlessPresenter::Idle() {
  // A loop run from inside the hook must not call the hook again.
  if (inHook_) return;
  const HWND modal = CurrentModalLoop();
  if (!modal || !IsWindow(modal)) {
    PostQuitMessage(0);
    return;
  }
  if (modal != hookedModal_) {
    hookedModal_ = modal;
    hookCalls_ = 0;
  }
  if (hook_ && ++hookCalls_ <= kMaxHookRounds) {
    {
      ScopedValue inHook(inHook_, true);
      // Called through a copy, so the hook may replace itself with SetModalHook while it runs.
      const auto hook = hook_;
      hook(modal);
    }
    // The hook gave the loop something to do or ended the window. Otherwise, as without a hook or
    // after 100 rounds, the window is asked to close.
    if (Wm().Queue().HasPosted() || Wm().Input().HasPending() || !IsWindow(modal)) return;
  }
  PostMessageW(modal, WM_CLOSE, 0, 0);
}

const HeadlessPresenter::Surface* HeadlessPresenter::Find(HWND top) const {
  auto it = surfaces_.find(top);
  return it == surfaces_.end() ? nullptr : &it->second;
}

void HeadlessPresenter::OwnSelection(Selection which, const std::string& utf8) {
  // The flag tells the program's own text from another's, even when both read the same.
  selections_[Index(which)] = Shared{utf8, true};
}

std::optional<std::string> HeadlessPresenter::ReadSelection(Selection which) { return selections_[Index(which)].text; }

void HeadlessPresenter::SetForeignSelection(Selection which, std::optional<std::string> utf8) {
  selections_[Index(which)] = Shared{std::move(utf8), false};
}

}  // namespace platform::headless
