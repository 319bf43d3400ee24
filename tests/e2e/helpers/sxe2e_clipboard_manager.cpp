// A clipboard manager, as desktops run one: it owns CLIPBOARD_MANAGER and, asked to
// SAVE_TARGETS by a program that is about to exit, reads the clipboard's UTF8_STRING
// from it, says it is done, and then holds that text as the clipboard's owner itself.
// Prints "ready" once it manages, and "saved <n> bytes" for each text it took.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

namespace {

Atom A(Display* d, const char* name) { return XInternAtom(d, name, False); }

void Notify(Display* d, const XSelectionRequestEvent& r, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.property = property;
  reply.xselection.time = r.time;
  XSendEvent(d, r.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

// The clipboard's text as UTF8_STRING, read from its owner (small texts only: this is a
// test's manager).
std::string ReadClipboard(Display* d, Window w) {
  const Atom property = A(d, "SXE2E_SAVED");
  XConvertSelection(d, A(d, "CLIPBOARD"), A(d, "UTF8_STRING"), property, w, CurrentTime);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != SelectionNotify) continue;
    if (e.xselection.property == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after, &data);
    std::string text = data ? std::string(reinterpret_cast<const char*>(data), count) : std::string();
    if (data) XFree(data);
    return text;
  }
}

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, A(d, "CLIPBOARD_MANAGER"), w, CurrentTime);
  if (XGetSelectionOwner(d, A(d, "CLIPBOARD_MANAGER")) != w) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  std::string held;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != SelectionRequest) continue;
    const XSelectionRequestEvent r = e.xselectionrequest;
    if (r.selection == A(d, "CLIPBOARD_MANAGER") && r.target == A(d, "SAVE_TARGETS")) {
      held = ReadClipboard(d, w);
      std::printf("saved %zu bytes\n", held.size());
      std::fflush(stdout);
      Notify(d, r, r.property);
      XSetSelectionOwner(d, A(d, "CLIPBOARD"), w, CurrentTime);
    } else if (r.selection == A(d, "CLIPBOARD") && r.target == A(d, "UTF8_STRING")) {
      XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(held.data()), static_cast<int>(held.size()));
      Notify(d, r, r.property);
    } else {
      Notify(d, r, None);
    }
  }
}
