#include "a11y/StatusHooks.h"

#include <utility>

#include "a11y/StatusWatch.h"

namespace platform::a11y {

StatusHooks::StatusHooks(std::function<void()> enabled)
    : enabled_(std::move(enabled)), watch_(StatusWatch::Start([this] { due_ = true; })) {}

StatusHooks::~StatusHooks() = default;

// What starts here installs hooks of its own; this runs once.
bool StatusHooks::AtIdle() {
  if (!std::exchange(due_, false)) return false;
  watch_.reset();
  std::exchange(enabled_, nullptr)();
  return true;
}

}  // namespace platform::a11y
