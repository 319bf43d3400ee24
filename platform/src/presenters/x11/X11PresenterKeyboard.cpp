// Keys: the input method (opened at the first key press) and key events, their text and
// their virtual keys.
#include "presenters/x11/X11Presenter.h"

#include "platform/WinUser.h"
#include "presenters/KeysymMap.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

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

void X11Presenter::HandleKey(XKeyEvent& e, Surface& s, EventSink& sink) {
  // Xlib's lookups index their tables by keycode without checking it, and a keycode no
  // keyboard of the display has reads past them.  Keycode 0 is the input method's own:
  // it puts back a press of keycode 0 to hand over composed or committed text, which its
  // lookup returns.  The server sends none outside the keyboard's range and a client's
  // XSendEvent is dropped before this, so this is the last guard.
  int minKeycode = 0, maxKeycode = 0;
  XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
  const int code = static_cast<int>(e.keycode);
  if (code == 0 ? !(s.ic && e.type == KeyPress) : (code < minKeycode || code > maxKeycode)) return;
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
    k.text = TypedText(std::move(text));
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
  k.vk = VirtualKeyOfKey(static_cast<std::uint32_t>(base), static_cast<std::uint32_t>(sym));
  k.keysym = static_cast<unsigned>(sym != NoSymbol ? sym : base);
  if (const char* name = k.keysym ? XKeysymToString(k.keysym) : nullptr) k.keyName = name;
  k.keycode = e.keycode;
  k.state = e.state;
  // A key the program has no use for still goes to assistive technology.
  if (k.vk == 0 && k.text.empty() && k.keysym == 0) return;
  sink.OnKey(s.top, k);
}

}  // namespace platform
