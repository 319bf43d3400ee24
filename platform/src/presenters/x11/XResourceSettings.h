#pragma once
// The desktop's settings from the X resource database (what xrdb loads), for a desktop
// without a settings daemon: Xft.antialias, Xft.hinting, Xft.hintstyle, Xft.rgba,
// Xcursor.theme, Xcursor.size, and the toolkit's multiClickTime for the double-click.

#include <string>

#include "platform/Presenter.h"

namespace platform {

class XResourceSettings {
 public:
  // Writes what the database (its text, as RESOURCE_MANAGER holds it) says over
  // `settings`; a value it cannot read stays as it was.
  static void ApplyTo(const std::string& database, DesktopSettings& settings);
};

}  // namespace platform
