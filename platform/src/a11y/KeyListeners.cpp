#include "a11y/KeyListeners.h"

#include <glib.h>

#include <string>
#include <vector>

namespace platform::a11y {

void KeyListeners::Install(AtkUtilClass* util) {
  util->add_key_event_listener = &KeyListeners::Add;
  util->remove_key_event_listener = &KeyListeners::Remove;
}

guint KeyListeners::Add(AtkKeySnoopFunc listener, gpointer data) {
  if (!listener) return 0;
  listeners_.emplace(++next_, std::pair{listener, data});
  return next_;
}

void KeyListeners::Remove(guint id) { listeners_.erase(id); }

bool KeyListeners::Snoop(const KeyEvent& event) {
  if (listeners_.empty()) return false;
  // A key that types text is named by its text, any other by its symbol's name, so that
  // a screen reader can echo "a" for the one and "Down" for the other.
  std::string string = event.text;
  if (string.empty() || !g_unichar_isprint(g_utf8_get_char_validated(string.c_str(), -1))) string = event.keyName;
  AtkKeyEventStruct key{};
  key.type = event.down ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  key.state = event.state;
  key.keyval = event.keysym;
  key.string = string.data();
  key.length = static_cast<gint>(string.size());
  key.keycode = static_cast<guint16>(event.keycode);
  key.timestamp = event.time;
  // A listener may remove itself, or others, while it runs.
  std::vector<guint> ids;
  ids.reserve(listeners_.size());
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  bool consumed = false;
  for (guint id : ids) {
    auto it = listeners_.find(id);
    if (it != listeners_.end() && it->second.first(&key, it->second.second)) consumed = true;
  }
  return consumed;
}

}  // namespace platform::a11y
