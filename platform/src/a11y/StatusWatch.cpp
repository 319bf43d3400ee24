/*
 * Asks the session bus for the accessibility status and reports the first time it is on. Start
 * begins an asynchronous connection; OnConnected then subscribes to changes and requests the
 * present values. Both the reply and later signals end in Consider, which calls back at most once.
 * A failed connection or request is dropped silently, and the callback then does not come from it.
 */
#include "a11y/StatusWatch.h"

namespace platform::a11y {

namespace {

constexpr const char* kBusName = "org.a11y.Bus";
constexpr const char* kBusPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";

}  // namespace

std::unique_ptr<StatusWatch> StatusWatch::Start(std::function<void()> enabled) {
  std::unique_ptr<StatusWatch> watch(new StatusWatch(std::move(enabled)));
  g_bus_get(G_BUS_TYPE_SESSION, watch->cancellable_, &StatusWatch::OnConnected, watch.get());
  return watch;
}

StatusWatch::StatusWatch(std::function<void()> enabled)
    : enabled_(std::move(enabled)), cancellable_(g_cancellable_new()) {}

StatusWatch::~StatusWatch() {
  // Cancelling comes first, so that a pending connection or call finishes with an error and its
  // callback returns before using this object.
  g_cancellable_cancel(cancellable_);
  if (connection_ && subscription_) g_dbus_connection_signal_unsubscribe(connection_, subscription_);
  if (connection_) g_object_unref(connection_);
  g_object_unref(cancellable_);
}

// Callbacks after a cancel still run (with an error); `self` is then gone, so they look
// at the error before they touch it.
void StatusWatch::OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_finish(result, &error);
  if (!connection) {
    g_error_free(error);
    return;
  }
  auto* self = static_cast<StatusWatch*>(data);
  if (g_cancellable_is_cancelled(self->cancellable_)) {
    g_object_unref(connection);
    return;
  }
  self->connection_ = connection;
  // Subscribed before the present values are requested, so that a change made between the two is
  // not missed.
  self->subscription_ = g_dbus_connection_signal_subscribe(
      connection, kBusName, "org.freedesktop.DBus.Properties", "PropertiesChanged", kBusPath, kStatus,
      G_DBUS_SIGNAL_FLAGS_NONE, &StatusWatch::OnChanged, self, nullptr);
  g_dbus_connection_call(connection, kBusName, kBusPath, "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", kStatus), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                         self->cancellable_, &StatusWatch::OnReply, self);
}

void StatusWatch::OnReply(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    g_error_free(error);
    return;
  }
  GVariant* properties = g_variant_get_child_value(reply, 0);
  static_cast<StatusWatch*>(data)->Consider(properties);
  g_variant_unref(properties);
  g_variant_unref(reply);
}

void StatusWatch::OnChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer data) {
  // The signal carries the interface name, the changed properties and the invalidated names; index
  // 1 is the changed dictionary.
  GVariant* changed = g_variant_get_child_value(parameters, 1);
  static_cast<StatusWatch*>(data)->Consider(changed);
  g_variant_unref(changed);
}

void StatusWatch::Consider(GVariant* properties) {
  gboolean on = FALSE;
  gboolean reader = FALSE;
  // A lookup that finds no such key leaves the variable FALSE, so a signal naming only one of the
  // two settings works.
  g_variant_lookup(properties, "IsEnabled", "b", &on);
  g_variant_lookup(properties, "ScreenReaderEnabled", "b", &reader);
  if ((on || reader) && !fired_) {
    // Never reset: turning the setting off and on again does not call back a second time.
    fired_ = true;
    enabled_();
  }
}

}  // namespace platform::a11y
