#pragma once
// The GLib main context (where the AT-SPI bridge's D-Bus connections live) as part of
// the message loop's one poll: prepared and queried before each wait, checked and
// dispatched right after it, before the display's own events are handled.

#include <glib.h>

#include <vector>

#include "platform/Presenter.h"

namespace platform::a11y {

class GlibWaits {
 public:
  GlibWaits();
  ~GlibWaits();
  GlibWaits(const GlibWaits&) = delete;
  GlibWaits& operator=(const GlibWaits&) = delete;

  // Null while a wait prepared earlier has not finished (a nested loop inside it).
  ExtraWait* Prepare(int& timeoutMs);

 private:
  void Ready();

  GMainContext* context_;
  std::vector<GPollFD> fds_;
  gint priority_ = 0;
  bool prepared_ = false;
  ExtraWait wait_;
};

}  // namespace platform::a11y
