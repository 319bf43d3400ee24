/*
 * Folds the default GLib context into a poll run elsewhere. Prepare hands out GLib's descriptors
 * and timeout, and once the poll has filled in the results, Ready gives them back to GLib and
 * dispatches.
 */
#include "a11y/GlibWaits.h"

namespace platform::a11y {

GlibWaits::GlibWaits() : context_(g_main_context_default()) {
  g_main_context_acquire(context_);
  wait_.ready = [this] { Ready(); };
}

GlibWaits::~GlibWaits() { g_main_context_release(context_); }

ExtraWait* GlibWaits::Prepare(int& timeoutMs) {
  if (prepared_) return nullptr;
  const bool due = g_main_context_prepare(context_, &priority_) != FALSE;
  gint timeout = -1;
  if (fds_.size() < 4) fds_.resize(4);
  for (;;) {
    // The query returns how many descriptors it needs: 6 against 4 slots grows the buffer to 6 and
    // asks again.
    const gint n = g_main_context_query(context_, priority_, &timeout, fds_.data(), static_cast<gint>(fds_.size()));
    if (n <= static_cast<gint>(fds_.size())) {
      fds_.resize(static_cast<std::size_t>(n));
      break;
    }
    fds_.resize(static_cast<std::size_t>(n));
  }
  if (due) timeout = 0;
  // GLib can only shorten the caller's wait, where negative means no limit: 100 or -1 against 20
  // becomes 20.
  if (timeout >= 0 && (timeoutMs < 0 || timeout < timeoutMs)) timeoutMs = timeout;
  wait_.fds.clear();
  for (const GPollFD& f : fds_) wait_.fds.push_back(pollfd{f.fd, static_cast<short>(f.events), 0});
  prepared_ = true;
  return &wait_;
}

void GlibWaits::Ready() {
  if (!prepared_) return;
  for (std::size_t i = 0; i < fds_.size() && i < wait_.fds.size(); ++i)
    fds_[i].revents = static_cast<gushort>(wait_.fds[i].revents);
  // Cleared before dispatch, so that a loop nested in a callback can prepare its own wait.
  prepared_ = false;
  if (g_main_context_check(context_, priority_, fds_.data(), static_cast<gint>(fds_.size())))
    g_main_context_dispatch(context_);
}

}  // namespace platform::a11y
