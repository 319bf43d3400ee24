#include <gtest/gtest.h>

#include "platform/Testing.h"

// After gtest: Xlib's macros (None, Bool, ...) would otherwise clash with it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::KeyEvent;
using platform::MouseEvent;

struct RecordingSink final : platform::EventSink {
  void OnMouse(HWND top, const MouseEvent& e) override {
    mice.push_back(e);
    mouseTops.push_back(top);
  }
  void OnKey(HWND, const KeyEvent& e) override { keys.push_back(e); }
  void OnSurfaceConfigured(HWND, const RECT& client) override { configured.push_back(client); }
  void OnCloseRequest(HWND) override { ++closes; }
  void OnSurfaceLost(HWND) override { ++lost; }
  void OnFocusChange(HWND, bool) override {}
  void OnExpose(HWND, const RECT&) override { ++exposes; }
  void OnSettingsChanged() override { ++settingsChanges; }
  void OnScaleChanged() override {}
  void OnPreedit(HWND, const std::string&, int) override {}

  std::vector<MouseEvent> mice;
  std::vector<HWND> mouseTops;
  std::vector<KeyEvent> keys;
  std::vector<RECT> configured;
  int closes = 0;
  int lost = 0;
  int exposes = 0;
  int settingsChanges = 0;
};

// An Xvfb of the test's own, for the tests that press keys and buttons as the keyboard
// and the mouse do: the focus and the pointer are the display's, and the tests running
// beside on the shared one would take them.
class PrivateXvfb {
 public:
  PrivateXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // Its notes on the display numbers it found taken are not the test's.
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
      }
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The number and its newline may come in two writes; closing before the second
    // would end the server (it cannot write the rest).
    std::string number;
    char c = 0;
    while (pid_ > 0 && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty() || c != '\n') return;
    if (const char* previous = std::getenv("DISPLAY")) previous_ = previous;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    started_ = true;
  }
  ~PrivateXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (started_) setenv("DISPLAY", previous_.c_str(), 1);
  }
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;
  bool Started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
  std::string previous_;
};

// A mapped 80x40 surface with a second connection that looks at it as another client would.
class X11PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (privateDisplay_) {
      xvfb_ = std::make_unique<PrivateXvfb>();
      ASSERT_TRUE(xvfb_->Started()) << "Xvfb did not start";
    }
    presenter_ = platform::MakeX11Presenter();
    observer_ = XOpenDisplay(nullptr);
    ASSERT_NE(observer_, nullptr);
    platform::SurfaceInfo info;
    info.title = "Présenter test";
    info.client = client_;
    info.minTrack = {136, 39};
    presenter_->CreateSurface(top_, info);
    presenter_->ShowSurface(top_, true, true);
    window_ = platform::testing::X11WindowOf(*presenter_, top_);
    ASSERT_NE(window_, 0u);
    XWindowAttributes attrs;
    ASSERT_TRUE(
        PumpUntil([&] { return XGetWindowAttributes(observer_, window_, &attrs) && attrs.map_state == IsViewable; }));
  }
  void TearDown() override {
    presenter_.reset();
    if (observer_) XCloseDisplay(observer_);
    observer_ = nullptr;
    xvfb_.reset();
  }

  // Lets the presenter handle its events until done() holds, for at most 200 rounds. done() is
  // asked after a round, so at least one round runs even if it holds from the start. On false the
  // caller decides whether to stop.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      presenter_->DispatchEvents(sink_, 10);
      if (done()) return true;
    }
    return false;
  }

  // The window's picture once pixel (x, y) shows `rgb`: the presenter's requests travel
  // on its own connection, so the observer may look before they are carried out.
  XImage* ImageShowing(int width, int height, int x, int y, unsigned long rgb) {
    XImage* image = nullptr;
    PumpUntil([&] {
      // Frees the picture of the round before. The last one is handed to the caller, who must
      // destroy it; it may be null, or may lack the colour if the wait ran out, so callers check
      // the pixels again.
      if (image) XDestroyImage(image);
      XSync(observer_, False);
      image = XGetImage(observer_, window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                        AllPlanes, ZPixmap);
      // Compares the 24 colour bits and leaves out the high byte, which carries no colour.
      return image && (XGetPixel(image, x, y) & 0xFFFFFF) == rgb;
    });
    return image;
  }

  // Works on a copy of the event, so a caller can change one field and send it again. With an
  // empty mask the event goes to the client that created the window, otherwise to those that
  // selected that kind. The flush is needed because nothing else may push the request out.
  void Send(XEvent event, long mask) {
    event.xany.window = window_;
    event.xany.display = observer_;
    XSendEvent(observer_, window_, False, mask, &event);
    XFlush(observer_);
  }

  // The window's place on the screen, as the server has it.
  RECT Geometry() {
    XSync(observer_, False);
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(observer_, window_, &root, &x, &y, &w, &h, &border, &depth);
    XTranslateCoordinates(observer_, window_, root, 0, 0, &x, &y, &child);
    return {x, y, x + static_cast<LONG>(w), y + static_cast<LONG>(h)};
  }

  // The window manager's close button: WM_DELETE_WINDOW.
  void SendCloseRequest() {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.message_type = XInternAtom(observer_, "WM_PROTOCOLS", False);
    // Format 32 has the payload read as data.l, whose first item names the protocol.
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(observer_, "WM_DELETE_WINDOW", False));
    Send(close, NoEventMask);
  }

  // Keys and buttons as the keyboard and the mouse give them (the XTEST extension): the
  // presenter drops key and button events another client sends.  A press with modifiers
  // holds them (Num Lock for Mod2Mask) until the matching release.
  void SendKey(KeySym sym, unsigned state, bool press = true) {
    XSetInputFocus(observer_, window_, RevertToParent, CurrentTime);
    const std::pair<unsigned, KeySym> modifiers[] = {{ShiftMask, XK_Shift_L}, {ControlMask, XK_Control_L}};
    if (press) {
      for (const auto& [mask, key] : modifiers)
        if (state & mask) Fake(key, true);
      if (state & Mod2Mask) Tap(XK_Num_Lock);
    }
    Fake(sym, press);
    if (!press) {
      for (const auto& [mask, key] : modifiers)
        if (state & mask) Fake(key, false);
      if (state & Mod2Mask) Tap(XK_Num_Lock);
    }
    XFlush(observer_);
  }
  void Fake(KeySym sym, bool press) {
    XTestFakeKeyEvent(observer_, XKeysymToKeycode(observer_, sym), press ? True : False, CurrentTime);
  }
  void Tap(KeySym sym) {
    Fake(sym, true);
    Fake(sym, false);
  }
  // The presses and wheel turns the sink heard, without the moves and crossings of the
  // pointer on its way.
  std::vector<platform::MouseEvent> Presses() const {
    std::vector<platform::MouseEvent> out;
    for (const platform::MouseEvent& m : sink_.mice)
      if (m.action == platform::MouseAction::Down || m.action == platform::MouseAction::Wheel) out.push_back(m);
    return out;
  }
  // Button `button` at (x, y) of the window, pressed (or released).
  void FakeButton(unsigned button, int x, int y, bool press = true) {
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(observer_, window_, DefaultRootWindow(observer_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(observer_, DefaultScreen(observer_), rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(observer_, button, press ? True : False, CurrentTime);
    XFlush(observer_);
  }

  bool privateDisplay_ = false;  // set by the fixtures that give input
  std::unique_ptr<PrivateXvfb> xvfb_;
  // 80 by 40 pixels. Not constant, because the scaled fixture replaces it before SetUp uses it.
  RECT client_{50, 60, 130, 100};
  // A bare value that names the surface to the presenter; no window is created for it here.
  HWND top_ = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x100000001ull));
  std::unique_ptr<platform::Presenter> presenter_;
  Display* observer_ = nullptr;
  Window window_ = 0;
  RecordingSink sink_;
};

// Before a window shows, the desktop may still be carrying out an older request of ours
// (a slow window manager): where it has the window meanwhile is nobody's move, and the
// place asked for stands until the window shows, where it really is.
TEST_F(X11PresenterTest, AHiddenWindowPutElsewhereIsReportedOnlyWhenItShows) {
  presenter_->ShowSurface(top_, false, false);
  XWindowAttributes attrs;
  ASSERT_TRUE(
      PumpUntil([&] { return XGetWindowAttributes(observer_, window_, &attrs) && attrs.map_state == IsUnmapped; }));
  sink_.configured.clear();
  XMoveWindow(observer_, window_, 640, 300);
  // The close request comes after the move's ConfigureNotify: once it is in, so is that.
  SendCloseRequest();
  ASSERT_TRUE(PumpUntil([&] { return sink_.closes == 1; }));
  EXPECT_TRUE(sink_.configured.empty());
  presenter_->ShowSurface(top_, true, false);
  ASSERT_TRUE(PumpUntil([&] { return !sink_.configured.empty(); }));
  EXPECT_EQ(sink_.configured.back(), (RECT{640, 300, 720, 340}));
}

TEST_F(X11PresenterTest, PresentedFrameReachesTheWindow) {
  // The other tests' windows, in processes of their own, lie at the fixture's place; the
  // window read back lies where none does.
  presenter_->MoveSurface(top_, {600, 100, 680, 140});
  XWindowAttributes attrs;
  ASSERT_TRUE(PumpUntil([&] { return XGetWindowAttributes(observer_, window_, &attrs) && attrs.x == 600; }));
  // Each pixel is 0xAARRGGBB. A red square of 10 by 10 lies on the blue ground, from (30, 10) to
  // (39, 19).
  std::vector<std::uint32_t> pixels(80 * 40, 0xFF2040C0u);
  for (int y = 10; y < 20; ++y)
    for (int x = 30; x < 40; ++x) pixels[static_cast<std::size_t>(y * 80 + x)] = 0xFFFF0000u;
  const platform::PixelBuffer frame{reinterpret_cast<const std::uint8_t*>(pixels.data()), 80, 40, 80 * 4};
  presenter_->Present(top_, frame, {0, 0, 80, 40});
  // Waits for a pixel of the square, since that red appears only once the frame has arrived.
  XImage* image = ImageShowing(80, 40, 30, 10, 0xFF0000u);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0x2040C0u);
  EXPECT_EQ(XGetPixel(image, 30, 10) & 0xFFFFFF, 0xFF0000u);
  // The last pixel inside the square, and next the first one to its right, so a frame shifted by
  // one column would show.
  EXPECT_EQ(XGetPixel(image, 39, 19) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(XGetPixel(image, 40, 19) & 0xFFFFFF, 0x2040C0u);
  XDestroyImage(image);
}

// Where the server shares no memory (told so here), frames travel through the socket.
TEST_F(X11PresenterTest, PresentedFrameReachesTheWindowWithoutSharedMemory) {
  presenter_->MoveSurface(top_, {600, 160, 660, 190});
  XWindowAttributes attrs;
  ASSERT_TRUE(PumpUntil([&] { return XGetWindowAttributes(observer_, window_, &attrs) && attrs.x == 600; }));
  // Set around this one Present and removed after it, so later tests in the same process do not
  // inherit it.
  setenv("SX_NO_SHM", "1", 1);
  std::vector<std::uint32_t> pixels(60 * 30, 0xFF10A020u);
  // A single blue pixel at (7, 5), index 5 * 60 + 7 = 307. A wrong row length would move it.
  pixels[static_cast<std::size_t>(5 * 60 + 7)] = 0xFF0000FFu;
  const platform::PixelBuffer frame{reinterpret_cast<const std::uint8_t*>(pixels.data()), 60, 30, 60 * 4};
  presenter_->Present(top_, frame, {0, 0, 60, 30});
  unsetenv("SX_NO_SHM");
  XImage* image = ImageShowing(60, 30, 7, 5, 0x0000FFu);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0x10A020u);
  EXPECT_EQ(XGetPixel(image, 7, 5) & 0xFFFFFF, 0x0000FFu);
  XDestroyImage(image);
}

// A frame changed in parts apart puts only those parts, through shared memory or not:
// the rows between keep what the window showed, even where the frame has changed there.
TEST_F(X11PresenterTest, AFrameOfPartsApartPutsOnlyThoseParts) {
  presenter_->MoveSurface(top_, {600, 220, 640, 250});
  XWindowAttributes attrs;
  ASSERT_TRUE(PumpUntil([&] { return XGetWindowAttributes(observer_, window_, &attrs) && attrs.x == 600; }));
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared memory" : "through the socket");
    if (!shared) setenv("SX_NO_SHM", "1", 1);
    // A frame of another size makes a fresh image, shared or not as told now.
    const int height = shared ? 30 : 29;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(40 * height), 0xFF2040C0u);
    const platform::PixelBuffer frame{reinterpret_cast<const std::uint8_t*>(pixels.data()), 40, height, 40 * 4};
    presenter_->Present(top_, frame, {0, 0, 40, height});
    unsetenv("SX_NO_SHM");
    XImage* first = ImageShowing(40, height, 0, 0, 0x2040C0u);
    ASSERT_NE(first, nullptr);
    XDestroyImage(first);
    std::fill(pixels.begin(), pixels.end(), 0xFFFF0000u);
    const RECT parts[] = {{0, 0, 40, 5}, {0, 20, 40, 25}};
    presenter_->PresentAreas(top_, frame, parts);
    XImage* image = ImageShowing(40, height, 0, 20, 0xFF0000u);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 39, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(XGetPixel(image, 20, 12) & 0xFFFFFF, 0x2040C0u) << "between the parts";
    EXPECT_EQ(XGetPixel(image, 20, 27) & 0xFFFFFF, 0x2040C0u) << "below them";
    XDestroyImage(image);
  }
}

// The old title properties, for desktops that read only those: a Latin-1 title as a
// STRING in ISO 8859-1, any other as compound text.
TEST_F(X11PresenterTest, LegacyTitlePropertiesCarryTheTitle) {
  const auto read = [&](const char* property, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    XSync(observer_, False);
    if (XGetWindowProperty(observer_, window_, XInternAtom(observer_, property, False), 0, 64, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data)
      value.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return value;
  };
  Atom type = 0;
  PumpUntil([&] { return !read("WM_NAME", type).empty(); });
  EXPECT_EQ(read("WM_NAME", type), "Pr\xe9senter test");
  EXPECT_EQ(type, XA_STRING);
  EXPECT_EQ(read("WM_ICON_NAME", type), "Pr\xe9senter test");
  EXPECT_EQ(type, XA_STRING);

  presenter_->SetTitle(top_, "\xce\xa9 \xc3\xa9");  // Greek capital omega, e acute
  PumpUntil([&] { return read("WM_NAME", type) != "Pr\xe9senter test"; });
  EXPECT_EQ(type, XInternAtom(observer_, "COMPOUND_TEXT", False));
  read("WM_ICON_NAME", type);
  EXPECT_EQ(type, XInternAtom(observer_, "COMPOUND_TEXT", False));
}

TEST_F(X11PresenterTest, WindowCarriesTitleClassAndMotifHints) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(observer_, window_, XInternAtom(observer_, "_NET_WM_NAME", False), 0, 64, False,
                               XInternAtom(observer_, "UTF8_STRING", False), &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Présenter test");
  XFree(data);

  XClassHint hint;
  ASSERT_TRUE(XGetClassHint(observer_, window_, &hint));
  EXPECT_STREQ(hint.res_class, "sxdemo");
  XFree(hint.res_name);
  XFree(hint.res_class);

  const Atom motif = XInternAtom(observer_, "_MOTIF_WM_HINTS", False);
  ASSERT_EQ(XGetWindowProperty(observer_, window_, motif, 0, 5, False, motif, &type, &format, &count, &after, &data),
            Success);
  ASSERT_EQ(count, 5u);
  const long* hints = reinterpret_cast<const long*>(data);
  EXPECT_EQ(hints[1] & ((1 << 3) | (1 << 4)), 0);  // no minimise, no maximise
  EXPECT_NE(hints[1] & (1 << 5), 0);               // close
  XFree(data);

  // No window manager here, so no frame: the minimum client size is the whole track size.
  XSizeHints* size = XAllocSizeHints();
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(observer_, window_, size, &supplied));
  EXPECT_TRUE(size->flags & PMinSize);
  EXPECT_EQ(size->min_width, 136);
  EXPECT_EQ(size->min_height, 39);
  EXPECT_FALSE(size->flags & PMaxSize);
  XFree(size);
}

// Keys and buttons from the keyboard and the mouse of a display of the test's own.
class X11InputTest : public X11PresenterTest {
 protected:
  X11InputTest() { privateDisplay_ = true; }
};

TEST_F(X11InputTest, KeysMapToVirtualKeysWithText) {
  struct Case {
    KeySym sym;
    unsigned state;
    UINT vk;
    unsigned modifiers;
    std::string text;
    const char* name;  // as assistive technology hears it, press and release alike
  };
  const Case cases[] = {
      {XK_a, 0, 'A', 0, "a", "a"},
      {XK_a, ShiftMask, 'A', MK_SHIFT, "A", "A"},
      {XK_7, 0, '7', 0, "7", "7"},
      {XK_F5, 0, VK_F1 + 4, 0, "", "F5"},
      {XK_KP_Add, 0, VK_ADD, 0, "+", "KP_Add"},
      {XK_KP_Subtract, 0, VK_SUBTRACT, 0, "-", "KP_Subtract"},
      {XK_minus, 0, VK_OEM_MINUS, 0, "-", "minus"},
      {XK_Return, 0, VK_RETURN, 0, "\r", "Return"},
      {XK_Tab, ShiftMask, VK_TAB, MK_SHIFT, "", nullptr},
      {XK_Left, ControlMask, VK_LEFT, MK_CONTROL, "", "Left"},
      {XK_Delete, 0, VK_DELETE, 0, "", "Delete"},
      {XK_KP_Enter, 0, VK_RETURN, 0, "\r", "KP_Enter"},
      {XK_KP_1, 0, VK_END, 0, "", "KP_End"},                // Num Lock off: the keypad's cursor keys
      {XK_KP_1, Mod2Mask, VK_NUMPAD0 + 1, 0, "1", "KP_1"},  // on: its digits
      {XK_KP_Decimal, Mod2Mask, VK_DECIMAL, 0, ".", "KP_Decimal"},
  };
  // The key's own events, without those of the modifiers held or locked for it (Num Lock
  // reaches assistive technology too).
  const auto own = [&] {
    std::vector<KeyEvent> keys;
    for (const KeyEvent& k : sink_.keys)
      if (k.vk != VK_SHIFT && k.vk != VK_CONTROL && k.keyName != "Num_Lock") keys.push_back(k);
    return keys;
  };
  for (const Case& c : cases) {
    sink_.keys.clear();
    SendKey(c.sym, c.state);
    ASSERT_TRUE(PumpUntil([&] { return !own().empty(); })) << c.sym;
    const KeyEvent k = own().front();
    EXPECT_TRUE(k.down);
    EXPECT_EQ(k.vk, c.vk) << c.sym;
    EXPECT_EQ(k.modifiers, c.modifiers) << c.sym;
    if (c.sym != XK_Tab) {
      EXPECT_EQ(k.text, c.text) << c.sym;
    }
    SendKey(c.sym, c.state, false);
    ASSERT_TRUE(PumpUntil([&] { return own().size() >= 2; })) << c.sym;
    EXPECT_FALSE(own()[1].down);
    for (const KeyEvent& e : own()) {
      EXPECT_EQ(e.keycode, XKeysymToKeycode(observer_, c.sym)) << c.sym;
      EXPECT_EQ(e.state & c.state, c.state) << c.sym;
      if (c.name) {
        EXPECT_EQ(e.keyName, c.name) << c.sym;
        EXPECT_EQ(e.keysym, XStringToKeysym(c.name)) << c.sym;
      }
    }
  }
}

TEST_F(X11InputTest, HeldKeyRepeatsAreMarked) {
  SendKey(XK_b, 0);
  SendKey(XK_b, 0);
  const bool both = PumpUntil([&] { return sink_.keys.size() >= 2; });
  SendKey(XK_b, 0, false);
  XSync(observer_, False);
  ASSERT_TRUE(both);
  EXPECT_FALSE(sink_.keys[0].repeat);
  EXPECT_TRUE(sink_.keys[1].repeat);
}

TEST_F(X11InputTest, WheelButtonsAndCloseRequest) {
  FakeButton(Button5, 12, 7);
  FakeButton(Button5, 12, 7, false);
  FakeButton(Button1, 12, 7);
  FakeButton(Button1, 12, 7, false);
  ASSERT_TRUE(PumpUntil([&] { return Presses().size() >= 2; }));
  const std::vector<platform::MouseEvent> presses = Presses();
  EXPECT_EQ(presses[0].action, platform::MouseAction::Wheel);
  EXPECT_EQ(presses[0].wheelDelta, -WHEEL_DELTA);
  EXPECT_EQ(presses[1].action, platform::MouseAction::Down);
  EXPECT_EQ(presses[1].button, platform::MouseButton::Left);
  EXPECT_EQ(presses[1].x, 12);
  EXPECT_EQ(presses[1].y, 7);

  SendCloseRequest();
  EXPECT_TRUE(PumpUntil([&] { return sink_.closes == 1; }));
}

// What another client sends with XSendEvent: the person's input and what only the server
// can say of the window are dropped (a key of keycode 0 too, which Xlib's lookup cannot
// take); a ConfigureNotify only has the place read again, whatever size it claims; a
// close request is taken.
TEST_F(X11PresenterTest, EventsAnotherClientSendsAreTakenOnlyWhereClientsMaySendThem) {
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.root = DefaultRootWindow(observer_);
  key.xkey.same_screen = True;
  for (unsigned code : {0u, 7u, 255u, static_cast<unsigned>(XKeysymToKeycode(observer_, XK_a))}) {
    key.xkey.keycode = code;
    Send(key, NoEventMask);
  }
  XEvent button{};
  button.xbutton.type = ButtonPress;
  button.xbutton.button = Button1;
  button.xbutton.same_screen = True;
  Send(button, NoEventMask);
  XEvent destroyed{};
  destroyed.xdestroywindow.type = DestroyNotify;
  destroyed.xdestroywindow.event = window_;
  destroyed.xdestroywindow.window = window_;
  Send(destroyed, NoEventMask);
  XEvent focus{};
  focus.xfocus.type = FocusOut;
  focus.xfocus.detail = NotifyNonlinear;
  Send(focus, NoEventMask);
  sink_.configured.clear();
  XEvent configure{};
  configure.xconfigure.type = ConfigureNotify;
  configure.xconfigure.event = window_;
  configure.xconfigure.window = window_;
  configure.xconfigure.x = -32768;
  configure.xconfigure.y = 32767;
  configure.xconfigure.width = 65535;
  configure.xconfigure.height = 65535;
  Send(configure, NoEventMask);
  SendCloseRequest();
  ASSERT_TRUE(PumpUntil([&] { return sink_.closes == 1; }));
  EXPECT_TRUE(sink_.keys.empty());
  EXPECT_TRUE(sink_.mice.empty());
  EXPECT_EQ(sink_.lost, 0);
  for (const RECT& r : sink_.configured) EXPECT_EQ(r, client_) << "the size the server gave stands";
  EXPECT_EQ(Geometry(), (RECT{client_.left, client_.top, client_.right, client_.bottom}));
}

TEST_F(X11PresenterTest, AWindowDestroyedByAnotherClientIsReportedOnceAndLeftAlone) {
  XDestroyWindow(observer_, window_);
  XSync(observer_, False);
  ASSERT_TRUE(PumpUntil([&] { return sink_.lost == 1; }));
  EXPECT_EQ(platform::testing::X11WindowOf(*presenter_, top_), 0u);
  // Nothing more goes to the dead window, and nothing more is reported.
  std::vector<std::uint32_t> pixels(80 * 40, 0xFFFFFFFFu);
  presenter_->Present(top_, {reinterpret_cast<const std::uint8_t*>(pixels.data()), 80, 40, 80 * 4}, {0, 0, 80, 40});
  // What was sent before the loss was known may still be refused; only what follows counts.
  platform::testing::X11Sync(*presenter_);
  const unsigned long refused = platform::testing::X11RefusedRequests();
  presenter_->SetTitle(top_, "gone");
  presenter_->MoveSurface(top_, {0, 0, 10, 10});
  presenter_->DestroySurface(top_);
  for (int i = 0; i < 5; ++i) presenter_->DispatchEvents(sink_, 10);
  EXPECT_EQ(sink_.lost, 1);
  // Other tests on a shared display come and go (a settings manager's window read as it
  // goes is refused too), so what counts is that no refusal names the window that is gone.
  if (platform::testing::X11RefusedRequests() != refused) {
    EXPECT_NE(platform::testing::X11LastRefusedResource(), static_cast<unsigned long>(window_))
        << "nothing was asked of the window that is gone";
  }
  // A request the server refuses is counted, not fatal.
  presenter_->CreateSurface(top_, platform::SurfaceInfo{});
  const auto window = static_cast<Window>(platform::testing::X11WindowOf(*presenter_, top_));
  XDestroyWindow(observer_, window);
  XSync(observer_, False);
  presenter_->SetTitle(top_, "refused");  // the presenter does not know yet
  for (int i = 0; i < 5; ++i) presenter_->DispatchEvents(sink_, 10);
  EXPECT_GT(platform::testing::X11RefusedRequests(), refused);
}

TEST_F(X11PresenterTest, FrameExtentsFromAnotherClientAreTakenOnlyWithinRange) {
  const Atom extents = XInternAtom(observer_, "_NET_FRAME_EXTENTS", False);
  struct Case {
    long left, right, top, bottom;
    // Ordered left, top, right, bottom, while the property has left, right, top, bottom: 4, 5, 20,
    // 6 becomes {4, 20, 5, 6}.
    platform::FrameExtents expected;
  };
  // A single side out of range is enough to refuse the set: with a bottom of 4097 the other three,
  // good in themselves, are dropped as well.
  const Case cases[] = {
      {4, 5, 20, 6, {4, 20, 5, 6}},
      {2147483647, 2147483647, 2147483647, 2147483647, {}},
      {4, 5, 20, 4097, {}},
      {0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    // Xlib expects data of format 32 as an array of long, even where long has 64 bits.
    const long values[4] = {c.left, c.right, c.top, c.bottom};
    XChangeProperty(observer_, window_, extents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 4);
    XSync(observer_, False);
    EXPECT_TRUE(PumpUntil([&] { return presenter_->GetFrameExtents(top_) == c.expected; }));
  }
}

// The state is the window manager's to tell (here another client plays it): WM_STATE's
// IconicState or _NET_WM_STATE_HIDDEN minimised, both maximised states maximised.
TEST_F(X11PresenterTest, TheStateIsReadFromWhatTheWindowManagerSets) {
  const Atom wmState = XInternAtom(observer_, "WM_STATE", False);
  const Atom netState = XInternAtom(observer_, "_NET_WM_STATE", False);
  const Atom hidden = XInternAtom(observer_, "_NET_WM_STATE_HIDDEN", False);
  const Atom vertical = XInternAtom(observer_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(observer_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom modal = XInternAtom(observer_, "_NET_WM_STATE_MODAL", False);
  using platform::SurfaceState;
  struct Case {
    long wmStateValue;  // 0: no WM_STATE
    std::vector<Atom> net;
    SurfaceState expected;
  };
  const Case cases[] = {
      {0, {}, SurfaceState::Normal},
      {NormalState, {modal}, SurfaceState::Normal},
      {IconicState, {}, SurfaceState::Minimized},
      {NormalState, {hidden}, SurfaceState::Minimized},
      {NormalState, {vertical}, SurfaceState::Normal},
      {NormalState, {modal, horizontal, vertical}, SurfaceState::Maximized},
      {IconicState, {vertical, horizontal}, SurfaceState::Minimized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wmStateValue);
    SCOPED_TRACE(c.net.size());
    XDeleteProperty(observer_, window_, wmState);
    XDeleteProperty(observer_, window_, netState);
    if (c.wmStateValue != 0) {
      const long values[2] = {c.wmStateValue, 0};
      XChangeProperty(observer_, window_, wmState, wmState, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(values), 2);
    }
    if (!c.net.empty()) {
      const std::vector<long> atoms(c.net.begin(), c.net.end());
      XChangeProperty(observer_, window_, netState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    }
    XSync(observer_, False);
    EXPECT_TRUE(PumpUntil([&] { return presenter_->GetSurfaceState(top_) == c.expected; }));
  }
}

// A tip mapped under the resting pointer: the server sends a Leave on the surface below
// and an Enter on the tip, not always in one read.  The presenter reports the Enter, and
// a Leave only when the pointer has gone where no surface of ours is.  (Far from the
// other tests' windows: the pointer is the display's, and they share it.)
TEST_F(X11PresenterTest, APopupMappedUnderThePointerIsEnteredWithoutALeave) {
  using platform::MouseAction;
  presenter_->MoveSurface(top_, {1000, 800, 1080, 840});
  XWarpPointer(observer_, None, DefaultRootWindow(observer_), 0, 0, 0, 0, 1020, 820);
  XFlush(observer_);
  auto count = [&](MouseAction action, HWND top) {
    int n = 0;
    for (std::size_t i = 0; i < sink_.mice.size(); ++i)
      n += sink_.mice[i].action == action && sink_.mouseTops[i] == top;
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return count(MouseAction::Enter, top_) > 0; })) << "the pointer never came in";
  sink_.mice.clear();
  sink_.mouseTops.clear();

  const HWND tip = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x100000002ull));
  platform::SurfaceInfo info;
  info.decorated = false;
  info.client = {1010, 810, 1050, 830};
  presenter_->CreateSurface(tip, info);
  presenter_->ShowSurface(tip, true, false);
  ASSERT_TRUE(PumpUntil([&] { return count(MouseAction::Enter, tip) > 0; }));
  EXPECT_EQ(count(MouseAction::Leave, top_), 0) << "the tip was taken for the pointer leaving";
  const auto enter = std::find_if(sink_.mice.begin(), sink_.mice.end(),
                                  [](const MouseEvent& e) { return e.action == MouseAction::Enter; });
  EXPECT_EQ(enter->x, 10);
  EXPECT_EQ(enter->y, 10);

  XWarpPointer(observer_, None, DefaultRootWindow(observer_), 0, 0, 0, 0, 1200, 950);
  XFlush(observer_);
  EXPECT_TRUE(PumpUntil([&] { return count(MouseAction::Leave, tip) > 0; })) << "leaving for the desktop";
  presenter_->DestroySurface(tip);
}

// A settings list with one integer, least significant byte first, as a daemon writes it.
std::vector<unsigned char> DoubleClickList(std::uint32_t ms) {
  const std::string name = "Net/DoubleClickTime";  // 19 bytes, padded to 20
  std::vector<unsigned char> b;
  b.reserve(48);
  for (const unsigned char c : {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}) b.push_back(c);
  b.push_back(static_cast<unsigned char>(name.size()));
  b.push_back(0);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  for (int i = 0; i < 4; ++i) b.push_back(0);  // last change
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(ms >> (8 * i)));
  return b;
}

// Another client becomes the settings manager, changes its list, then goes away: the
// presenter follows each step and tells of it.
TEST_F(X11PresenterTest, TheSettingsManagerIsFollowedAsItComesChangesAndGoes) {
  const Window root = DefaultRootWindow(observer_);
  const Atom selection =
      XInternAtom(observer_, ("_XSETTINGS_S" + std::to_string(DefaultScreen(observer_))).c_str(), False);
  const Atom property = XInternAtom(observer_, "_XSETTINGS_SETTINGS", False);
  const Window manager = XCreateSimpleWindow(observer_, root, 0, 0, 1, 1, 0, 0, 0);
  auto publish = [&](std::uint32_t ms) {
    const std::vector<unsigned char> list = DoubleClickList(ms);
    XChangeProperty(observer_, manager, property, property, 8, PropModeReplace, list.data(),
                    static_cast<int>(list.size()));
    XFlush(observer_);
  };
  publish(333);
  XSetSelectionOwner(observer_, selection, manager, CurrentTime);
  XEvent announce{};
  announce.xclient.type = ClientMessage;
  announce.xclient.window = root;
  announce.xclient.message_type = XInternAtom(observer_, "MANAGER", False);
  announce.xclient.format = 32;
  announce.xclient.data.l[0] = CurrentTime;
  announce.xclient.data.l[1] = static_cast<long>(selection);
  announce.xclient.data.l[2] = static_cast<long>(manager);
  XSendEvent(observer_, root, False, StructureNotifyMask, &announce);
  XFlush(observer_);
  const UINT before = presenter_->Settings().doubleClickMs;
  EXPECT_TRUE(PumpUntil([&] { return presenter_->Settings().doubleClickMs == 333; })) << "the new manager's list";
  const int changes = sink_.settingsChanges;
  EXPECT_GE(changes, 1);
  publish(444);
  EXPECT_TRUE(PumpUntil([&] { return presenter_->Settings().doubleClickMs == 444; })) << "its changed list";
  EXPECT_GT(sink_.settingsChanges, changes);
  XDestroyWindow(observer_, manager);
  XFlush(observer_);
  EXPECT_TRUE(PumpUntil([&] { return presenter_->Settings().doubleClickMs == before; })) << "no manager any more";
}

TEST_F(X11PresenterTest, MoveReportsTheNewClientRectAndScreenIsKnown) {
  presenter_->MoveSurface(top_, {200, 150, 300, 220});
  XSync(observer_, False);
  XWindowAttributes attrs;
  ASSERT_TRUE(PumpUntil([&] { return XGetWindowAttributes(observer_, window_, &attrs) && attrs.width == 100; }));
  EXPECT_EQ(attrs.height, 70);
  const RECT screen = presenter_->VirtualScreenRect();
  EXPECT_GT(screen.right, 300);
  const RECT primary = presenter_->PrimaryMonitorRect();
  EXPECT_GT(primary.right - primary.left, 0);
  EXPECT_LE(primary.right, screen.right);
  EXPECT_EQ(presenter_->GetFrameExtents(top_).left, 0);  // no desktop window manager here
}

// The same surface on a desktop of scale 2 (SX_SCALE, read when the display opens): X
// sees device pixels, the window manager above logical ones.
class X11ScaledPresenterTest : public X11PresenterTest {
 protected:
  // Away from where the other tests' windows lie on the shared display.
  void SetUp() override {
    setenv("SX_SCALE", "2", 1);
    client_ = {400, 300, 480, 340};
    X11PresenterTest::SetUp();
  }
  void TearDown() override {
    X11PresenterTest::TearDown();
    unsetenv("SX_SCALE");
  }
  void Click(int x, int y) {
    FakeButton(Button1, x, y);
    FakeButton(Button1, x, y, false);
  }
};

TEST_F(X11ScaledPresenterTest, SurfacesAreDevicePixelsAndTheScreenIsLogical) {
  EXPECT_EQ(presenter_->Scale(), 2.0);
  EXPECT_EQ(Geometry(), (RECT{800, 600, 960, 680}));
  EXPECT_EQ(presenter_->ToDeviceScreen(top_, {400, 300, 480, 340}), (RECT{800, 600, 960, 680}));
  // One logical pixel covers two device pixels each way: 410 to 411 becomes 820 to 822.
  EXPECT_EQ(presenter_->ToDeviceScreen(top_, {410, 310, 411, 311}), (RECT{820, 620, 822, 622}));
  const RECT screen = presenter_->VirtualScreenRect();
  EXPECT_EQ(screen.right, DisplayWidth(observer_, DefaultScreen(observer_)) / 2);
  EXPECT_EQ(screen.bottom, DisplayHeight(observer_, DefaultScreen(observer_)) / 2);

  presenter_->MoveSurface(top_, {350, 260, 400, 285});
  ASSERT_TRUE(PumpUntil([&] { return Geometry() == RECT{700, 520, 800, 570}; }));
  // The desktop puts it elsewhere, on odd device pixels: reported as the logical pixels
  // that cover it.
  XMoveResizeWindow(observer_, window_, 701, 521, 101, 51);
  XFlush(observer_);
  ASSERT_TRUE(PumpUntil([&] { return !sink_.configured.empty() && sink_.configured.back().top == 260; }));
  // The near edges round down and the far ones up: 701 / 2 gives 350 and 521 / 2 gives 260, while
  // (701 + 101) / 2 = 401 and (521 + 51) / 2 = 286.
  EXPECT_EQ(sink_.configured.back(), (RECT{350, 260, 401, 286}));
  // Counted from where the window really is: logical 350 is device 701 here, not 2 * 350 = 700.
  EXPECT_EQ(presenter_->ToDeviceScreen(top_, {350, 260, 351, 261}), (RECT{701, 521, 703, 523}));
}

class X11ScaledInputTest : public X11ScaledPresenterTest {
 protected:
  X11ScaledInputTest() { privateDisplay_ = true; }
};

TEST_F(X11ScaledInputTest, PointerPositionsMapBackToTheLogicalPixelUnderThem) {
  const POINT cases[][2] = {{{0, 0}, {0, 0}}, {{1, 1}, {0, 0}}, {{2, 3}, {1, 1}}, {{159, 79}, {79, 39}}};
  for (const auto& c : cases) Click(c[0].x, c[0].y);
  ASSERT_TRUE(PumpUntil([&] { return Presses().size() >= 4; }));
  const std::vector<platform::MouseEvent> presses = Presses();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(presses[i].x, cases[i][1].x) << "device " << cases[i][0].x;
    EXPECT_EQ(presses[i].y, cases[i][1].y) << "device " << cases[i][0].y;
  }
}

TEST_F(X11ScaledPresenterTest, FramesArePutPixelForPixel) {
  // Where no other test's window lies, since this one reads the window back.
  presenter_->MoveSurface(top_, {200, 400, 280, 440});
  ASSERT_TRUE(PumpUntil([&] { return Geometry() == RECT{400, 800, 560, 880}; }));
  std::vector<std::uint32_t> pixels(160 * 80, 0xFF2040C0u);
  // One red device pixel at (21, 41). Had the frame been scaled up from logical pixels, its
  // neighbour at (20, 41) would be red too, as both lie in the same logical pixel.
  pixels[static_cast<std::size_t>(41 * 160 + 21)] = 0xFFFF0000u;
  const platform::PixelBuffer frame{reinterpret_cast<const std::uint8_t*>(pixels.data()), 160, 80, 160 * 4};
  presenter_->Present(top_, frame, {0, 0, 160, 80});
  XImage* image = ImageShowing(160, 80, 21, 41, 0xFF0000u);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 21, 41) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(XGetPixel(image, 20, 41) & 0xFFFFFF, 0x2040C0u);
  EXPECT_EQ(XGetPixel(image, 159, 79) & 0xFFFFFF, 0x2040C0u);
  XDestroyImage(image);
}

}  // namespace

namespace {

// Runs in the child process of the death test. Killing the client that owns the window cuts the
// presenter's connection, and DispatchEvents is expected to end the process. If it does not, the
// exit code 3 differs from the expected 1 and the test fails.
void KillConnectionThenWait(Display* observer, Window window, platform::Presenter& presenter,
                            platform::EventSink& sink) {
  XKillClient(observer, window);
  XSync(observer, False);
  for (int i = 0; i < 200; ++i) presenter.DispatchEvents(sink, 10);
  std::exit(3);
}

TEST_F(X11PresenterTest, LosingTheServerEndsTheProgramWithOneLine) {
  // In this style the child starts the test program afresh and runs this test from its beginning,
  // so it has connections of its own and does not share the parent's sockets.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(KillConnectionThenWait(observer_, window_, *presenter_, sink_), ::testing::ExitedWithCode(1),
              "^sxdemo: lost the connection to the X server\n$");
}

TEST(X11PresenterWithoutDisplay, OpeningFailsWithAReason) {
  const char* saved = std::getenv("DISPLAY");
  // Copied before setenv, which may invalidate the pointer from getenv.
  const std::string display = saved ? saved : "";
  setenv("DISPLAY", ":9999", 1);
  try {
    auto presenter = platform::MakeX11Presenter();
    ADD_FAILURE() << "a display that does not exist was opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(":9999"), std::string::npos) << e.what();
  }
  // Puts back either state, set or unset, since the fixture decides by it whether to run.
  if (saved) setenv("DISPLAY", display.c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace

TEST(X11PixelFormatTest, RowsFollowTheVisualsMasksBitsAndByteOrder) {
  using platform::testing::X11Visual;
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* name;
    X11Visual visual;
    std::vector<std::uint32_t> rgb;
    Bytes expected;  // padded to 32 bits
  };
  const Case cases[] = {
      {"24 in 32, LSB first",
       {0xFF0000, 0xFF00, 0xFF, 24, 32, false},
       {0x123456, 0xFFFFFF},
       {0x56, 0x34, 0x12, 0, 0xFF, 0xFF, 0xFF, 0}},
      {"24 in 32, MSB first", {0xFF0000, 0xFF00, 0xFF, 24, 32, true}, {0x123456}, {0, 0x12, 0x34, 0x56}},
      {"24 packed",
       {0xFF0000, 0xFF00, 0xFF, 24, 24, false},
       {0x123456, 0xABCDEF},
       {0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0, 0}},
      {"16 (5-6-5)",
       {0xF800, 0x7E0, 0x1F, 16, 16, false},
       {0xFF0000, 0x00FF00, 0x0000FF},
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}},
      {"16, MSB first", {0xF800, 0x7E0, 0x1F, 16, 16, true}, {0xFFFFFF, 0x0000FF}, {0xFF, 0xFF, 0x00, 0x1F}},
      {"15 (5-5-5)", {0x7C00, 0x3E0, 0x1F, 15, 16, false}, {0x00FF00, 0xFFFFFF}, {0xE0, 0x03, 0xFF, 0x7F}},
      {"15, colour between steps", {0x7C00, 0x3E0, 0x1F, 15, 16, false}, {0x080808}, {0x21, 0x04, 0, 0}},
      {"30 (blue high)",
       {0x3FF, 0xFFC00, 0x3FF00000, 30, 32, false},
       {0xFF0000, 0x0000FF, 0xFFFFFF},
       {0xFF, 0x03, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0xFF, 0xFF, 0xFF, 0x3F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::testing::X11ImageRow(c.visual, c.rgb), c.expected);
  }
}

TEST(X11PixelFormatTest, VisualsThatCannotShowTrueColourAreRefused) {
  using platform::testing::X11Visual;
  const X11Visual refused[] = {
      {0, 0, 0, 8, 8, false},                     // pseudo-colour
      {0xE0, 0x1C, 0x03, 8, 8, false},            // 8-bit true colour: too few bits
      {0xF0F000, 0xFF00, 0xFF, 24, 32, false},    // a mask with a gap
      {0xFF0000, 0xFF00, 0xFF, 24, 16, false},    // masks wider than the pixel
      {0xFF0000, 0xFFFF00, 0xFF, 24, 32, false},  // overlapping masks
  };
  for (const X11Visual& v : refused) {
    SCOPED_TRACE(v.depth);
    EXPECT_THROW(platform::testing::X11ImageRow(v, {0xFFFFFF}), std::runtime_error);
  }
}
