/*
 * Chooses the text type for a selection and moves the text through a pipe, out to another client
 * or in from one. Both transfers run on the calling thread, fix one deadline at their start, and
 * close the descriptor whichever way they end.
 */
#include "presenters/wayland/SelectionTransfer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/ProgramName.h"

namespace platform {

namespace {

constexpr std::size_t kMaxText = 16u << 20;
constexpr auto kPatience = std::chrono::milliseconds(1000);

// Never negative, because poll takes a negative timeout as "wait for ever".
int MsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace

const char* PreferredTextType(const std::vector<std::string>& offered) {
  // The outer loop runs over our own list, so our preference decides, not the order of the offer.
  // The result points to a constant, not into `offered`.
  for (const char* type : kSelectionTextTypes)
    if (std::find(offered.begin(), offered.end(), type) != offered.end()) return type;
  return nullptr;
}

void WriteSelection(int fd, const std::string& text) {
  sigset_t pipe{}, old{};
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  // With a full pipe, write now fails with EAGAIN instead of blocking, and the waiting is left to
  // poll and its deadline.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::size_t done = 0;
  bool broken = false;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, MsLeft(deadline)) > 0) continue;
    }
    broken = n < 0 && errno == EPIPE;
    break;
  }
  if (broken) {
    // The SIGPIPE raised while blocked is taken here, so that it does not come later.
    const timespec none{};
    // The zero timeout takes the pending signal without waiting. It must come before the old mask
    // returns, which would deliver the signal.
    sigtimedwait(&pipe, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(fd);
}

std::optional<std::string> ReadSelection(int fd, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::string text;
  const char* fault = nullptr;
  char chunk[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      fault = "gave no text within a second";
      break;
    }
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fault = "could not be read";
      break;
    }
    // End of file, the writer having closed its end, is the one way out that returns text; it may
    // be empty.
    if (n == 0) break;
    // Checked before the append, so `text` never outgrows the limit; exactly 16 MiB still passes.
    if (text.size() + static_cast<std::size_t>(n) > kMaxText) {
      fault = "is larger than 16 MiB";
      break;
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  if (fault) {
    std::fprintf(stderr, "%s: %s %s; nothing is pasted\n", ProgramName().c_str(), what, fault);
    return std::nullopt;
  }
  return text;
}

}  // namespace platform
