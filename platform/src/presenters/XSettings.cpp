/*
 * Turns the bytes of an X settings property into a map from name to integer, string or colour,
 * then copies the entries this window system follows into a DesktopSettings. Parse walks the bytes
 * with a local cursor, and one failed read drops the whole list, so a caller never gets half of
 * one. Lookups go by name and by stored type: an entry held as another type reads as absent.
 * ApplyTo rests on those lookups and writes a field only when its value is present and accepted.
 */
#include "presenters/XSettings.h"

namespace platform {

namespace {

// Reads the list in the byte order its first byte names; every read is bounds-checked,
// so a garbled property ends the parse instead of running off its end.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool msbFirst) : bytes_(bytes), msb_(msbFirst) {}

  // Compares n with what is left instead of adding it to at_, so a huge n cannot wrap round. This
  // needs at_ to stay within the size, which every read here keeps.
  bool Skip(std::size_t n) {
    if (n > bytes_.size() - at_) return false;
    at_ += n;
    return true;
  }
  bool U8(std::uint8_t& v) {
    if (at_ >= bytes_.size()) return false;
    v = bytes_[at_++];
    return true;
  }
  bool U16(std::uint16_t& v) {
    std::uint32_t w = 0;
    if (!Bytes(2, w)) return false;
    v = static_cast<std::uint16_t>(w);
    return true;
  }
  bool U32(std::uint32_t& v) { return Bytes(4, v); }
  // Takes the string and its padding: a length of 5 uses up 8 bytes. When the padding is cut short
  // the read fails although `s` is already filled.
  bool Text(std::size_t n, std::string& s) {
    if (n > bytes_.size() - at_) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return Skip(Pad(n));
  }

 private:
  // A length of 5 gives 3; for 8 the outer modulo turns 4 into 0.
  static std::size_t Pad(std::size_t n) { return (4 - n % 4) % 4; }
  // Builds the number by shifts, whatever the machine's own order: the bytes 01 02 give 0x0102
  // with msb_ set and 0x0201 without.
  bool Bytes(std::size_t n, std::uint32_t& v) {
    if (n > bytes_.size() - at_) return false;
    v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t b = bytes_[at_ + i];
      v |= msb_ ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    at_ += n;
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  bool msb_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<XSettings> XSettings::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes[0] > 1) return std::nullopt;
  Reader r(bytes, bytes[0] == 1);
  XSettings settings;
  std::uint32_t count = 0;
  // The order byte and three more are skipped; the serial is at offset 4, the count at 8 and the
  // first entry at 12.
  if (!r.Skip(4) || !r.U32(settings.serial_) || !r.U32(count)) return std::nullopt;
  // The count is only a claim: a list with fewer entries fails at the first read past its end.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t type = 0;
    std::uint16_t nameLength = 0;
    std::string name;
    std::uint32_t lastChange = 0;
    if (!r.U8(type) || !r.Skip(1) || !r.U16(nameLength) || !r.Text(nameLength, name) || !r.U32(lastChange))
      return std::nullopt;
    switch (type) {
      case 0: {
        std::uint32_t v = 0;
        if (!r.U32(v)) return std::nullopt;
        // The cast turns 0xFFFFFFFF into -1, which ApplyTo takes for "default" in the Xft
        // switches. A name that comes twice keeps its later value.
        settings.values_[name] = static_cast<std::int32_t>(v);
        break;
      }
      case 1: {
        std::uint32_t length = 0;
        std::string text;
        if (!r.U32(length) || !r.Text(length, text)) return std::nullopt;
        settings.values_[name] = std::move(text);
        break;
      }
      case 2: {
        Color c;
        if (!r.U16(c.red) || !r.U16(c.green) || !r.U16(c.blue) || !r.U16(c.alpha)) return std::nullopt;
        settings.values_[name] = c;
        break;
      }
      // An unknown type has no known length, so the start of the next entry cannot be found.
      default: return std::nullopt;
    }
  }
  return settings;
}

std::optional<std::int32_t> XSettings::Int(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::string> XSettings::String(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

void XSettings::ApplyTo(DesktopSettings& s) const {
  // GTK's bounds: a double-click time of a minute or a caret that blinks once an hour
  // is a typing error in a settings file, not a wish.
  if (auto v = Int("Net/DoubleClickTime"); v && *v > 0 && *v <= 5000) s.doubleClickMs = static_cast<UINT>(*v);
  if (auto v = Int("Net/CursorBlink")) s.caretBlinks = *v != 0;
  // GTK's blink time is a whole cycle; the caret's blink time is one phase of it.
  if (auto v = Int("Net/CursorBlinkTime"); v && *v >= 100 && *v <= 10000) s.caretBlinkMs = static_cast<UINT>(*v / 2);
  if (auto v = String("Gtk/CursorThemeName")) s.cursorTheme = *v;
  // Zero is accepted here, unlike for the double-click time.
  if (auto v = Int("Gtk/CursorThemeSize"); v && *v >= 0 && *v <= 256) s.cursorSize = *v;
  FontRendering& f = s.fonts;
  // Xft/Antialias and Xft/Hinting: 1 on, 0 off, -1 the default.
  if (auto v = Int("Xft/Antialias"); v && *v >= 0) f.antialias = *v != 0;
  if (auto v = Int("Xft/Hinting"); v && *v >= 0) f.hinting = *v != 0;
  // A word not listed leaves the style as it was.
  if (auto v = String("Xft/HintStyle")) {
    if (*v == "hintnone") f.hintStyle = FontRendering::HintStyle::None;
    else if (*v == "hintslight") f.hintStyle = FontRendering::HintStyle::Slight;
    else if (*v == "hintmedium") f.hintStyle = FontRendering::HintStyle::Medium;
    else if (*v == "hintfull") f.hintStyle = FontRendering::HintStyle::Full;
  }
  if (auto v = String("Xft/RGBA")) {
    if (*v == "none") f.subpixel = FontRendering::Subpixel::None;
    else if (*v == "rgb") f.subpixel = FontRendering::Subpixel::Rgb;
    else if (*v == "bgr") f.subpixel = FontRendering::Subpixel::Bgr;
    else if (*v == "vrgb") f.subpixel = FontRendering::Subpixel::Vrgb;
    else if (*v == "vbgr") f.subpixel = FontRendering::Subpixel::Vbgr;
  }
}

}  // namespace platform
