// What the window manager tells: whether there is one, what it supports, and the frame
// it draws around a surface (_NET_FRAME_EXTENTS, asked for and waited on at creation).
#include "presenters/x11/X11Presenter.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>

namespace platform {

namespace {

// How long window creation waits for a window manager that promised to tell its frame
// (_NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED).  The wait ends when the answer comes,
// within milliseconds on an idle desktop; the bound only keeps a window manager that
// breaks its promise from stalling us.  A slow one may take long: it also maps our
// window only after it has answered, so waiting costs nothing a person could see, and an
// answer later still is taken when it comes (OnPropertyNotify).
constexpr int kFrameExtentsWaitMs = 1000;
constexpr long kMaxFrameExtent = 4096;

struct PropertyWait {
  Window window;
  Atom atom;
};

Bool IsPropertyChange(Display*, XEvent* event, XPointer arg) {
  const auto* wait = reinterpret_cast<const PropertyWait*>(arg);
  return event->type == PropertyNotify && event->xproperty.window == wait->window && event->xproperty.atom == wait->atom
             ? True
             : False;
}

}  // namespace

std::optional<FrameExtents> X11Presenter::ReadFrameExtents(Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, Intern("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success)
    return std::nullopt;
  std::optional<FrameExtents> result;
  if (type == XA_CARDINAL && format == 32 && count == 4 && data) {
    // Any client may set the property: a frame beyond this is no frame but a fault.
    const auto* v = reinterpret_cast<const long*>(data);
    const auto sane = [](long value) { return value >= 0 && value <= kMaxFrameExtent; };
    if (sane(v[0]) && sane(v[1]) && sane(v[2]) && sane(v[3]))
      result =
          FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3])};
  }
  if (data) XFree(data);
  return result;
}

FrameExtents X11Presenter::GetFrameExtents(HWND top) { return scale_.ToLogicalNearest(DeviceFrameExtents(top)); }

FrameExtents X11Presenter::DeviceFrameExtents(HWND top) {
  Surface* s = Find(top);
  if (!s || !s->window || !s->info.decorated) return {};
  if (s->extents) return *s->extents;
  // Only a window manager that names itself sets or answers them; without one, neither
  // a look nor a wait.  (One that starts later still tells through PropertyNotify.)
  if (!haveWm_) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    haveWm_ = XGetWindowProperty(display_, root_, Intern("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW, &type,
                                 &format, &count, &after, &data) == Success &&
              type == XA_WINDOW && count == 1;
    if (data) XFree(data);
  }
  if (!*haveWm_) return {};
  if (auto now = ReadFrameExtents(s->window)) return *(s->extents = now);
  if (s->extentsRequested) return {};
  s->extentsRequested = true;
  // One that does not promise an answer is not waited for: it tells the frame when it
  // frames the window.
  if (!wmAnswersExtents_) wmAnswersExtents_ = WmSupports("_NET_REQUEST_FRAME_EXTENTS");
  if (!*wmAnswersExtents_) return {};

  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = s->window;
  request.xclient.message_type = Intern("_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
  XFlush(display_);

  PropertyWait wait{s->window, Intern("_NET_FRAME_EXTENTS")};
  const DWORD start = Now();
  XEvent event;
  for (;;) {
    if (XCheckIfEvent(display_, &event, IsPropertyChange, reinterpret_cast<XPointer>(&wait))) break;
    const int left = kFrameExtentsWaitMs - static_cast<int>(Now() - start);
    if (left <= 0) break;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, std::min(left, 10));
  }
  if (auto got = ReadFrameExtents(s->window)) return *(s->extents = got);
  return {};
}

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool X11Presenter::WmSupports(const char* name) {
  const Atom wanted = Intern(name);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display_, root_, Intern("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_ATOM && format == 32 && data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    found = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

// Minimised is WM_STATE's IconicState (ICCCM) or _NET_WM_STATE_HIDDEN (EWMH); maximised,
// both of _NET_WM_STATE's maximised states.  Read when asked: nothing else needs them.
SurfaceState X11Presenter::GetSurfaceState(HWND top) {
  const Surface* s = Find(top);
  if (!s || !s->window || !s->info.decorated || !s->everMapped) return SurfaceState::Normal;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool iconic = false;
  const Atom wmState = Intern("WM_STATE");
  if (XGetWindowProperty(display_, s->window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
          Success &&
      type == wmState && format == 32 && count >= 1 && data)
    iconic = reinterpret_cast<const long*>(data)[0] == IconicState;
  if (data) XFree(data);
  data = nullptr;
  bool hidden = false, vertical = false, horizontal = false;
  if (XGetWindowProperty(display_, s->window, Intern("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_ATOM && format == 32 && data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      hidden = hidden || atoms[i] == Intern("_NET_WM_STATE_HIDDEN");
      vertical = vertical || atoms[i] == Intern("_NET_WM_STATE_MAXIMIZED_VERT");
      horizontal = horizontal || atoms[i] == Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
    }
  }
  if (data) XFree(data);
  if (iconic || hidden) return SurfaceState::Minimized;
  return vertical && horizontal ? SurfaceState::Maximized : SurfaceState::Normal;
}

void X11Presenter::RequestMaximized(const Surface& s, bool maximized) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = s.window;
  event.xclient.message_type = Intern("_NET_WM_STATE");
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximized ? 1 : 0;  // _NET_WM_STATE_ADD, _REMOVE
  event.xclient.data.l[1] = static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
  event.xclient.data.l[2] = static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_HORZ"));
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
}

// The window manager carries these out, in the order they were asked for after the map
// that showed the window.  A minimised window is restored by mapping it (ICCCM); it comes
// back maximised if it was.
void X11Presenter::SetSurfaceState(HWND top, SurfaceState state) {
  const Surface* s = Find(top);
  if (!s || !s->window || !s->info.decorated) return;
  const SurfaceState now = GetSurfaceState(top);
  switch (state) {
    case SurfaceState::Minimized:
      if (now != SurfaceState::Minimized) XIconifyWindow(display_, s->window, screen_);
      break;
    case SurfaceState::Maximized:
      if (now == SurfaceState::Minimized) XMapWindow(display_, s->window);
      RequestMaximized(*s, true);
      break;
    case SurfaceState::Normal:
      if (now == SurfaceState::Minimized) XMapWindow(display_, s->window);
      else if (now == SurfaceState::Maximized) RequestMaximized(*s, false);
      break;
  }
  XFlush(display_);
}

}  // namespace platform
