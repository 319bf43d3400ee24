#pragma once
// ATK's D-Bus bridge, loaded only when assistive technology is to be served (and with it
// D-Bus and all it needs), so that a program without it starts as light as before.

#include <functional>

namespace platform::a11y {

class AtSpiBridge {
 public:
  // Loads and starts the bridge on the accessibility bus; false (and one line on stderr)
  // when it cannot be.
  static bool Start();
  // Runs `ready` once the bridge knows which events the listeners on the bus want: it
  // drops every event before that, and it learns it from the registry only after it
  // started, so that what a program shows at start-up would go unheard.
  static void WhenReady(std::function<void()> ready);
};

}  // namespace platform::a11y
