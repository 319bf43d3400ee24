#pragma once
// The desktop's settings as a settings daemon publishes them on X (the _XSETTINGS_SETTINGS
// property of the _XSETTINGS_S<screen> selection's owner), read from the property's bytes
// without Xlib so that any presenter and the tests can use it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/Presenter.h"

namespace platform {

class XSettings {
 public:
  struct Color {
    std::uint16_t red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const Color&, const Color&) = default;
  };
  using Value = std::variant<std::int32_t, std::string, Color>;

  // The property's bytes; nullopt when they are not a settings list (a truncated or
  // garbled property, an unknown byte order or type): the caller keeps what it had.
  static std::optional<XSettings> Parse(std::span<const std::uint8_t> bytes);

  std::optional<std::int32_t> Int(const std::string& name) const;
  std::optional<std::string> String(const std::string& name) const;
  std::uint32_t Serial() const { return serial_; }
  std::size_t Size() const { return values_.size(); }

  // The settings this window system follows (Net/DoubleClickTime, Net/CursorBlink,
  // Net/CursorBlinkTime, Gtk/CursorThemeName, Gtk/CursorThemeSize, Xft/Antialias,
  // Xft/Hinting, Xft/HintStyle, Xft/RGBA) written over `settings`; what the list lacks
  // or holds out of range stays as it was.
  void ApplyTo(DesktopSettings& settings) const;

 private:
  std::uint32_t serial_ = 0;
  std::map<std::string, Value> values_;
};

}  // namespace platform
