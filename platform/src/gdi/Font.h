#pragma once
// A font object behind an HFONT: the requested LOGFONTW, the pango description it
// resolved to and its metrics, all fixed at creation.  Made and shared by FontCache.

// Platform headers first: glib defines TRUE and FALSE as macros.
#include "platform/WinGdi.h"

#include <pango/pango.h>

#include <cstdint>

namespace platform {

class Font {
 public:
  // Takes ownership of `description`.
  Font(const LOGFONTW& logFont, PangoFontDescription* description, const TEXTMETRICW& metrics, std::uint64_t id);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  HFONT Handle() { return reinterpret_cast<HFONT>(this); }
  const LOGFONTW& LogFont() const { return logFont_; }
  const PangoFontDescription* Description() const { return description_; }
  // The same face at `factor` times the size, for drawing in device pixels; kept for the
  // last factor asked for.
  const PangoFontDescription* Description(double factor);
  const TEXTMETRICW& Metrics() const { return metrics_; }
  bool Underline() const { return logFont_.lfUnderline != 0; }
  bool StrikeOut() const { return logFont_.lfStrikeOut != 0; }
  // Keys the measuring and layout caches: the same for fonts of one description (what
  // both depend on), another for every other, for the life of the process, unlike the
  // address.
  std::uint64_t Id() const { return id_; }

 private:
  friend class FontCache;
  LOGFONTW logFont_;
  PangoFontDescription* description_;
  PangoFontDescription* scaled_ = nullptr;
  double scaledFactor_ = 1.0;
  TEXTMETRICW metrics_;
  std::uint64_t id_;
  int handleRefs_ = 0;  // CreateFont* calls not yet matched by DeleteObject
};

}  // namespace platform
