/*
 * Owns a font's pango description and at most one rescaled copy of it, made on demand for drawing
 * at another factor.
 */
#include "gdi/Font.h"

namespace platform {

Font::Font(const LOGFONTW& logFont, PangoFontDescription* description, const TEXTMETRICW& metrics, std::uint64_t id)
    : logFont_(logFont), description_(description), metrics_(metrics), id_(id) {}

Font::~Font() {
  pango_font_description_free(description_);
  if (scaled_) pango_font_description_free(scaled_);
}

const PangoFontDescription* Font::Description(double factor) {
  if (factor == 1.0) return description_;
  if (!scaled_ || scaledFactor_ != factor) {
    // This ends the life of the pointer returned for the previous factor, so callers must not keep
    // it across such a change.
    if (scaled_) pango_font_description_free(scaled_);
    scaled_ = pango_font_description_copy(description_);
    pango_font_description_set_absolute_size(
        scaled_, static_cast<double>(pango_font_description_get_size(description_)) * factor);
    scaledFactor_ = factor;
  }
  return scaled_;
}

}  // namespace platform
