// The desktop's settings: the XSETTINGS manager's list where a settings daemon runs, the
// resource database (RESOURCE_MANAGER on the root) otherwise, both followed while the
// program runs; XCURSOR_THEME and XCURSOR_SIZE name the cursors over the resources.
#include "presenters/x11/X11Presenter.h"

#include <X11/Xatom.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "presenters/x11/XResourceSettings.h"
#include "presenters/XSettings.h"

namespace platform {

namespace {

// Settings lists are a few kilobytes; a property beyond this is not one.
constexpr long kMaxPropertyLongs = 256 * 1024 / 4;

std::optional<std::vector<std::uint8_t>> ReadBytes(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, kMaxPropertyLongs, False, type, &actualType, &format, &count,
                         &after, &data) != Success)
    return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes;
  if (data && format == 8 && after == 0) bytes.emplace(data, data + count);
  if (data) XFree(data);
  return bytes;
}

}  // namespace

void X11Presenter::StartSettings() {
  settingsSelection_ = Intern(("_XSETTINGS_S" + std::to_string(screen_)).c_str());
  // The root tells of a new settings manager (MANAGER) and of xrdb loading resources.
  XSelectInput(display_, root_, StructureNotifyMask | PropertyChangeMask);
  if (const char* text = XResourceManagerString(display_)) resources_ = text;
  WatchSettingsManager();
  settings_ = ReadSettings();
}

void X11Presenter::WatchSettingsManager() {
  // Between asking for the owner and selecting its events it may go; the grab keeps it.
  XGrabServer(display_);
  settingsOwner_ = XGetSelectionOwner(display_, settingsSelection_);
  if (settingsOwner_) XSelectInput(display_, settingsOwner_, StructureNotifyMask | PropertyChangeMask);
  XUngrabServer(display_);
  XFlush(display_);
}

DesktopSettings X11Presenter::ReadSettings() {
  DesktopSettings s;
  XResourceSettings::ApplyTo(resources_, s);
  if (const char* theme = std::getenv("XCURSOR_THEME"); theme && *theme) s.cursorTheme = theme;
  if (const char* size = std::getenv("XCURSOR_SIZE"); size && *size) {
    int v = 0;
    const char* end = size + std::strlen(size);
    if (auto [ptr, ec] = std::from_chars(size, end, v); ec == std::errc() && ptr == end && v >= 0 && v <= 256)
      s.cursorSize = v;
  }
  if (settingsOwner_) {
    const Atom property = Intern("_XSETTINGS_SETTINGS");
    if (auto bytes = ReadBytes(display_, settingsOwner_, property, property))
      if (auto list = XSettings::Parse(*bytes)) list->ApplyTo(s);
  }
  return s;
}

bool X11Presenter::HandleSettingsEvent(const XEvent& e, EventSink& sink) {
  const bool newManager = e.type == ClientMessage && e.xclient.window == root_ &&
                          e.xclient.message_type == Intern("MANAGER") &&
                          static_cast<Atom>(e.xclient.data.l[1]) == settingsSelection_;
  // Gone: no daemon runs now, or already a new one.
  const bool managerGone = e.type == DestroyNotify && settingsOwner_ && e.xdestroywindow.window == settingsOwner_;
  bool reread = false;
  if (newManager || managerGone) {
    WatchSettingsManager();
    reread = true;
  } else if (e.type == PropertyNotify && settingsOwner_ && e.xproperty.window == settingsOwner_) {
    reread = e.xproperty.atom == Intern("_XSETTINGS_SETTINGS");
  } else if (e.type == PropertyNotify && e.xproperty.window == root_ && e.xproperty.atom == XA_RESOURCE_MANAGER) {
    const auto bytes = ReadBytes(display_, root_, XA_RESOURCE_MANAGER, XA_STRING);
    resources_ = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    reread = true;
  } else {
    return e.xany.window == root_ || (settingsOwner_ && e.xany.window == settingsOwner_);
  }
  if (reread) ApplySettings(ReadSettings(), sink);
  return true;
}

void X11Presenter::ApplySettings(const DesktopSettings& s, EventSink& sink) {
  if (s == settings_) return;
  const bool cursorsChanged = s.cursorTheme != settings_.cursorTheme || s.cursorSize != settings_.cursorSize;
  settings_ = s;
  if (cursorsChanged) ReloadCursors();
  sink.OnSettingsChanged();
}

}  // namespace platform
