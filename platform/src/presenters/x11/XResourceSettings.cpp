/*
 * Overlays the X resources found in a string on a DesktopSettings. ApplyTo parses the string into
 * a temporary Xrm database, looks up one entry after another and writes a field only when its
 * value is recognised and in range. Entries that are missing or malformed leave the field as the
 * caller passed it, so defaults must be set beforehand.
 */
#include "presenters/x11/XResourceSettings.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
// Xlib's None would stand for the enumerators of that name below.
#undef None

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>

#include "base/ProgramName.h"

namespace platform {

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Xrm's booleans, as Xft reads them.
std::optional<bool> Boolean(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string s = Lower(*text);
  if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
  if (s == "0" || s == "false" || s == "no" || s == "off") return false;
  return std::nullopt;
}

// The whole text must be a number that fits an int: "24" gives 24, while "24px", " 24" and an
// empty text give nothing.
std::optional<int> Number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  int v = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

}  // namespace

void XResourceSettings::ApplyTo(const std::string& database, DesktopSettings& settings) {
  if (database.empty()) return;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(database.c_str());
  if (!db) return;
  DesktopSettings& s = settings;
  // Returns a copy, since the value points into the database. strnlen stops at the terminating
  // null, which Xrm counts in the size, and never reads beyond that size.
  const auto lookup = [db](const char* name, const char* className) -> std::optional<std::string> {
    char* type = nullptr;
    XrmValue value{};
    if (!XrmGetResource(db, name, className, &type, &value) || !value.addr) return std::nullopt;
    return std::string(value.addr, strnlen(value.addr, value.size));
  };
  // The name begins with the program's own, so an entry can address this program alone, while
  // "*multiClickTime: 300" matches as well.
  const std::string clickName = ProgramName() + ".multiClickTime";
  if (auto v = Number(lookup(clickName.c_str(), "Program.MultiClickTime")); v && *v > 0 && *v <= 5000)
    s.doubleClickMs = static_cast<UINT>(*v);
  if (auto v = lookup("Xcursor.theme", "Xcursor.Theme"); v && !v->empty()) s.cursorTheme = *v;
  // Unlike the click time, 0 is accepted here.
  if (auto v = Number(lookup("Xcursor.size", "Xcursor.Size")); v && *v >= 0 && *v <= 256) s.cursorSize = *v;
  FontRendering& f = s.fonts;
  if (auto v = Boolean(lookup("Xft.antialias", "Xft.Antialias"))) f.antialias = *v;
  if (auto v = Boolean(lookup("Xft.hinting", "Xft.Hinting"))) f.hinting = *v;
  if (auto v = lookup("Xft.hintstyle", "Xft.HintStyle")) {
    const std::string h = Lower(*v);
    // A word not listed here changes nothing.
    if (h == "hintnone") f.hintStyle = FontRendering::HintStyle::None;
    else if (h == "hintslight") f.hintStyle = FontRendering::HintStyle::Slight;
    else if (h == "hintmedium") f.hintStyle = FontRendering::HintStyle::Medium;
    else if (h == "hintfull") f.hintStyle = FontRendering::HintStyle::Full;
  }
  if (auto v = lookup("Xft.rgba", "Xft.Rgba")) {
    const std::string r = Lower(*v);
    if (r == "none") f.subpixel = FontRendering::Subpixel::None;
    else if (r == "rgb") f.subpixel = FontRendering::Subpixel::Rgb;
    else if (r == "bgr") f.subpixel = FontRendering::Subpixel::Bgr;
    else if (r == "vrgb") f.subpixel = FontRendering::Subpixel::Vrgb;
    else if (r == "vbgr") f.subpixel = FontRendering::Subpixel::Vbgr;
  }
  // Needed on each call, as the database is built anew; the settings hold copies by now.
  XrmDestroyDatabase(db);
}

}  // namespace platform
