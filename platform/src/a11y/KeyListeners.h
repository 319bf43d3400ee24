#pragma once
// The key event listeners of ATK's utility class: assistive technology (through the
// AT-SPI bridge) hears every key before the program does, and may keep it.

#include <atk/atk.h>

#include <map>
#include <utility>

#include "platform/Presenter.h"

namespace platform::a11y {

class KeyListeners {
 public:
  // Fills in the utility class's add and remove; once per process.
  static void Install(AtkUtilClass* util);
  // Hands the key to every listener; true when one of them consumed it.
  static bool Snoop(const KeyEvent& event);

 private:
  static guint Add(AtkKeySnoopFunc listener, gpointer data);
  static void Remove(guint id);

  static inline std::map<guint, std::pair<AtkKeySnoopFunc, gpointer>> listeners_;
  static inline guint next_ = 0;
};

}  // namespace platform::a11y
