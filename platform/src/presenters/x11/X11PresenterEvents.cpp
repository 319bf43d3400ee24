// Events: waiting on the connection, and what the server reports of the surfaces
// (exposure, mapping, configuration, properties, focus) and of the pointer.
#include "presenters/x11/X11Presenter.h"

#include "platform/WinUser.h"

#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <algorithm>
#include <vector>

namespace platform {

unsigned X11Presenter::Modifiers(unsigned state) {
  unsigned m = 0;
  if (state & ShiftMask) m |= MK_SHIFT;
  if (state & ControlMask) m |= MK_CONTROL;
  if (state & Mod1Mask) m |= kModAlt;
  return m;
}

X11Presenter::Surface* X11Presenter::SurfaceUnderPointer() const {
  // Down from the root through the window manager's frames to the deepest window there.
  Window window = root_;
  for (int depth = 0; depth < 8; ++depth) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display_, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == 0) return nullptr;
    if (Surface* s = FindByWindow(child)) return s;
    window = child;
  }
  return nullptr;
}

namespace {

// Any client on the display may send any event with XSendEvent, and the server marks it
// sent.  What such an event says of the person (keys, buttons, the pointer, focus) or of
// what the server did to the window (mapped, unmapped, destroyed, a property changed, a
// frame shown) cannot be believed, so it is dropped.  Taken are what clients send by
// right: the window manager's ConfigureNotify (where a move put the window), client
// messages (WM_DELETE_WINDOW, pings), the selection events of copy and paste, and
// Expose, which only repaints.
bool TakenWhenSent(int type) {
  switch (type) {
    case ConfigureNotify:
    case ClientMessage:
    case SelectionNotify:
    case SelectionRequest:
    case SelectionClear:
    case Expose: return true;
    default: return false;
  }
}

}  // namespace

// The socket is read once before waiting and once after, not again for every event
// handled: a read that finds nothing still costs a system call, and the message loop asks
// many times between two frames.  What arrives while the events are handled waits for
// the next call, whose first read also takes what the library's replies brought along.
bool X11Presenter::DispatchEvents(EventSink& sink, int timeoutMs, ExtraWait* extra) {
  sink_ = &sink;
  XFlush(display_);
  const bool queued = XPending(display_) > 0;
  bool waited = false;
  if (extra && !extra->fds.empty()) {
    std::vector<pollfd> fds{pollfd{ConnectionNumber(display_), POLLIN, 0}};
    fds.insert(fds.end(), extra->fds.begin(), extra->fds.end());
    poll(fds.data(), fds.size(), queued ? 0 : timeoutMs);
    waited = !queued && fds[0].revents != 0;
    for (std::size_t i = 0; i < extra->fds.size(); ++i) extra->fds[i].revents = fds[i + 1].revents;
  } else if (!queued && timeoutMs != 0) {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, timeoutMs < 0 ? -1 : timeoutMs);
    waited = fd.revents != 0;
  }
  if (extra && extra->ready) extra->ready();
  if (waited) XEventsQueued(display_, QueuedAfterReading);
  while (XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // Before the input method sees it: its lookups are what a key event of a keycode no
    // keyboard has breaks.
    if (event.xany.send_event && !TakenWhenSent(event.type)) continue;
    if (XFilterEvent(&event, None)) {
      if (event.type == KeyPress) lastFilteredKeySerial_ = std::max(lastFilteredKeySerial_, event.xkey.serial);
      continue;
    }
    // A key the input method was given and handed back keeps the serial it had.
    if (event.type == KeyPress && event.xkey.keycode != 0 && event.xkey.serial <= lastFilteredKeySerial_)
      AwaitCommitBefore(event, sink);
    if (randrEvents_ >= 0 && event.type == randrEvents_ + RRScreenChangeNotify) {
      XRRUpdateConfiguration(&event);
      monitor_.reset();
      continue;
    }
    if (HandleSettingsEvent(event, sink)) continue;
    Handle(event, sink);
  }
  return true;
}

// A running input framework (ibus over XIM) hands back a key it did not take before it
// commits what it was composing: the letter that ends a composed one, or Return, would
// come before the text.  Such a key waits (at most kCommitWaitMs) for the commit, which
// goes first; what else arrives meanwhile keeps its place after the key.
void X11Presenter::AwaitCommitBefore(const XEvent& handedBack, EventSink& sink) {
  constexpr int kCommitWaitMs = 100;
  Surface* s = FindByWindow(handedBack.xany.window);
  if (!s || !s->composition || s->composition->text.empty()) return;
  std::vector<XEvent> later;
  const DWORD start = Now();
  bool committed = false;
  while (!committed) {
    while (!committed && XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      // Another client's events are dropped here as in the main loop: a sent keycode 0
      // would otherwise pass for the input method's commit.
      if (e.xany.send_event && !TakenWhenSent(e.type)) continue;
      if (XFilterEvent(&e, None)) continue;
      if (e.type == KeyPress && e.xkey.keycode == 0 && e.xkey.window == handedBack.xkey.window) {
        Handle(e, sink);
        committed = true;
      } else {
        later.push_back(e);
      }
    }
    const int left = kCommitWaitMs - static_cast<int>(Now() - start);
    if (committed || left <= 0) break;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, left);
  }
  for (auto it = later.rbegin(); it != later.rend(); ++it) XPutBackEvent(display_, &*it);
}

void X11Presenter::Handle(XEvent& event, EventSink& sink) {
  if (event.xany.send_event && !TakenWhenSent(event.type)) return;
  if (selections_->Handle(event)) return;
  Surface* s = FindByWindow(event.xany.window);
  if (!s || !s->window) return;
  if (shmCompletion_ && event.type == shmCompletion_) {
    if (s->shm) s->shm->Completed(event);
    return;
  }
  switch (event.type) {
    case Expose: return OnExpose(*s, event.xexpose, sink);
    case MapNotify: return OnMapNotify(*s, sink);
    case UnmapNotify: return OnUnmapNotify(*s);
    case DestroyNotify: return OnDestroyNotify(*s, event.xdestroywindow, sink);
    case ConfigureNotify: return OnConfigureNotify(*s, event, sink);
    case PropertyNotify: return OnPropertyNotify(*s, event.xproperty, sink);
    case ClientMessage: return OnClientMessage(*s, event.xclient, sink);
    case FocusIn:
    case FocusOut: return OnFocusChange(*s, event.xfocus, sink);
    case KeyPress:
    case KeyRelease:
      if (event.type == KeyPress && TakeInputContext(*s) && XFilterEvent(&event, None)) return;
      return HandleKey(event.xkey, *s, sink);
    case ButtonPress:
    case ButtonRelease: return OnButton(*s, event.xbutton, sink);
    case MotionNotify: return OnMotionNotify(*s, event, sink);
    case EnterNotify:
    case LeaveNotify: return OnCrossing(*s, event.xcrossing, sink);
    default: return;
  }
}

void X11Presenter::OnExpose(Surface& s, const XExposeEvent& e, EventSink& sink) {
  PutPixels(s, e.x - s.frameX, e.y - s.frameY, e.width, e.height);
  sink.OnExpose(s.top, scale_.ToLogicalCovering(RECT{e.x, e.y, e.x + e.width, e.y + e.height}));
}

void X11Presenter::OnMapNotify(Surface& s, EventSink& sink) {
  s.mapped = true;
  s.everMapped = true;
  if (s.focusWanted) {
    s.focusWanted = false;
    XSetInputFocus(display_, s.window, RevertToParent, CurrentTime);
  }
  if (!s.pixels.empty() || s.shm) PutPixels(s, 0, 0, s.frameWidth, s.frameHeight);
  ReportPlace(s, s.configuredWidth > 0 ? s.configuredWidth : s.width,
              s.configuredHeight > 0 ? s.configuredHeight : s.height, sink);
}

void X11Presenter::OnUnmapNotify(Surface& s) { s.mapped = false; }

// Only another client destroys a window we still have: DestroySurface forgets it first.
void X11Presenter::OnDestroyNotify(Surface& s, const XDestroyWindowEvent& e, EventSink& sink) {
  if (e.window != s.window) return;
  byWindow_.erase(s.window);
  s.window = 0;
  s.mapped = false;
  s.pixels = {};
  s.frameWidth = s.frameHeight = 0;
  sink.OnSurfaceLost(s.top);
}

// Only the last of a burst of configure events counts; `event` becomes that one.  The
// size comes from the server's own: a sent one (the window manager's after a move, or
// anybody's) only makes the place be read again.
void X11Presenter::OnConfigureNotify(Surface& s, XEvent& event, EventSink& sink) {
  const auto take = [&s](const XConfigureEvent& c) {
    if (c.send_event) return;
    s.configuredWidth = c.width;
    s.configuredHeight = c.height;
  };
  take(event.xconfigure);
  while (XCheckTypedWindowEvent(display_, s.window, ConfigureNotify, &event)) take(event.xconfigure);

  // Before it shows, the window is where the desktop got to in carrying out what we
  // asked, which may lag behind our last request (a slow window manager), and nobody
  // can have moved it yet: the place we asked for stands until MapNotify reports where
  // the window came up.
  if (!s.mapped) return;
  ReportPlace(s, s.configuredWidth > 0 ? s.configuredWidth : s.width,
              s.configuredHeight > 0 ? s.configuredHeight : s.height, sink);
}

// The window's place on the screen now, told to the window manager if it changed.
void X11Presenter::ReportPlace(Surface& s, int width, int height, EventSink& sink) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, s.window, root_, 0, 0, &x, &y, &child);
  const RECT device{x, y, x + width, y + height};
  const POINT origin = scale_.ToLogical(POINT{x, y});
  const RECT client{origin.x, origin.y, origin.x + scale_.ToLogicalCovering(width),
                    origin.y + scale_.ToLogicalCovering(height)};
  Place(s, origin, device);
  if (!(client == s.reported)) {
    s.reported = client;
    sink.OnSurfaceConfigured(s.top, client);
  }
}

void X11Presenter::OnPropertyNotify(Surface& s, const XPropertyEvent& e, EventSink& sink) {
  if (e.atom != Intern("_NET_FRAME_EXTENTS")) return;
  const std::optional<FrameExtents> before = s.extents;
  s.extents = ReadFrameExtents(s.window);
  if (s.extents == before) return;
  const RECT client = s.reported == RECT{} ? s.info.client : s.reported;
  // The minimum size the window manager keeps to is the client's, so it moves with the frame.
  if (s.info.resizable) SetSizeHints(s, client);
  // A frame told after creation gave up waiting for it (or a new one): the window's outer
  // rectangle grows or shrinks around the same client area.
  sink.OnSurfaceConfigured(s.top, client);
}

void X11Presenter::OnClientMessage(Surface& s, const XClientMessageEvent& e, EventSink& sink) {
  if (e.message_type == Intern("WM_PROTOCOLS") && static_cast<Atom>(e.data.l[0]) == Intern("WM_DELETE_WINDOW"))
    sink.OnCloseRequest(s.top);
}

void X11Presenter::OnFocusChange(Surface& s, const XFocusChangeEvent& e, EventSink& sink) {
  if (e.detail == NotifyPointer || e.detail == NotifyInferior) return;
  if (s.ic) (e.type == FocusIn ? XSetICFocus : XUnsetICFocus)(s.ic);
  if (e.type == FocusOut) keysDown_.clear();
  sink.OnFocusChange(s.top, e.type == FocusIn);
}

void X11Presenter::OnButton(Surface& s, const XButtonEvent& b, EventSink& sink) {
  MouseEvent m;
  const POINT at = scale_.ToLogical(POINT{b.x, b.y});
  m.x = at.x;
  m.y = at.y;
  m.modifiers = Modifiers(b.state);
  m.time = ServerTime(b.time);
  const bool down = b.type == ButtonPress;
  switch (b.button) {
    case Button1: m.button = MouseButton::Left; break;
    case Button2: m.button = MouseButton::Middle; break;
    case Button3: m.button = MouseButton::Right; break;
    case Button4:
    case Button5:
    case 6:
    case 7:
      if (!down) return;
      m.action = b.button <= Button5 ? MouseAction::Wheel : MouseAction::HWheel;
      m.wheelDelta = (b.button == Button4 || b.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
      sink.OnMouse(s.top, m);
      return;
    default: return;
  }
  m.action = down ? MouseAction::Down : MouseAction::Up;
  sink.OnMouse(s.top, m);
}

// Only the last of a burst of motion events counts; `event` becomes that one.  A burst is
// what was read with it, next to it in the queue: looking further would read the
// connection again for every move.
void X11Presenter::OnMotionNotify(Surface& s, XEvent& event, EventSink& sink) {
  while (XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(display_, &next);
    if (next.type != MotionNotify || next.xmotion.window != s.window) break;
    XNextEvent(display_, &event);
  }
  const XMotionEvent& e = event.xmotion;
  MouseEvent m;
  m.action = MouseAction::Move;
  const POINT at = scale_.ToLogical(POINT{e.x, e.y});
  m.x = at.x;
  m.y = at.y;
  m.modifiers = Modifiers(e.state);
  m.time = ServerTime(e.time);
  sink.OnMouse(s.top, m);
}

void X11Presenter::OnCrossing(Surface& s, const XCrossingEvent& e, EventSink& sink) {
  if (e.mode != NotifyNormal) return;
  // The halves of a crossing between two of our surfaces (a tip mapped or unmapped under
  // the pointer) may arrive in separate reads; the server knows where the pointer is now,
  // and the surface it went to reports its Enter.
  if (e.type == LeaveNotify && SurfaceUnderPointer()) return;
  MouseEvent m;
  m.action = e.type == EnterNotify ? MouseAction::Enter : MouseAction::Leave;
  const POINT at = scale_.ToLogical(POINT{e.x, e.y});
  m.x = at.x;
  m.y = at.y;
  m.modifiers = Modifiers(e.state);
  m.time = ServerTime(e.time);
  sink.OnMouse(s.top, m);
}

}  // namespace platform
