#include "bench/BenchDisplay.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/CountingPresenter.h"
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
CountingPresenter* g_x11 = nullptr;

// The private server and the person's connection to it, for the life of the process.
struct XServer {
  XvfbServer Server;
  Display* Person = nullptr;
  XServer() {
    setenv("DISPLAY", Server.Display().c_str(), 1);
    Person = XOpenDisplay(Server.Display().c_str());
    if (!Person) throw std::runtime_error("cannot connect to the benchmark's Xvfb");
  }
  ~XServer() {
    if (Person) XCloseDisplay(Person);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
};

XServer& Server() {
  static std::unique_ptr<XServer> server = std::make_unique<XServer>();
  return *server;
}

HWND TopOf(HWND Window) { return GetAncestor(Window, GA_ROOT); }

POINT ScreenPoint(HWND Window, int X, int Y) {
  POINT p{X, Y};
  ClientToScreen(Window, &p);
  return p;
}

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
  g_x11 = nullptr;
  platform::headless::Options options;
  options.scale = Display == Kind::Headless ? Scale : 1.0;
  platform::headless::Use(options);
  if (Display == Kind::Headless) return;
  Server();
  // The X11 presenter reads the desktop's scale once, when it opens the display.
  setenv("SX_SCALE", std::to_string(Scale).c_str(), 1);
  auto presenter = std::make_unique<CountingPresenter>(platform::MakeX11Presenter());
  unsetenv("SX_SCALE");
  g_x11 = presenter.get();
  platform::SetPresenter(std::move(presenter));
}

BenchDisplay::Kind BenchDisplay::Current() { return g_kind; }

long BenchDisplay::Frames(HWND Window) {
  if (g_x11) return g_x11->Frames();
  return platform::headless::FramesPresented(TopOf(Window));
}

void BenchDisplay::Pump() {
  if (!g_x11) {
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
  if (!g_x11) return Frames(Window) > Before;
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
  if (!g_x11) {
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
  if (!g_x11) {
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
