// The connection to the X server: opening it (visual, colour map, atoms, extensions),
// closing it, finding surfaces by handle and window, and the clock.
#include "presenters/x11/X11Presenter.h"

#include <X11/Xresource.h>
#include <signal.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "base/ProgramName.h"

namespace platform {

namespace {

// Xlib ends the process anyway if this handler returns. _exit skips static destructors and exit
// handlers, which might otherwise use the dead connection.
int OnIoError(Display*) {
  static const char kMessage[] = "sxdemo: lost the connection to the X server\n";
  const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  _exit(1);
}

// Requests on a window the desktop has just destroyed, focus on one not yet viewable:
// the original's calls fail quietly in such races, and so do ours.  Each is counted, and
// the last is kept, so that a request whose failure matters can be checked by its
// serial (Refused).
struct ErrorLog {
  unsigned long count = 0;
  unsigned long lastSerial = 0;
  XErrorEvent last{};
};
// Global because Xlib's error handler is set for the whole process and is passed no pointer of
// ours.
ErrorLog errors;

// Replaces Xlib's default handler, which would end the program. It only records: an error handler
// must not send requests, so the error's text is looked up later, in Refused.
int OnError(Display*, XErrorEvent* e) {
  ++errors.count;
  errors.lastSerial = e->serial;
  errors.last = *e;
  return 0;
}

// A server that takes the connection and never answers would hold the start-up for
// ever: the wait for its answer is bounded.
constexpr unsigned kConnectSeconds = 10;
volatile sig_atomic_t connectTimedOut = 0;

// Runs as a signal handler, possibly in the middle of XOpenDisplay, so the message goes out with
// write and the process ends with _exit; stdio and exit are not allowed here.
void OnConnectTimeout(int) {
  static const char kMessage[] =
      "sxdemo: the X server took the connection but did not answer within 10 s; is it stuck?\n";
  const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  connectTimedOut = 1;
  _exit(1);
}

// Borrows SIGALRM for the length of the connect and puts the earlier handler back afterwards. An
// alarm that was already running is started again with the seconds it had left on entry.
Display* OpenDisplayWithin(const char* name, unsigned seconds) {
  struct sigaction timeout {};
  struct sigaction previous {};
  timeout.sa_handler = OnConnectTimeout;
  sigemptyset(&timeout.sa_mask);
  sigaction(SIGALRM, &timeout, &previous);
  const unsigned pending = alarm(seconds);
  Display* display = XOpenDisplay(name);
  // Cancelled before the old handler returns: a late alarm would otherwise reach that one, and
  // SIGALRM's default action ends the process.
  alarm(0);
  sigaction(SIGALRM, &previous, nullptr);
  if (pending) alarm(pending);
  return display;
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days; compare two of them by
// their difference, not by size.
DWORD MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms =
      static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
  return static_cast<DWORD>(ms & 0xFFFFFFFFull);
}

// The Xft.dpi resource of the display's resource database (the root window's
// RESOURCE_MANAGER, as xrdb sets it), as the client library read it on connecting.
std::optional<std::string> XftDpi(Display* display) {
  // The string belongs to Xlib and is not freed here.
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
  // The value points into the database, so it has been copied out before this.
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace

std::unique_ptr<Presenter> MakeX11Presenter() { return std::make_unique<X11Presenter>(); }

X11Presenter::X11Presenter() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name)
    throw std::runtime_error("cannot open the X display: DISPLAY is not set (start the program on a desktop)");
  display_ = OpenDisplayWithin(name, kConnectSeconds);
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

  // A constructor that throws gets no destructor call, so the connection has to be closed here.
  try {
    ChooseVisual();
  } catch (...) {
    XCloseDisplay(display_);
    throw;
  }
  if (visual_ == DefaultVisual(display_, screen_)) {
    colormap_ = DefaultColormap(display_, screen_);
  } else {
    // A window whose visual differs from its parent's needs a colour map made for that visual, or
    // the server refuses to create it. The flag lets the destructor free this one but not the
    // screen's default.
    colormap_ = XCreateColormap(display_, root_, visual_, AllocNone);
    ownColormap_ = true;
  }
  gc_ = XCreateGC(display_, root_, 0, nullptr);
  shmCompletion_ = ShmImage::CompletionType(display_);

  // Every atom the presenter uses, in one round trip instead of one each.
  static const char* const kAtoms[] = {"UTF8_STRING",
                                       "WM_CHANGE_STATE",
                                       "WM_DELETE_WINDOW",
                                       "WM_PROTOCOLS",
                                       "WM_STATE",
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
                                       "_NET_WM_STATE_HIDDEN",
                                       "_NET_WM_STATE_MAXIMIZED_HORZ",
                                       "_NET_WM_STATE_MAXIMIZED_VERT",
                                       "_NET_WM_STATE_MODAL",
                                       "_NET_WM_USER_TIME",
                                       "_NET_WM_WINDOW_TYPE",
                                       "_NET_WM_WINDOW_TYPE_DIALOG",
                                       "_NET_WM_WINDOW_TYPE_NORMAL",
                                       "_NET_WM_WINDOW_TYPE_TOOLTIP"};
  constexpr int kAtomCount = static_cast<int>(sizeof kAtoms / sizeof kAtoms[0]);
  Atom atoms[kAtomCount] = {};
  // False creates names the server does not know yet. Should the call fail, atoms_ stays empty and
  // Intern asks for each name when it is first needed.
  if (XInternAtoms(display_, const_cast<char**>(kAtoms), kAtomCount, False, atoms))
    for (int i = 0; i < kAtomCount; ++i) atoms_.emplace(kAtoms[i], atoms[i]);

  int errorBase = 0;
  if (XRRQueryExtension(display_, &randrEvents_, &errorBase)) XRRSelectInput(display_, root_, RRScreenChangeNotifyMask);
  else randrEvents_ = -1;
  int fixesEvents = 0;
  haveXFixes_ = XFixesQueryExtension(display_, &fixesEvents, &errorBase) != 0;
  StartSettings();
  const char* exitFlag = std::getenv("SX_EXIT_AFTER_FIRST_FRAME");
  exitAfterFirstFrame_ = exitFlag && std::strcmp(exitFlag, "1") == 0;
  selections_ = std::make_unique<X11Selections>(display_);
}

// Prefers a 24-bit TrueColor visual even where it is not the screen's default, else takes the
// default if that is TrueColor. Throws when neither will do, or when X11PixelFormat refuses the
// layout.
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
    // -1 matches no visual class, so a failed lookup is treated like a visual without true colour.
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
  // If no format has this depth, bitsPerPixel stays 0 and the X11PixelFormat constructor throws.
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
  selections_.reset();  // hands the clipboard over while the connection still serves
  // No sink may be called from here on. The loop below ends only if DestroySurface takes its entry
  // out of surfaces_.
  sink_ = nullptr;
  while (!surfaces_.empty()) DestroySurface(surfaces_.begin()->first);
  FreeCursors(cursors_);
  if (im_) XCloseIM(im_);
  if (gc_) XFreeGC(display_, gc_);
  if (ownColormap_) XFreeColormap(display_, colormap_);
  // Last, since the steps above still send requests over this connection.
  XCloseDisplay(display_);
}

// An atom keeps its value as long as the server runs, so a name costs a round trip at most once.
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

// Goes from window to handle to surface; null for a window that is not a surface's, such as the
// root. The surface stays owned by surfaces_.
X11Presenter::Surface* X11Presenter::FindByWindow(Window window) const {
  auto it = byWindow_.find(window);
  return it == byWindow_.end() ? nullptr : Find(it->second);
}

Window X11Presenter::WindowOf(HWND top) const {
  const Surface* s = Find(top);
  return s ? s->window : 0;
}

void X11Presenter::Sync() const { XSync(display_, False); }

DWORD X11Presenter::Now() { return MonotonicMs(); }

unsigned long X11Presenter::RefusedRequests() { return errors.count; }

unsigned long X11Presenter::LastRefusedResource() { return errors.count ? errors.last.resourceid : 0; }

// Only the latest error is kept, so ask before sending other requests that may fail: if 120 and
// then 121 are refused, asking about 120 answers false. The sync comes first because errors arrive
// asynchronously.
bool X11Presenter::Refused(unsigned long serial, std::string* error) {
  XSync(display_, False);
  if (errors.count == 0 || errors.lastSerial != serial) return false;
  if (error) {
    char text[256] = {};
    XGetErrorText(display_, errors.last.error_code, text, sizeof text);
    *error = text;
  }
  return true;
}

// Takes a long long so that callers can add and scale without overflow before the clamp: 40000
// becomes 32767.
int X11Presenter::HeldPosition(long long position) {
  return static_cast<int>(std::clamp<long long>(position, kMinPosition, kMaxPosition));
}

// The lower bound is 1 because X refuses a window of zero width or height.
unsigned X11Presenter::HeldSize(long long size) {
  return static_cast<unsigned>(std::clamp<long long>(size, 1, kMaxSize));
}

// Moves a server timestamp onto the clock of Now by an offset taken from the first event. With
// server 1000 at 5000 the offset is 4000, so an event of 1200 handled at 5300 keeps its true age
// and gives 5200.
DWORD X11Presenter::ServerTime(Time time) {
  const DWORD now = Now();
  // Kept untranslated: taking a selection needs the server's own time.
  lastServerTime_ = time;
  const auto server = static_cast<DWORD>(time & 0xFFFFFFFFul);
  // A result ahead of now means the offset was too large, the event that set it having arrived
  // late. Server 1500 at 5450 would give 5500, so the offset drops to 3950 and the result is 5450.
  // The signed difference keeps the test right when either clock wraps.
  if (!timeSynced_ || static_cast<std::int32_t>(server + timeOffset_ - now) > 0) {
    timeOffset_ = now - server;
    timeSynced_ = true;
  }
  return server + timeOffset_;
}

}  // namespace platform
