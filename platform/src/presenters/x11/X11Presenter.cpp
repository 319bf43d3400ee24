#include "presenters/x11/X11Presenter.h"

#include "platform/WinUser.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>

#include "base/ProgramName.h"

namespace platform {

namespace {

constexpr const char* kWmClass = "sxdemo";
// How long window creation waits for a window manager that promised to tell its frame
// (_NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED).  The wait ends when the answer comes,
// within milliseconds on an idle desktop; the bound only keeps a window manager that
// breaks its promise from stalling us.  A slow one may take long: it also maps our
// window only after it has answered, so waiting costs nothing a person could see, and an
// answer later still is taken when it comes (OnPropertyNotify).
constexpr int kFrameExtentsWaitMs = 1000;
constexpr long kMaxFrameExtent = 4096;

// _MOTIF_WM_HINTS
constexpr unsigned long kMwmHintsFunctions = 1ul << 0;
constexpr unsigned long kMwmHintsDecorations = 1ul << 1;
constexpr unsigned long kMwmFuncResize = 1ul << 1;
constexpr unsigned long kMwmFuncMove = 1ul << 2;
constexpr unsigned long kMwmFuncMinimize = 1ul << 3;
constexpr unsigned long kMwmFuncMaximize = 1ul << 4;
constexpr unsigned long kMwmFuncClose = 1ul << 5;
constexpr unsigned long kMwmDecorBorder = 1ul << 1;
constexpr unsigned long kMwmDecorResizeH = 1ul << 2;
constexpr unsigned long kMwmDecorTitle = 1ul << 3;
constexpr unsigned long kMwmDecorMenu = 1ul << 4;
constexpr unsigned long kMwmDecorMinimize = 1ul << 5;
constexpr unsigned long kMwmDecorMaximize = 1ul << 6;

int OnIoError(Display*) {
  static const char kMessage[] = "sxdemo: lost the connection to the X server\n";
  const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  _exit(1);
}

// Requests on a window the desktop has just destroyed, focus on one not yet viewable:
// the original's calls fail quietly in such races, and so do ours.
int OnError(Display*, XErrorEvent*) { return 0; }

DWORD MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms =
      static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
  return static_cast<DWORD>(ms & 0xFFFFFFFFull);
}

unsigned Modifiers(unsigned state) {
  unsigned m = 0;
  if (state & ShiftMask) m |= MK_SHIFT;
  if (state & ControlMask) m |= MK_CONTROL;
  if (state & Mod1Mask) m |= kModAlt;
  return m;
}

UINT VirtualKey(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<UINT>(VK_F1 + (sym - XK_F1));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
  switch (sym) {
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_space:
    case XK_KP_Space: return VK_SPACE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_plus:
    case XK_equal: return VK_OEM_PLUS;
    case XK_minus:
    case XK_underscore: return VK_OEM_MINUS;
    case XK_Menu: return VK_APPS;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPITAL;
    default: return 0;
  }
}

// The Xft.dpi resource of the display's resource database (the root window's
// RESOURCE_MANAGER, as xrdb sets it), as the client library read it on connecting.
std::optional<std::string> XftDpi(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (!resources) return std::nullopt;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return std::nullopt;
  std::optional<std::string> dpi;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
    dpi = std::string(value.addr, strnlen(value.addr, value.size));
  XrmDestroyDatabase(database);
  return dpi;
}

// `utf8` in ISO 8859-1, or nothing when it holds a character beyond U+00FF (or is no
// valid UTF-8).  Xlib's standard text style makes a STRING of exactly these titles.
std::optional<std::string> Latin1(std::string_view utf8) {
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
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
    } else {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(code));
  }
  return out;
}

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

std::unique_ptr<Presenter> MakeX11Presenter() { return std::make_unique<X11Presenter>(); }

X11Presenter::X11Presenter() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name)
    throw std::runtime_error("cannot open the X display: DISPLAY is not set (start the program on a desktop)");
  display_ = XOpenDisplay(name);
  if (!display_)
    throw std::runtime_error(std::string("cannot open the X display \"") + name +
                             "\": is the X server running and may this user connect to it?");
  XSetIOErrorHandler(OnIoError);
  XSetErrorHandler(OnError);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  std::string warning;
  scale_ = DeviceScale::FromDesktop(std::getenv("SX_SCALE"), XftDpi(display_), &warning);
  if (!warning.empty()) std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), warning.c_str());

  try {
    ChooseVisual();
  } catch (...) {
    XCloseDisplay(display_);
    throw;
  }
  if (visual_ == DefaultVisual(display_, screen_)) {
    colormap_ = DefaultColormap(display_, screen_);
  } else {
    colormap_ = XCreateColormap(display_, root_, visual_, AllocNone);
    ownColormap_ = true;
  }
  gc_ = XCreateGC(display_, root_, 0, nullptr);
  shmCompletion_ = ShmImage::CompletionType(display_);

  // Every atom the presenter uses, in one round trip instead of one each.
  static const char* const kAtoms[] = {"UTF8_STRING",
                                       "WM_DELETE_WINDOW",
                                       "WM_PROTOCOLS",
                                       "_MOTIF_WM_HINTS",
                                       "_NET_ACTIVE_WINDOW",
                                       "_NET_FRAME_EXTENTS",
                                       "_NET_REQUEST_FRAME_EXTENTS",
                                       "_NET_SUPPORTED",
                                       "_NET_SUPPORTING_WM_CHECK",
                                       "_NET_WM_ICON",
                                       "_NET_WM_NAME",
                                       "_NET_WM_PID",
                                       "_NET_WM_STATE",
                                       "_NET_WM_STATE_MODAL",
                                       "_NET_WM_USER_TIME",
                                       "_NET_WM_WINDOW_TYPE",
                                       "_NET_WM_WINDOW_TYPE_DIALOG",
                                       "_NET_WM_WINDOW_TYPE_NORMAL",
                                       "_NET_WM_WINDOW_TYPE_TOOLTIP"};
  constexpr int kAtomCount = static_cast<int>(sizeof kAtoms / sizeof kAtoms[0]);
  Atom atoms[kAtomCount] = {};
  if (XInternAtoms(display_, const_cast<char**>(kAtoms), kAtomCount, False, atoms))
    for (int i = 0; i < kAtomCount; ++i) atoms_.emplace(kAtoms[i], atoms[i]);

  int errorBase = 0;
  if (XRRQueryExtension(display_, &randrEvents_, &errorBase)) XRRSelectInput(display_, root_, RRScreenChangeNotifyMask);
  else randrEvents_ = -1;
  const char* exitFlag = std::getenv("SX_EXIT_AFTER_FIRST_FRAME");
  exitAfterFirstFrame_ = exitFlag && std::strcmp(exitFlag, "1") == 0;
}

void X11Presenter::ChooseVisual() {
  XVisualInfo info{};
  if (XMatchVisualInfo(display_, screen_, 24, TrueColor, &info)) {
    visual_ = info.visual;
    depth_ = 24;
  } else {
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    XVisualInfo want{};
    want.visualid = XVisualIDFromVisual(visual_);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display_, VisualIDMask, &want, &count);
    const int cls = found && count > 0 ? found->c_class : -1;
    if (found) XFree(found);
    if (cls != TrueColor)
      throw std::runtime_error("the X screen has no true-colour visual (its default visual is " +
                               std::to_string(depth_) +
                               "-bit with a colour map); start the X server at a depth of 15, 16, 24 or 30 bits");
  }
  X11PixelFormat::Layout layout;
  layout.redMask = visual_->red_mask;
  layout.greenMask = visual_->green_mask;
  layout.blueMask = visual_->blue_mask;
  layout.depth = depth_;
  layout.msbFirst = ImageByteOrder(display_) == MSBFirst;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display_, &count);
  for (int i = 0; formats && i < count; ++i) {
    if (formats[i].depth == depth_) {
      layout.bitsPerPixel = formats[i].bits_per_pixel;
      layout.scanlinePad = formats[i].scanline_pad;
    }
  }
  if (formats) XFree(formats);
  format_.emplace(layout);
}

X11Presenter::~X11Presenter() {
  while (!surfaces_.empty()) DestroySurface(surfaces_.begin()->first);
  if (im_) XCloseIM(im_);
  if (gc_) XFreeGC(display_, gc_);
  if (ownColormap_) XFreeColormap(display_, colormap_);
  XCloseDisplay(display_);
}

// Opened at the first key press, not at start: nothing before it needs the input
// method, and opening it costs the start-up a good part of its time.
void X11Presenter::OpenInputMethod() {
  if (imTried_) return;
  imTried_ = true;
  Bool supported = False;
  detectableRepeat_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;
  // The input method needs a locale that can hold UTF-8.
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
  if (!XSupportsLocale()) return;
  XSetLocaleModifiers("");
  im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (!im_) {
    XSetLocaleModifiers("@im=none");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  }
}

bool X11Presenter::TakeInputContext(Surface& s) {
  if (s.ic || !s.info.decorated) return false;
  OpenInputMethod();
  if (!im_) return false;
  s.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, s.window, XNFocusWindow,
                   s.window, nullptr);
  if (!s.ic) return false;
  long filter = 0;
  if (!XGetICValues(s.ic, XNFilterEvents, &filter, nullptr) && filter)
    XSelectInput(display_, s.window, s.eventMask | filter);
  XSetICFocus(s.ic);
  return true;
}

Atom X11Presenter::Intern(const char* name) {
  auto it = atoms_.find(name);
  if (it != atoms_.end()) return it->second;
  const Atom atom = XInternAtom(display_, name, False);
  atoms_.emplace(name, atom);
  return atom;
}

X11Presenter::Surface* X11Presenter::Find(HWND top) const {
  auto it = surfaces_.find(top);
  return it == surfaces_.end() ? nullptr : it->second.get();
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

X11Presenter::Surface* X11Presenter::FindByWindow(Window window) const {
  auto it = byWindow_.find(window);
  return it == byWindow_.end() ? nullptr : Find(it->second);
}

Window X11Presenter::WindowOf(HWND top) const {
  const Surface* s = Find(top);
  return s ? s->window : 0;
}

DWORD X11Presenter::Now() { return MonotonicMs(); }

DWORD X11Presenter::ServerTime(Time time) {
  const DWORD now = Now();
  const auto server = static_cast<DWORD>(time & 0xFFFFFFFFul);
  if (!timeSynced_ || static_cast<std::int32_t>(server + timeOffset_ - now) > 0) {
    timeOffset_ = now - server;
    timeSynced_ = true;
  }
  return server + timeOffset_;
}

// ---- screen

// The largest logical rectangle inside the device one.
RECT X11Presenter::ScreenToLogical(const RECT& d) const {
  return {scale_.ToLogicalCovering(d.left), scale_.ToLogicalCovering(d.top), scale_.ToLogical(d.right),
          scale_.ToLogical(d.bottom)};
}

RECT X11Presenter::VirtualScreenRect() { return ScreenToLogical(DeviceVirtualScreenRect()); }

RECT X11Presenter::PrimaryMonitorRect() { return ScreenToLogical(DevicePrimaryMonitorRect()); }

RECT X11Presenter::ToDeviceScreen(HWND top, const RECT& screen) {
  const Surface* s = Find(top);
  if (!s) return scale_.ToDevice(screen);
  return scale_.ToDeviceWithin(screen, s->logicalOrigin, POINT{s->device.left, s->device.top});
}

void X11Presenter::Place(Surface& s, POINT logicalOrigin, const RECT& device) {
  s.logicalOrigin = logicalOrigin;
  s.device = device;
  s.width = std::max<int>(1, device.right - device.left);
  s.height = std::max<int>(1, device.bottom - device.top);
}

RECT X11Presenter::DeviceVirtualScreenRect() {
  return {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

// Asked once and kept until the server announces a change of screens: each window
// made would otherwise wait for several round trips.
RECT X11Presenter::DevicePrimaryMonitorRect() {
  if (!monitor_) monitor_ = ReadPrimaryMonitor();
  return *monitor_;
}

RECT X11Presenter::ReadPrimaryMonitor() {
  if (randrEvents_ < 0) return DeviceVirtualScreenRect();
  // RandR 1.5 tells the monitors in one request; older servers need four.
  int monitors = 0;
  if (XRRMonitorInfo* info = XRRGetMonitors(display_, root_, True, &monitors)) {
    std::optional<RECT> primary;
    for (int i = 0; i < monitors; ++i)
      if (info[i].width > 0 && info[i].height > 0 && (info[i].primary || !primary))
        primary = RECT{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
    XRRFreeMonitors(info);
    if (primary) return *primary;
  }
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, root_);
  if (!res) return DeviceVirtualScreenRect();
  std::optional<RECT> found;
  const auto crtcRect = [&](RRCrtc crtc) -> std::optional<RECT> {
    if (!crtc) return std::nullopt;
    XRRCrtcInfo* ci = XRRGetCrtcInfo(display_, res, crtc);
    if (!ci) return std::nullopt;
    std::optional<RECT> r;
    if (ci->mode != None && ci->width > 0 && ci->height > 0)
      r = RECT{ci->x, ci->y, ci->x + static_cast<LONG>(ci->width), ci->y + static_cast<LONG>(ci->height)};
    XRRFreeCrtcInfo(ci);
    return r;
  };
  if (const RROutput primary = XRRGetOutputPrimary(display_, root_)) {
    if (XRROutputInfo* oi = XRRGetOutputInfo(display_, res, primary)) {
      found = crtcRect(oi->crtc);
      XRRFreeOutputInfo(oi);
    }
  }
  for (int i = 0; !found && i < res->ncrtc; ++i) found = crtcRect(res->crtcs[i]);
  XRRFreeScreenResources(res);
  return found ? *found : DeviceVirtualScreenRect();
}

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

// ---- surfaces

void X11Presenter::SetSizeHints(Surface& s, const RECT& client) {
  XSizeHints* hints = XAllocSizeHints();
  // With north-west gravity the window manager puts its frame's corner at the position
  // asked for, so ask for where the frame goes, not the client area.
  const FrameExtents e = s.info.decorated && s.extents ? *s.extents : FrameExtents{};
  hints->flags = USPosition | PPosition | PMinSize;
  const POINT at = scale_.ToDevice(POINT{client.left, client.top});
  hints->x = at.x - e.left;
  hints->y = at.y - e.top;
  // The minimum track size is the outer window's, in logical pixels; the hints are the
  // client area's, in device pixels.
  const SIZE minTrack{scale_.ToDevice(s.info.minTrack.cx), scale_.ToDevice(s.info.minTrack.cy)};
  hints->min_width = s.info.resizable ? std::max<int>(1, minTrack.cx - e.left - e.right) : s.width;
  hints->min_height = s.info.resizable ? std::max<int>(1, minTrack.cy - e.top - e.bottom) : s.height;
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
  const long hints[5] = {static_cast<long>(kMwmHintsFunctions | kMwmHintsDecorations), static_cast<long>(functions),
                         static_cast<long>(decorations), 0, 0};
  const Atom atom = Intern("_MOTIF_WM_HINTS");
  XChangeProperty(display_, s.window, atom, atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints),
                  5);
}

void X11Presenter::CreateSurface(HWND top, const SurfaceInfo& info) {
  if (Find(top)) DestroySurface(top);
  auto s = std::make_unique<Surface>();
  s->top = top;
  s->info = info;
  Place(*s, POINT{info.client.left, info.client.top}, scale_.ToDevicePlacement(info.client));

  XSetWindowAttributes attrs{};
  attrs.background_pixmap = None;
  attrs.border_pixel = 0;
  attrs.colormap = colormap_;
  attrs.bit_gravity = NorthWestGravity;
  attrs.override_redirect = info.decorated ? False : True;
  attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask |
                     PropertyChangeMask;
  s->window = XCreateWindow(display_, root_, s->device.left, s->device.top, static_cast<unsigned>(s->width),
                            static_cast<unsigned>(s->height), 0, depth_, InputOutput, visual_,
                            CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWOverrideRedirect | CWEventMask,
                            &attrs);

  XClassHint classHint{const_cast<char*>(kWmClass), const_cast<char*>(kWmClass)};
  XSetClassHint(display_, s->window, &classHint);
  XWMHints* wmHints = XAllocWMHints();
  wmHints->flags = InputHint | StateHint;
  wmHints->input = info.decorated ? True : False;
  wmHints->initial_state = NormalState;
  XSetWMHints(display_, s->window, wmHints);
  XFree(wmHints);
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
  if (info.passesPointer && XShapeQueryExtension(display_, &shapeEvents, &shapeErrors) &&
      XShapeQueryVersion(display_, &shapeMajor, &shapeMinor) && (shapeMajor > 1 || shapeMinor >= 1))
    XShapeCombineRectangles(display_, s->window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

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
  if (s.ic) XDestroyIC(s.ic);
  if (s.window) {
    XDestroyWindow(display_, s.window);
    XFlush(display_);
    byWindow_.erase(s.window);
  }
  surfaces_.erase(it);
}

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
      const long zero = 0;
      XChangeProperty(display_, s->window, Intern("_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&zero), 1);
    }
    XMapRaised(display_, s->window);
  } else {
    XUnmapWindow(display_, s->window);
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
  SetSizeHints(*s, client);
  XMoveResizeWindow(display_, s->window, s->device.left - e.left, s->device.top - e.top,
                    static_cast<unsigned>(s->width), static_cast<unsigned>(s->height));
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
  event.xclient.data.l[0] = 1;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  // Without a window manager nobody answers _NET_ACTIVE_WINDOW; a window not yet mapped
  // cannot take the focus, so it takes it when the MapNotify arrives.
  if (s->mapped) XSetInputFocus(display_, s->window, RevertToParent, CurrentTime);
  else s->focusWanted = true;
  XFlush(display_);
}

// ---- frames

void X11Presenter::Present(HWND top, const PixelBuffer& frame, const RECT& dirty) {
  Surface* s = Find(top);
  if (!s || !s->window || !frame.data || frame.width <= 0 || frame.height <= 0) return;
  RECT area{dirty.left - frame.x, dirty.top - frame.y, dirty.right - frame.x, dirty.bottom - frame.y};
  if (s->frameWidth != frame.width || s->frameHeight != frame.height || s->frameX != frame.x || s->frameY != frame.y) {
    s->frameX = frame.x;
    s->frameY = frame.y;
    s->frameWidth = frame.width;
    s->frameHeight = frame.height;
    s->shm.reset();
    s->shm = ShmImage::Create(display_, visual_, depth_, frame.width, frame.height, format_->BytesPerPixel() * 8);
    if (s->shm) {
      s->rowBytes = s->shm->RowBytes();
      std::vector<std::uint8_t>().swap(s->pixels);
    } else {
      s->rowBytes = format_->RowBytes(frame.width);
      // A fresh vector, so that a smaller frame gives the memory back.
      std::vector<std::uint8_t>(s->rowBytes * static_cast<std::size_t>(frame.height)).swap(s->pixels);
    }
    area = {0, 0, frame.width, frame.height};
  }
  area.left = std::max<LONG>(0, area.left);
  area.top = std::max<LONG>(0, area.top);
  area.right = std::min<LONG>(frame.width, area.right);
  area.bottom = std::min<LONG>(frame.height, area.bottom);
  if (area.right <= area.left || area.bottom <= area.top) return;
  std::uint8_t* const pixels = s->shm ? s->shm->Data() : s->pixels.data();
  format_->Convert(frame.data + static_cast<std::ptrdiff_t>(area.top) * frame.stride + area.left * 4, frame.stride,
                   area.right - area.left, area.bottom - area.top,
                   pixels + static_cast<std::size_t>(area.top) * s->rowBytes +
                       static_cast<std::size_t>(area.left) * static_cast<std::size_t>(format_->BytesPerPixel()),
                   s->rowBytes);
  PutPixels(*s, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void X11Presenter::PutPixels(Surface& s, int x, int y, int width, int height) {
  if (s.pixels.empty() && !s.shm) return;
  const int right = std::min(x + width, s.frameWidth);
  const int bottom = std::min(y + height, s.frameHeight);
  x = std::max(0, x);
  y = std::max(0, y);
  width = right - x;
  height = bottom - y;
  if (width <= 0 || height <= 0) return;
  if (s.shm) {
    s.shm->Put(s.window, gc_, x, y, x + s.frameX, y + s.frameY, width, height);
    XFlush(display_);
    ExitIfFirstFrameShown(s);
    return;
  }
  XImage* image =
      XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                   reinterpret_cast<char*>(s.pixels.data()), static_cast<unsigned>(s.frameWidth),
                   static_cast<unsigned>(s.frameHeight), format_->Format().scanlinePad, static_cast<int>(s.rowBytes));
  if (!image) return;
  XPutImage(display_, s.window, gc_, image, x, y, x + s.frameX, y + s.frameY, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display_);
  ExitIfFirstFrameShown(s);
}

void X11Presenter::ExitIfFirstFrameShown(Surface& s) {
  if (!exitAfterFirstFrame_ || !s.mapped) return;
  XSync(display_, False);
  // Ends the message loop rather than the process, so that the program shuts down
  // exactly as when its window is closed.
  exitAfterFirstFrame_ = false;
  PostQuitMessage(0);
}

// ---- events

bool X11Presenter::DispatchEvents(EventSink& sink, int timeoutMs, ExtraWait* extra) {
  XFlush(display_);
  const bool queued = XPending(display_) > 0;
  if (extra && !extra->fds.empty()) {
    std::vector<pollfd> fds{pollfd{ConnectionNumber(display_), POLLIN, 0}};
    fds.insert(fds.end(), extra->fds.begin(), extra->fds.end());
    poll(fds.data(), fds.size(), queued ? 0 : timeoutMs);
    for (std::size_t i = 0; i < extra->fds.size(); ++i) extra->fds[i].revents = fds[i + 1].revents;
  } else if (!queued && timeoutMs != 0) {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, timeoutMs < 0 ? -1 : timeoutMs);
  }
  if (extra && extra->ready) extra->ready();
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (XFilterEvent(&event, None)) continue;
    if (randrEvents_ >= 0 && event.type == randrEvents_ + RRScreenChangeNotify) {
      XRRUpdateConfiguration(&event);
      monitor_.reset();
      continue;
    }
    Handle(event, sink);
  }
  return true;
}

void X11Presenter::Handle(XEvent& event, EventSink& sink) {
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

// Only the last of a burst of configure events counts; `event` becomes that one.
void X11Presenter::OnConfigureNotify(Surface& s, XEvent& event, EventSink& sink) {
  while (XCheckTypedWindowEvent(display_, s.window, ConfigureNotify, &event)) {}
  s.configuredWidth = event.xconfigure.width;
  s.configuredHeight = event.xconfigure.height;
  // Before it shows, the window is where the desktop got to in carrying out what we
  // asked, which may lag behind our last request (a slow window manager), and nobody
  // can have moved it yet: the place we asked for stands until MapNotify reports where
  // the window came up.
  if (!s.mapped) return;
  ReportPlace(s, event.xconfigure.width, event.xconfigure.height, sink);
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

// Only the last of a burst of motion events counts; `event` becomes that one.
void X11Presenter::OnMotionNotify(Surface& s, XEvent& event, EventSink& sink) {
  while (XCheckTypedWindowEvent(display_, s.window, MotionNotify, &event)) {}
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

void X11Presenter::HandleKey(XKeyEvent& e, Surface& s, EventSink& sink) {
  KeyEvent k;
  k.down = e.type == KeyPress;
  k.modifiers = Modifiers(e.state);
  k.time = ServerTime(e.time);
  KeySym base = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(e.keycode), 0, 0);
  KeySym sym = NoSymbol;

  if (k.down) {
    char buffer[64];
    std::string text;
    if (s.ic) {
      Status status = 0;
      int n = Xutf8LookupString(s.ic, &e, buffer, sizeof buffer - 1, &sym, &status);
      if (status == XBufferOverflow) {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        n = Xutf8LookupString(s.ic, &e, big.data(), n, &sym, &status);
        text.assign(big.data(), static_cast<std::size_t>(std::max(0, n)));
      } else if (status == XLookupChars || status == XLookupBoth) {
        text.assign(buffer, static_cast<std::size_t>(std::max(0, n)));
      }
    } else {
      const int n = XLookupString(&e, buffer, sizeof buffer - 1, &sym, nullptr);
      text.assign(buffer, static_cast<std::size_t>(std::max(0, n)));
    }
    text.erase(std::remove(text.begin(), text.end(), '\x7f'), text.end());
    k.text = std::move(text);
    k.repeat = !keysDown_.insert(e.keycode).second;
  } else {
    // Without detectable auto-repeat, a repeat shows as a release and a press at one time.
    if (!detectableRepeat_ && XEventsQueued(display_, QueuedAfterReading)) {
      XEvent next;
      XPeekEvent(display_, &next);
      if (next.type == KeyPress && next.xkey.window == e.window && next.xkey.keycode == e.keycode &&
          next.xkey.time == e.time)
        return;
    }
    keysDown_.erase(e.keycode);
    char ignored[8];
    XLookupString(&e, ignored, sizeof ignored, &sym, nullptr);
  }
  k.vk = VirtualKey(base != NoSymbol ? base : sym);
  if (k.vk == 0) k.vk = VirtualKey(sym);
  k.keysym = static_cast<unsigned>(sym != NoSymbol ? sym : base);
  if (const char* name = k.keysym ? XKeysymToString(k.keysym) : nullptr) k.keyName = name;
  k.keycode = e.keycode;
  k.state = e.state;
  // A key the program has no use for still goes to assistive technology.
  if (k.vk == 0 && k.text.empty() && k.keysym == 0) return;
  sink.OnKey(s.top, k);
}

}  // namespace platform
