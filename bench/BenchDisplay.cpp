#include "bench/BenchDisplay.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/CountingPresenter.h"
#include "bench/WestonServer.h"
#include "bench/XvfbServer.h"
#include "platform/Headless.h"
#include "platform/WinUser.h"

// Last: Xlib's macros (None, Button1, ...) would clash with the window system's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

BenchDisplay::Kind g_kind = BenchDisplay::Kind::Headless;
CountingPresenter* g_counting = nullptr;  // the desktop presenter, X11 or Wayland
// Where weston put the windows of the presenter in use: a window of the next one may
// have the same handle and be placed elsewhere.
std::map<HWND, POINT> g_placed;
bool g_environmentDisplay = false;

// The private server (or the one of $DISPLAY) and the person's connection to it, for the
// life of the process.
struct XServer {
  std::optional<XvfbServer> Server;
  Display* Person = nullptr;
  XServer() {
    if (!g_environmentDisplay) {
      Server.emplace();
      setenv("DISPLAY", Server->Display().c_str(), 1);
    }
    Person = XOpenDisplay(nullptr);
    if (!Person) throw std::runtime_error("cannot connect to the benchmark's X server");
  }
  ~XServer() {
    if (Person) XCloseDisplay(Person);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
};

// Built on first use, so headless runs start no X server. If the constructor throws, the static
// stays uninitialised and the next call tries again.
XServer& Server() {
  static std::unique_ptr<XServer> server = std::make_unique<XServer>();
  return *server;
}

// The private compositor, for the life of the process; the presenter finds it by the
// environment, as a program on a Wayland desktop does.
WestonServer& Compositor() {
  static std::unique_ptr<WestonServer> server = [] {
    auto s = std::make_unique<WestonServer>(true);
    setenv("XDG_RUNTIME_DIR", s->RuntimeDir().c_str(), 1);
    setenv("WAYLAND_DISPLAY", s->Socket().c_str(), 1);
    return s;
  }();
  return *server;
}

HWND TopOf(HWND Window) { return GetAncestor(Window, GA_ROOT); }

POINT ScreenPoint(HWND Window, int X, int Y) {
  POINT p{X, Y};
  ClientToScreen(Window, &p);
  return p;
}

// A key that is not listed is sent as a space.
KeySym SymOf(UINT Vk) {
  switch (Vk) {
    case VK_UP: return XK_Up;
    case VK_DOWN: return XK_Down;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_HOME: return XK_Home;
    case VK_END: return XK_End;
    case VK_LEFT: return XK_Left;
    case VK_RIGHT: return XK_Right;
    default: return XK_space;
  }
}

}  // namespace

void BenchDisplay::Use(Kind Display, double Scale) {
  g_kind = Display;
  g_placed.clear();
  g_counting = nullptr;
  platform::headless::Options options;
  options.scale = Display == Kind::Headless ? Scale : 1.0;
  platform::headless::Use(options);
  if (Display == Kind::Headless) return;
  if (Display == Kind::X11) Server();
  else if (!g_environmentDisplay) Compositor();
  // The desktop presenters read the desktop's scale once, when they connect.
  setenv("SX_SCALE", std::to_string(Scale).c_str(), 1);
  auto presenter = std::make_unique<CountingPresenter>(Display == Kind::X11 ? platform::MakeX11Presenter()
                                                                            : platform::MakeWaylandPresenter());
  unsetenv("SX_SCALE");
  g_counting = presenter.get();
  platform::SetPresenter(std::move(presenter));
}

void BenchDisplay::UseDisplayOfEnvironment() { g_environmentDisplay = true; }

BenchDisplay::Kind BenchDisplay::Current() { return g_kind; }

long BenchDisplay::Frames(HWND Window) {
  if (g_counting) return g_counting->Frames();
  return platform::headless::FramesPresented(TopOf(Window));
}

void BenchDisplay::Pump() {
  if (!g_counting) {
    platform::headless::Pump();
    return;
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool BenchDisplay::PumpUntilFrame(HWND Window, long Before) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  Pump();
  if (!g_counting) return Frames(Window) > Before;
  const UINT_PTR guard = SetTimer(nullptr, 0, 200, nullptr);
  while (Frames(Window) <= Before && Clock::now() < deadline) {
    WaitMessage();
    Pump();
  }
  KillTimer(nullptr, guard);
  return Frames(Window) > Before;
}

void BenchDisplay::MouseMove(HWND Window, int X, int Y) {
  const POINT p = ScreenPoint(Window, X, Y);
  if (g_kind == Kind::Wayland) {
    // Where the compositor put the window, found once by its size; the pointer goes to
    // the same place in it as the program's own coordinates say.
    std::map<HWND, POINT>& placed = g_placed;
    const HWND top = TopOf(Window);
    RECT outer{};
    GetWindowRect(top, &outer);
    auto it = placed.find(top);
    for (int tries = 0; it == placed.end() && tries < 100; ++tries) {
      POINT at{};
      if (Compositor().FindWindow(outer.right - outer.left, outer.bottom - outer.top, at))
        it = placed.emplace(top, at).first;
      else PumpUntilFrame(top, Frames(top));  // not mapped yet: its configure wants an answer
    }
    if (it == placed.end()) throw std::runtime_error("the benchmark's window did not show on weston");
    Compositor().MovePointer(it->second.x + (p.x - outer.left), it->second.y + (p.y - outer.top));
    return;
  }
  if (!g_counting) {
    POINT c = p;
    ScreenToClient(TopOf(Window), &c);
    platform::headless::MouseMove(TopOf(Window), c.x, c.y);
    return;
  }
  Display* person = Server().Person;
  XWarpPointer(person, None, DefaultRootWindow(person), 0, 0, 0, 0, p.x, p.y);
  XSync(person, False);
}

void BenchDisplay::Key(HWND Control, UINT Vk) {
  if (g_kind == Kind::Wayland) throw std::logic_error("the benchmarks give no keys on Wayland");
  if (!g_counting) {
    platform::headless::Key(TopOf(Control), Vk);
    return;
  }
  Display* person = Server().Person;
  const Window root = DefaultRootWindow(person);
  // The window under the pointer takes the keys, given the focus; they come from the
  // keyboard (XTEST), as the presenter drops key events another client sends.
  static std::map<HWND, ::Window> targets;
  ::Window& target = targets[TopOf(Control)];
  if (!target) {
    RECT r;
    GetClientRect(Control, &r);
    MouseMove(Control, r.right / 2, r.bottom / 2);
    ::Window rootReturn = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(person, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
    target = child;
  }
  XSetInputFocus(person, target, RevertToParent, CurrentTime);
  const KeyCode code = XKeysymToKeycode(person, SymOf(Vk));
  XTestFakeKeyEvent(person, code, True, CurrentTime);
  XTestFakeKeyEvent(person, code, False, CurrentTime);
  XSync(person, False);
}
