// Keys: the input method (opened at the first key press) and key events, their text and
// their virtual keys.
#include "presenters/x11/X11Presenter.h"

#include "platform/WinUser.h"
#include "platform/TextConv.h"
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
  // Where the input method lets us, we draw what it composes at the caret ourselves
  // (preedit callbacks); else it shows it itself, near the caret we tell it.
  XIMStyles* styles = nullptr;
  bool callbacks = false;
  if (!XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) && styles) {
    for (unsigned i = 0; i < styles->count_styles; ++i)
      callbacks = callbacks || styles->supported_styles[i] == (XIMPreeditCallbacks | XIMStatusNothing);
    XFree(styles);
  }
  if (callbacks) {
    s.composition = std::make_unique<Composition>();
    s.composition->presenter = this;
    s.composition->top = s.top;
    auto* client = reinterpret_cast<XPointer>(s.composition.get());
    XICCallback start{client, &OnPreeditStart};
    XIMCallback done{client, &OnPreeditDone};
    XIMCallback draw{client, &OnPreeditDraw};
    XIMCallback caret{client, &OnPreeditCaret};
    XVaNestedList attributes =
        XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done, XNPreeditDrawCallback,
                            &draw, XNPreeditCaretCallback, &caret, nullptr);
    s.ic = XCreateIC(im_, XNInputStyle, XIMPreeditCallbacks | XIMStatusNothing, XNClientWindow, s.window, XNFocusWindow,
                     s.window, XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
    if (!s.ic) s.composition.reset();
  }
  if (!s.ic)
    s.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, s.window, XNFocusWindow,
                     s.window, nullptr);
  if (!s.ic) return false;
  TellSpot(s);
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
    // Text the input method commits comes as a press of no key (keycode 0), with no
    // release: it is never held, so never a repeat.
    k.repeat = e.keycode != 0 && !keysDown_.insert(e.keycode).second;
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

void X11Presenter::SetTextCaret(HWND top, const RECT& caret) {
  Surface* s = Find(top);
  if (!s) return;
  const RECT device = scale_.ToDevice(caret);
  s->caret = XPoint{static_cast<short>(device.left), static_cast<short>(device.bottom)};
  s->caretKnown = true;
  TellSpot(*s);
}

// Setting an input context's values waits for the input method's answer: only a caret
// that moved is told.
void X11Presenter::TellSpot(Surface& s) {
  if (!s.ic || !s.caretKnown) return;
  if (s.spot && s.spot->x == s.caret.x && s.spot->y == s.caret.y) return;
  s.spot = s.caret;
  XPoint spot = s.caret;
  XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(s.ic, XNPreeditAttributes, attributes, nullptr);
  XFree(attributes);
}

void X11Presenter::ReportComposition(const Composition& c) {
  if (sink_ && c.top) sink_->OnPreedit(c.top, WideToUtf8(c.text), c.caret);
}

int X11Presenter::OnPreeditStart(XIC, XPointer, XPointer) { return -1; }  // no limit on its length

void X11Presenter::OnPreeditDone(XIM, XPointer client, XPointer) {
  auto* c = reinterpret_cast<Composition*>(client);
  c->text.clear();
  c->caret = 0;
  c->presenter->ReportComposition(*c);
}

// The input method replaces a stretch of what it composes (characters chg_first on, for
// chg_length) with new text, or with none.
void X11Presenter::OnPreeditDraw(XIM, XPointer client, XPointer call) {
  auto* c = reinterpret_cast<Composition*>(client);
  const auto* d = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(call);
  std::wstring& t = c->text;
  const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(std::max(d->chg_first, 0)), t.size());
  const std::size_t length =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(d->chg_length, 0)), t.size() - first);
  std::wstring insert;
  if (d->text && d->text->length > 0) {
    if (d->text->encoding_is_wchar && d->text->string.wide_char)
      insert.assign(d->text->string.wide_char, d->text->length);
    else if (!d->text->encoding_is_wchar && d->text->string.multi_byte)
      insert = Utf8ToWide(d->text->string.multi_byte);  // the locale's encoding, UTF-8
  }
  t.replace(first, length, insert);
  c->caret = std::clamp(d->caret, 0, static_cast<int>(t.size()));
  c->presenter->ReportComposition(*c);
}

void X11Presenter::OnPreeditCaret(XIM, XPointer client, XPointer call) {
  auto* c = reinterpret_cast<Composition*>(client);
  auto* d = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(call);
  switch (d->direction) {
    case XIMAbsolutePosition: c->caret = d->position; break;
    case XIMForwardChar: ++c->caret; break;
    case XIMBackwardChar: --c->caret; break;
    case XIMLineStart: c->caret = 0; break;
    case XIMLineEnd: c->caret = static_cast<int>(c->text.size()); break;
    default: break;
  }
  c->caret = std::clamp(c->caret, 0, static_cast<int>(c->text.size()));
  d->position = c->caret;
  c->presenter->ReportComposition(*c);
}

}  // namespace platform
