#include "a11y/AtSpiBridge.h"

#include <dlfcn.h>
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "base/ProgramName.h"

namespace platform::a11y {

namespace {

// The few D-Bus calls made on the bridge's own connection, looked up in what the bridge
// brought with it rather than linked, so that the module itself does not load D-Bus.
struct DBusConnection;
struct DBusMessage;
struct DBusPendingCall;
using DBusBool = std::uint32_t;
using NotifyFn = void (*)(DBusPendingCall*, void*);
using FreeFn = void (*)(void*);

struct DBusCalls {
  DBusConnection* (*a11yBus)() = nullptr;
  DBusMessage* (*newCall)(const char*, const char*, const char*, const char*) = nullptr;
  DBusBool (*sendWithReply)(DBusConnection*, DBusMessage*, DBusPendingCall**, int) = nullptr;
  DBusBool (*setNotify)(DBusPendingCall*, NotifyFn, void*, FreeFn) = nullptr;
  void (*unrefCall)(DBusPendingCall*) = nullptr;
  void (*unrefMessage)(DBusMessage*) = nullptr;

  bool Complete() const { return a11yBus && newCall && sendWithReply && setNotify && unrefCall && unrefMessage; }
};

void* library = nullptr;

template <class Fn>
void Look(Fn& slot, const char* name) {
  slot = reinterpret_cast<Fn>(dlsym(library, name));
}

const DBusCalls& Calls() {
  static const DBusCalls calls = [] {
    DBusCalls c;
    if (!library) return c;
    Look(c.a11yBus, "atspi_get_a11y_bus");
    Look(c.newCall, "dbus_message_new_method_call");
    Look(c.sendWithReply, "dbus_connection_send_with_reply");
    Look(c.setNotify, "dbus_pending_call_set_notify");
    Look(c.unrefCall, "dbus_pending_call_unref");
    Look(c.unrefMessage, "dbus_message_unref");
    return c;
  }();
  return calls;
}

}  // namespace

bool AtSpiBridge::Start() {
  library = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
  using Init = int (*)(int*, char***);
  auto init = library ? reinterpret_cast<Init>(dlsym(library, "atk_bridge_adaptor_init")) : nullptr;
  if (!init) {
    std::fprintf(stderr, "%s: assistive technology cannot be served: %s\n", ProgramName().c_str(), dlerror());
    return false;
  }
  init(nullptr, nullptr);
  return true;
}

// The bridge registers with the registry from an idle callback once it started, and when
// the registry has answered that, asks it for the listeners' events, on the same
// connection.  Replies come in the order of the calls, so a question asked after the
// registration went out is answered after the registration, and a second one asked then
// is answered after the events.  Without the calls or the bus the work runs at once:
// there is nothing to wait for.
struct ReadyWait {
  std::function<void()> ready;
  int questions = 2;

  void Finish() {
    ready();
    delete this;
  }

  void Ask() {
    const DBusCalls& c = Calls();
    DBusConnection* bus = c.Complete() ? c.a11yBus() : nullptr;
    DBusMessage* message = bus ? c.newCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "GetRegisteredEvents")
                               : nullptr;
    DBusPendingCall* pending = nullptr;
    const bool sent = message && c.sendWithReply(bus, message, &pending, -1) && pending;
    if (message) c.unrefMessage(message);
    const bool waiting = sent && c.setNotify(pending, &ReadyWait::Answered, this, nullptr);
    if (pending) c.unrefCall(pending);
    if (!waiting) Finish();
  }

  static void Answered(DBusPendingCall*, void* data) {
    auto* wait = static_cast<ReadyWait*>(data);
    if (--wait->questions > 0) wait->Ask();
    else wait->Finish();
  }
};

void AtSpiBridge::WhenReady(std::function<void()> ready) {
  auto* wait = new ReadyWait{std::move(ready)};
  // After the bridge's own idle callback, which is of the default idle priority.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        static_cast<ReadyWait*>(data)->Ask();
        return G_SOURCE_REMOVE;
      },
      wait, nullptr);
}

}  // namespace platform::a11y
