// Surfaces: the X windows, their properties and hints for the window manager, and
// showing, moving and focusing them.
#include "presenters/x11/X11Presenter.h"

#include "base/ProgramName.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

namespace {

// Both the instance and the class part of WM_CLASS, so a window manager counts all surfaces made
// here as one application.
constexpr const char* kWmClass = "sxdemo";

// _MOTIF_WM_HINTS
constexpr unsigned long kMwmHintsFunctions = 1ul << 0;
constexpr unsigned long kMwmHintsDecorations = 1ul << 1;
// Bit 0 of the functions field, and of the decorations field below, means "all" and turns the
// other bits into exceptions. Both lists therefore start at bit 1, and what is set is exactly what
// is granted.
constexpr unsigned long kMwmFuncResize = 1ul << 1;
constexpr unsigned long kMwmFuncMove = 1ul << 2;
constexpr unsigned long kMwmFuncMinimize = 1ul << 3;
constexpr unsigned long kMwmFuncMaximize = 1ul << 4;
constexpr unsigned long kMwmFuncClose = 1ul << 5;
// Numbered apart from the functions: resizing is bit 1 there but bit 2 here, so the two sets can't
// be swapped.
constexpr unsigned long kMwmDecorBorder = 1ul << 1;
constexpr unsigned long kMwmDecorResizeH = 1ul << 2;
constexpr unsigned long kMwmDecorTitle = 1ul << 3;
constexpr unsigned long kMwmDecorMenu = 1ul << 4;
constexpr unsigned long kMwmDecorMinimize = 1ul << 5;
constexpr unsigned long kMwmDecorMaximize = 1ul << 6;

// `utf8` in ISO 8859-1, or nothing when it holds a character beyond U+00FF (or is no
// valid UTF-8).  Xlib's standard text style makes a STRING of exactly these titles.
std::optional<std::string> Latin1(std::string_view utf8) {
  // Decodes one character per turn and gives up at the first that doesn't fit, so a caller gets
  // the whole title or nothing. An empty title gives an empty string, not nullopt.
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = 0;
    if (c < 0x80) {
      code = c;
      ++i;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      // Only the lead bytes C2 and C3 reach U+0080 to U+00FF. For C3 A9, 3 << 6 is C0, and with 29
      // from the second byte that makes E9.
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
    } else {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(code));
  }
  return out;
}

}  // namespace

void X11Presenter::SetSizeHints(Surface& s, const RECT& client) {
  XSizeHints* hints = XAllocSizeHints();
  // With north-west gravity the window manager puts its frame's corner at the position
  // asked for, so ask for where the frame goes, not the client area.
  const FrameExtents e = s.info.decorated && s.extents ? *s.extents : FrameExtents{};
  hints->flags = USPosition | PPosition | PMinSize;
  const POINT at = scale_.ToDevice(POINT{client.left, client.top});
  hints->x = HeldPosition(static_cast<long long>(at.x) - e.left);
  hints->y = HeldPosition(static_cast<long long>(at.y) - e.top);
  // The minimum track size is the outer window's, in logical pixels; the hints are the
  // client area's, in device pixels.
  const SIZE minTrack{scale_.ToDevice(s.info.minTrack.cx), scale_.ToDevice(s.info.minTrack.cy)};
  // With a minimum track width of 300 device pixels and a frame of 5 on each side, the client
  // area's minimum is 290.
  hints->min_width =
      s.info.resizable ? static_cast<int>(HeldSize(static_cast<long long>(minTrack.cx) - e.left - e.right)) : s.width;
  hints->min_height =
      s.info.resizable ? static_cast<int>(HeldSize(static_cast<long long>(minTrack.cy) - e.top - e.bottom)) : s.height;
  // Equal minimum and maximum sizes are how a window manager learns that a window can't be
  // resized.
  if (!s.info.resizable) {
    hints->flags |= PMaxSize;
    hints->max_width = s.width;
    hints->max_height = s.height;
  }
  hints->flags |= PWinGravity;
  hints->win_gravity = NorthWestGravity;
  XSetWMNormalHints(display_, s.window, hints);
  XFree(hints);
}

// A fixed window with a minimize box, for example, gets functions 4 | 32 | 8 = 44 and decorations
// 2 | 8 | 16 | 32 = 58.
void X11Presenter::SetMotifHints(Surface& s) {
  unsigned long functions = kMwmFuncMove | kMwmFuncClose;
  unsigned long decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
  if (s.info.resizable) {
    functions |= kMwmFuncResize;
    decorations |= kMwmDecorResizeH;
  }
  if (s.info.minimizeBox) {
    functions |= kMwmFuncMinimize;
    decorations |= kMwmDecorMinimize;
  }
  if (s.info.maximizeBox) {
    functions |= kMwmFuncMaximize;
    decorations |= kMwmDecorMaximize;
  }
  // The property is five longs: flags, functions, decorations, input mode and status. The flags
  // mark only the second and third as filled in, so the zeros at the end are ignored.
  const long hints[5] = {static_cast<long>(kMwmHintsFunctions | kMwmHintsDecorations), static_cast<long>(functions),
                         static_cast<long>(decorations), 0, 0};
  const Atom atom = Intern("_MOTIF_WM_HINTS");
  XChangeProperty(display_, s.window, atom, atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints),
                  5);
}

// Leaves the window unmapped; ShowSurface maps it. The hints and properties are set before that
// because window managers read them when a window is first mapped. A surface already kept for the
// same top is destroyed and replaced.
void X11Presenter::CreateSurface(HWND top, const SurfaceInfo& info) {
  if (Find(top)) DestroySurface(top);
  auto s = std::make_unique<Surface>();
  s->top = top;
  s->info = info;
  Place(*s, POINT{info.client.left, info.client.top}, scale_.ToDevicePlacement(info.client));

  XSetWindowAttributes attrs{};
  // Without a background the server doesn't paint exposed areas itself, which would flicker before
  // the program's own drawing.
  attrs.background_pixmap = None;
  // A window whose depth or visual differs from its parent's needs its own border pixel and
  // colormap; with the inherited ones the server answers BadMatch.
  attrs.border_pixel = 0;
  attrs.colormap = colormap_;
  attrs.bit_gravity = NorthWestGravity;
  // An undecorated surface bypasses the window manager, which neither frames nor places it. It
  // also declares below that it takes no keyboard input.
  attrs.override_redirect = info.decorated ? False : True;
  attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask |
                     PropertyChangeMask;
  // Taken before the call, so that it is the number of the XCreateWindow request and Refused can
  // tell that request's failure.
  const unsigned long serial = NextRequest(display_);
  s->window = XCreateWindow(
      display_, root_, HeldPosition(s->device.left), HeldPosition(s->device.top), static_cast<unsigned>(s->width),
      static_cast<unsigned>(s->height), 0, depth_, InputOutput, visual_,
      CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWOverrideRedirect | CWEventMask, &attrs);
  // Without its window the program would wait for ever for a window nobody sees; one
  // round trip tells, once per window made.
  if (std::string error; Refused(serial, &error)) {
    std::fprintf(stderr, "%s: the X server refused to make the window \"%s\" (%d x %d at %d, %d): %s\n",
                 ProgramName().c_str(), info.title.substr(0, 64).c_str(), s->width, s->height,
                 HeldPosition(s->device.left), HeldPosition(s->device.top), error.c_str());
    std::fflush(stderr);
    // Ends at once, running no exit handlers or static destructors.
    _exit(1);
  }

  XClassHint classHint{const_cast<char*>(kWmClass), const_cast<char*>(kWmClass)};
  XSetClassHint(display_, s->window, &classHint);
  XWMHints* wmHints = XAllocWMHints();
  wmHints->flags = InputHint | StateHint;
  wmHints->input = info.decorated ? True : False;
  wmHints->initial_state = NormalState;
  XSetWMHints(display_, s->window, wmHints);
  XFree(wmHints);
  // With this protocol the window manager sends a message when the person closes the window,
  // instead of cutting the connection.
  Atom protocols[] = {Intern("WM_DELETE_WINDOW")};
  XSetWMProtocols(display_, s->window, protocols, 1);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display_, s->window, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);

  const Atom windowType = Intern(!info.decorated ? "_NET_WM_WINDOW_TYPE_TOOLTIP"
                                 : info.modal    ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                 : "_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(display_, s->window, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&windowType), 1);
  // Setting the state directly is right only before the window is mapped; afterwards a change has
  // to be asked of the window manager by a message to the root.
  if (info.modal) {
    const Atom modal = Intern("_NET_WM_STATE_MODAL");
    XChangeProperty(display_, s->window, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
  }
  if (const Surface* owner = info.owner ? Find(info.owner) : nullptr)
    XSetTransientForHint(display_, s->window, owner->window);

  s->eventMask = attrs.event_mask;
  // An empty input shape: the pointer stays in the window below, which sees no crossing.
  int shapeEvents = 0, shapeErrors = 0, shapeMajor = 0, shapeMinor = 0;
  // Input shapes came with version 1.1 of the extension.
  if (info.passesPointer && XShapeQueryExtension(display_, &shapeEvents, &shapeErrors) &&
      XShapeQueryVersion(display_, &shapeMajor, &shapeMinor) && (shapeMajor > 1 || shapeMinor >= 1))
    XShapeCombineRectangles(display_, s->window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

  // Stays valid after the move below, which hands over the pointer and leaves the Surface where it
  // is. Both maps must be filled before SetTitle, which looks the surface up by its top.
  Surface& ref = *s;
  byWindow_[s->window] = top;
  surfaces_[top] = std::move(s);
  SetSizeHints(ref, info.client);
  if (info.decorated) SetMotifHints(ref);
  SetTitle(top, info.title);
}

void X11Presenter::DestroySurface(HWND top) {
  auto it = surfaces_.find(top);
  if (it == surfaces_.end()) return;
  Surface& s = *it->second;
  s.shm.reset();
  // The input method may call back while its context goes: nothing is told any more.
  if (s.composition) s.composition->top = nullptr;
  // The input context goes before the window it serves, and the Surface itself last, since s
  // refers into the map's entry.
  if (s.ic) XDestroyIC(s.ic);
  if (s.window) {
    XDestroyWindow(display_, s.window);
    XFlush(display_);
    byWindow_.erase(s.window);
  }
  surfaces_.erase(it);
}

// Sets the title twice: as UTF-8 for window managers that know _NET_WM_NAME, and as WM_NAME for
// the others.
void X11Presenter::SetTitle(HWND top, const std::string& title) {
  Surface* s = Find(top);
  if (!s || !s->window) return;
  s->info.title = title;
  XChangeProperty(display_, s->window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  // A Latin-1 title goes as the STRING Xlib would make of it; asking Xlib would first
  // load its locale tables, a good part of a millisecond at start.
  if (const std::optional<std::string> latin1 = Latin1(title)) {
    XTextProperty text{};
    text.value = reinterpret_cast<unsigned char*>(const_cast<char*>(latin1->data()));
    text.encoding = XA_STRING;
    text.format = 8;
    text.nitems = latin1->size();
    XSetWMName(display_, s->window, &text);
    XSetWMIconName(display_, s->window, &text);
    return;
  }
  XTextProperty text{};
  char* list[] = {const_cast<char*>(title.c_str())};
  // A positive result counts characters that could not be converted, and the text is still usable;
  // only negative results are failures.
  if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &text) >= Success) {
    XSetWMName(display_, s->window, &text);
    XSetWMIconName(display_, s->window, &text);
    XFree(text.value);
  }
}

void X11Presenter::SetIcon(HWND top, const IconImage& icon) {
  Surface* s = Find(top);
  if (!s || !s->window || !icon.argb || icon.width <= 0 || icon.height <= 0) return;
  // Format 32 properties travel as longs on the client side, whatever their width.
  std::vector<long> data;
  // Two longs for the size, then one per pixel: a 32 by 32 icon takes 1026.
  data.reserve(2 + static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height));
  data.push_back(icon.width);
  data.push_back(icon.height);
  for (int i = 0; i < icon.width * icon.height; ++i) data.push_back(static_cast<long>(icon.argb[i]));
  XChangeProperty(display_, s->window, Intern("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Presenter::ShowSurface(HWND top, bool show, bool activate) {
  Surface* s = Find(top);
  if (!s || !s->window) return;
  if (show) {
    if (!activate) {
      // A user time of zero asks the window manager not to give the window the focus when it is
      // mapped.
      const long zero = 0;
      XChangeProperty(display_, s->window, Intern("_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&zero), 1);
    }
    XMapRaised(display_, s->window);
  } else {
    XUnmapWindow(display_, s->window);
    // Cleared at once, without waiting for the server's event, so that FocusSurface doesn't try to
    // focus a window that is going away.
    s->mapped = false;
  }
  XFlush(display_);
}

void X11Presenter::MoveSurface(HWND top, const RECT& client) {
  Surface* s = Find(top);
  if (!s || !s->window) return;
  Place(*s, POINT{client.left, client.top}, scale_.ToDevicePlacement(client));
  const FrameExtents e = s->info.decorated ? DeviceFrameExtents(top) : FrameExtents{};
  s->info.client = client;
  // The hints go before the resize: a fixed surface's old minimum and maximum would otherwise hold
  // it to its former size.
  SetSizeHints(*s, client);
  XMoveResizeWindow(display_, s->window, HeldPosition(static_cast<long long>(s->device.left) - e.left),
                    HeldPosition(static_cast<long long>(s->device.top) - e.top), static_cast<unsigned>(s->width),
                    static_cast<unsigned>(s->height));
  s->reported = client;
  XFlush(display_);
}

void X11Presenter::FocusSurface(HWND top) {
  Surface* s = Find(top);
  if (!s || !s->window) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = s->window;
  event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  // Source indication 1: the request comes from an ordinary application.
  event.xclient.data.l[0] = 1;
  event.xclient.data.l[1] = CurrentTime;
  // Sent to the root with the substructure masks, because that is where a window manager listens
  // for such requests.
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  // Without a window manager nobody answers _NET_ACTIVE_WINDOW; a window not yet mapped
  // cannot take the focus, so it takes it when the MapNotify arrives.
  if (s->mapped) XSetInputFocus(display_, s->window, RevertToParent, CurrentTime);
  else s->focusWanted = true;
  XFlush(display_);
}

}  // namespace platform
