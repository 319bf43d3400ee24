#pragma once
// Whether the desktop wants assistive technology served: the session bus's
// org.a11y.Status IsEnabled or ScreenReaderEnabled, asked without waiting and watched
// for later changes (a screen reader started after the program).  Started only where the
// session has a bus (BridgeLoader.cpp), so that none is started for it.

#include <gio/gio.h>

#include <functional>
#include <memory>

namespace platform::a11y {

class StatusWatch {
 public:
  // `enabled` runs once, from the GLib main context, when either setting is or becomes
  // true.
  static std::unique_ptr<StatusWatch> Start(std::function<void()> enabled);
  ~StatusWatch();
  StatusWatch(const StatusWatch&) = delete;
  StatusWatch& operator=(const StatusWatch&) = delete;

 private:
  explicit StatusWatch(std::function<void()> enabled);
  static void OnConnected(GObject* source, GAsyncResult* result, gpointer data);
  static void OnReply(GObject* source, GAsyncResult* result, gpointer data);
  static void OnChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data);
  void Consider(GVariant* properties);

  std::function<void()> enabled_;
  GCancellable* cancellable_;
  GDBusConnection* connection_ = nullptr;
  guint subscription_ = 0;
  bool fired_ = false;
};

}  // namespace platform::a11y
