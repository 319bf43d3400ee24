#include "gdi/Font.h"

namespace platform {

Font::Font(const LOGFONTW& logFont, PangoFontDescription* description, const TEXTMETRICW& metrics,
           std::uint64_t id)
    : logFont_(logFont), description_(description), metrics_(metrics), id_(id) {}

Font::~Font() { pango_font_description_free(description_); }

}  // namespace platform
