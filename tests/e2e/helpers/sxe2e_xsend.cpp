// What any other client on the display may send a window with XSendEvent.
//   sxe2e_xsend WINDOW key0               key presses and releases of keycode 0 (and of the
//                                         other keycodes no keyboard has: 1..7, 255)
//   sxe2e_xsend WINDOW storm COUNT SEED   COUNT random events of every core type, with
//                                         extreme fields, at most one a millisecond
// Exits 0 once the server has taken every event, 1 when it cannot reach the display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int errors = 0;

// The events are lies and their requests may name windows that do not exist: what the
// server refuses is counted, not fatal.
int CountError(Display*, XErrorEvent*) {
  ++errors;
  return 0;
}

void Send(Display* display, Window window, XEvent& event) {
  event.xany.send_event = True;
  event.xany.display = display;
  // An empty mask sends the event to the window's creator, the program, whatever it
  // selected.
  XSendEvent(display, window, False, 0, &event);
}

void KeyZero(Display* display, Window window) {
  const unsigned codes[] = {0, 1, 7, 255, 0};
  const unsigned states[] = {0, ShiftMask, ControlMask | Mod1Mask, 0xFFFF, LockMask};
  for (int i = 0; i < 5; ++i) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent event{};
      XKeyEvent& key = event.xkey;
      key.type = type;
      key.window = window;
      key.root = DefaultRootWindow(display);
      key.subwindow = None;
      key.time = CurrentTime;
      key.x = key.y = key.x_root = key.y_root = 10;
      key.state = states[i];
      key.keycode = codes[i];
      key.same_screen = True;
      Send(display, window, event);
    }
  }
}

class Storm {
 public:
  Storm(Display* display, Window window, unsigned seed) : display_(display), window_(window), random_(seed) {
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_TAKE_FOCUS",
                           "_NET_WM_PING",
                           "_NET_WM_STATE",
                           "_NET_WM_SYNC_REQUEST",
                           "_XEMBED",
                           "CLIPBOARD",
                           "PRIMARY",
                           "TARGETS",
                           "UTF8_STRING",
                           "_XSETTINGS_SETTINGS",
                           "RESOURCE_MANAGER",
                           "_NET_FRAME_EXTENTS",
                           "_NET_WM_NAME",
                           "MULTIPLE",
                           "INCR"};
    for (const char* name : names) atoms_.push_back(XInternAtom(display, name, False));
    atoms_.push_back(XA_WM_NAME);
    atoms_.push_back(XA_STRING);
    atoms_.push_back(0);
    atoms_.push_back(0x1FFFFFFF);  // no atom
    root_ = DefaultRootWindow(display);
  }

  void Next() {
    XEvent event{};
    const int type = Pick(KeyPress, MappingNotify);
    event.type = type;
    event.xany.window = window_;
    switch (type) {
      case KeyPress:
      case KeyRelease:
        event.xkey.root = root_;
        event.xkey.keycode = static_cast<unsigned>(Pick(0, 3) == 0 ? 0 : Pick(0, 255));
        event.xkey.state = static_cast<unsigned>(Field16());
        event.xkey.x = Coordinate();
        event.xkey.y = Coordinate();
        event.xkey.same_screen = Pick(0, 1);
        break;
      case ButtonPress:
      case ButtonRelease:
        event.xbutton.root = root_;
        event.xbutton.button = static_cast<unsigned>(Pick(0, 255));
        event.xbutton.state = static_cast<unsigned>(Field16());
        event.xbutton.x = Coordinate();
        event.xbutton.y = Coordinate();
        event.xbutton.same_screen = True;
        break;
      case MotionNotify:
        event.xmotion.root = root_;
        event.xmotion.x = Coordinate();
        event.xmotion.y = Coordinate();
        event.xmotion.state = static_cast<unsigned>(Field16());
        event.xmotion.same_screen = True;
        break;
      case EnterNotify:
      case LeaveNotify:
        event.xcrossing.root = root_;
        event.xcrossing.x = Coordinate();
        event.xcrossing.y = Coordinate();
        event.xcrossing.mode = Pick(0, 3);
        event.xcrossing.detail = Pick(0, 4);
        event.xcrossing.focus = Pick(0, 1);
        event.xcrossing.same_screen = True;
        break;
      case FocusIn:
      case FocusOut:
        event.xfocus.mode = Pick(0, 3);
        event.xfocus.detail = Pick(0, 7);
        break;
      case Expose:
      case GraphicsExpose:
        event.xexpose.x = Coordinate();
        event.xexpose.y = Coordinate();
        event.xexpose.width = Size();
        event.xexpose.height = Size();
        event.xexpose.count = Pick(0, 3) == 0 ? 65535 : 0;
        break;
      case VisibilityNotify: event.xvisibility.state = Pick(0, 2); break;
      case CreateNotify:
      case DestroyNotify:
      case UnmapNotify:
      case MapNotify:
      case MapRequest:
      case ReparentNotify:
      case GravityNotify:
      case CirculateNotify:
      case CirculateRequest:
        event.xcreatewindow.parent = Pick(0, 1) ? root_ : window_;
        event.xcreatewindow.window = window_;
        break;
      case ConfigureNotify:
      case ConfigureRequest:
        event.xconfigure.event = window_;
        event.xconfigure.window = window_;
        event.xconfigure.x = Coordinate();
        event.xconfigure.y = Coordinate();
        event.xconfigure.width = Size();
        event.xconfigure.height = Size();
        event.xconfigure.border_width = Size();
        event.xconfigure.above = Pick(0, 1) ? None : 0x7FFFFFF;
        event.xconfigure.override_redirect = Pick(0, 1);
        break;
      case ResizeRequest:
        event.xresizerequest.width = Size();
        event.xresizerequest.height = Size();
        break;
      case PropertyNotify:
        event.xproperty.atom = AnAtom();
        event.xproperty.state = Pick(0, 1);
        event.xproperty.time = static_cast<Time>(Pick(0, 1) ? CurrentTime : 0xFFFFFFFF);
        break;
      case SelectionClear:
        event.xselectionclear.selection = AnAtom();
        event.xselectionclear.time = CurrentTime;
        break;
      case SelectionRequest:
        event.xselectionrequest.owner = window_;
        event.xselectionrequest.requestor = Pick(0, 2) == 0 ? root_ : (Pick(0, 1) ? window_ : 0x3FFFFFF);
        event.xselectionrequest.selection = AnAtom();
        event.xselectionrequest.target = AnAtom();
        event.xselectionrequest.property = AnAtom();
        event.xselectionrequest.time = CurrentTime;
        break;
      case SelectionNotify:
        event.xselection.requestor = window_;
        event.xselection.selection = AnAtom();
        event.xselection.target = AnAtom();
        event.xselection.property = AnAtom();
        event.xselection.time = CurrentTime;
        break;
      case ColormapNotify:
        event.xcolormap.colormap = static_cast<Colormap>(Pick(0, 1) ? None : 0x3FFFFFF);
        event.xcolormap.state = Pick(0, 1);
        break;
      case ClientMessage: {
        XClientMessageEvent& m = event.xclient;
        m.message_type = AnAtom();
        const int formats[] = {8, 16, 32};
        m.format = formats[Pick(0, 2)];
        for (long& l : m.data.l) l = static_cast<long>(Pick(0, 1) ? AnAtom() : static_cast<unsigned>(random_()));
        // Closing is what a window manager asks for on a person's behalf; everything
        // else the protocols carry (focus, pings) may come.
        if (m.message_type == atoms_[0] && m.format == 32 && static_cast<Atom>(m.data.l[0]) == DeleteWindow())
          m.data.l[0] = static_cast<long>(atoms_[1]);
        break;
      }
      case MappingNotify:
        event.xmapping.request = Pick(0, 2);
        event.xmapping.first_keycode = Pick(0, 255);
        event.xmapping.count = Pick(0, 255);
        break;
      default: break;  // KeymapNotify and NoExpose carry nothing more that matters here
    }
    Send(display_, window_, event);
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // A position anywhere a 16-bit field carries it, often at its ends.
  int Coordinate() {
    const int ends[] = {0, -1, 1, -32768, 32767};
    return Pick(0, 1) ? ends[Pick(0, 4)] : Pick(-32768, 32767);
  }
  int Size() {
    const int ends[] = {0, 1, 32767, 32768, 65535};
    return Pick(0, 1) ? ends[Pick(0, 4)] : Pick(0, 65535);
  }
  int Field16() { return Pick(0, 1) ? 0xFFFF : Pick(0, 0xFFFF); }
  ::Atom AnAtom() { return atoms_[static_cast<std::size_t>(Pick(0, static_cast<int>(atoms_.size()) - 1))]; }
  ::Atom DeleteWindow() {
    if (!deleteWindow_) deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    return deleteWindow_;
  }

  Display* display_;
  Window window_;
  Window root_ = None;
  std::mt19937 random_;
  std::vector<::Atom> atoms_;
  ::Atom deleteWindow_ = None;
};

int Usage() {
  std::fputs("usage: sxe2e_xsend WINDOW key0 | sxe2e_xsend WINDOW storm COUNT SEED\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const std::string mode = argv[2];
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "sxe2e_xsend: cannot open display %s\n", XDisplayName(nullptr));
    return 1;
  }
  XSetErrorHandler(CountError);
  if (mode == "key0") {
    KeyZero(display, window);
  } else if (mode == "storm" && argc == 5) {
    const long count = std::strtol(argv[3], nullptr, 10);
    Storm storm(display, window, static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));
    for (long i = 0; i < count; ++i) {
      storm.Next();
      if (i % 100 == 99) XSync(display, False);
      usleep(1000);
    }
  } else {
    XCloseDisplay(display);
    return Usage();
  }
  XSync(display, False);
  std::printf("sent; %d refused by the server\n", errors);
  XCloseDisplay(display);
  return 0;
}
