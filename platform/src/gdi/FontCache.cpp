#include "gdi/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cwctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "base/ProgramName.h"
#include "platform/TextConv.h"

namespace platform {

namespace {

constexpr int kDefaultCharHeight = 13;
constexpr int kMaxCharHeight = 2048;
// Text is measured again and again while it is shown; a longer text seldom is, and
// would make the cache's size follow the text's.
constexpr std::size_t kMeasureCacheBytes = 1 << 20;
constexpr std::size_t kMeasureCacheLongest = 256;
constexpr std::size_t kMeasureEntryOverhead = 64;  // node, hash slot, SIZE

std::wstring RequestKey(const LOGFONTW& f) {
  std::wstring key;
  key += static_cast<wchar_t>(f.lfHeight);
  key += static_cast<wchar_t>(f.lfWidth);
  key += static_cast<wchar_t>(f.lfWeight >= 600 ? 1 : 0);
  key += static_cast<wchar_t>(f.lfItalic ? 1 : 0);
  key += static_cast<wchar_t>(f.lfUnderline ? 1 : 0);
  key += static_cast<wchar_t>(f.lfStrikeOut ? 1 : 0);
  for (int i = 0; i < LF_FACESIZE && f.lfFaceName[i]; ++i)
    key += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(f.lfFaceName[i])));
  return key;
}

std::string FaceName(const LOGFONTW& f) {
  const auto end = std::find(std::begin(f.lfFaceName), std::end(f.lfFaceName), L'\0');
  return WideToUtf8(std::wstring_view(f.lfFaceName, static_cast<std::size_t>(end - std::begin(f.lfFaceName))));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

LONG Pixels(int pangoUnits) { return static_cast<LONG>(std::lround(static_cast<double>(pangoUnits) / PANGO_SCALE)); }

// Whether some font fontconfig has is of `family`, ignoring case as fontconfig does when
// it lists the fonts of a family; null: whether it has any font.  One pass over the fonts
// without a listing's set of results, which costs more than the pass on a machine with
// thousands of fonts (2,600 here: five listings were 9 % of the start-up's instructions).
bool FontListed(FcConfig* config, const char* family) {
  const auto* name = reinterpret_cast<const FcChar8*>(family);
  for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
    const FcFontSet* set = FcConfigGetFonts(config, which);
    if (!set || set->nfont <= 0) continue;
    if (!family) return true;
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* got = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &got) == FcResultMatch; ++n)
        if (FcStrCmpIgnoreCase(got, name) == 0) return true;
    }
  }
  return false;
}

// Without a single font every text would be drawn as boxes over rows of no height: the
// program says so and ends, as it does without a display.
void RequireSomeFont(FcConfig* config) {
  if (FontListed(config, nullptr)) return;
  // Fontconfig lists nothing too when it could not open its configuration and its fonts
  // for want of a file descriptor; that is not a machine without fonts.
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int error = probe < 0 ? errno : 0;
  if (probe >= 0) close(probe);
  if (error == EMFILE || error == ENFILE) {
    std::fprintf(stderr, "%s: no usable font: fontconfig could not open its files: %s\n", ProgramName().c_str(),
                 std::strerror(error));
    std::exit(1);
  }
  const char* file = std::getenv("FONTCONFIG_FILE");
  std::fprintf(stderr, "%s: no usable font: fontconfig lists none (configuration %s); install fonts-dejavu-core\n",
               ProgramName().c_str(), file && *file ? file : "the system's");
  std::exit(1);
}

// Hint metrics stay on whatever the desktop says: text measures then stay whole logical
// pixels, which the layout of every control relies on.
void ApplyFontOptions(PangoContext* context, const FontRendering& r) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_NONE;
  if (r.antialias)
    antialias = r.subpixel == FontRendering::Subpixel::None ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_SUBPIXEL;
  cairo_font_options_set_antialias(options, antialias);
  cairo_hint_style_t hint = CAIRO_HINT_STYLE_NONE;
  if (r.hinting) {
    switch (r.hintStyle) {
      case FontRendering::HintStyle::None: hint = CAIRO_HINT_STYLE_NONE; break;
      case FontRendering::HintStyle::Slight: hint = CAIRO_HINT_STYLE_SLIGHT; break;
      case FontRendering::HintStyle::Medium: hint = CAIRO_HINT_STYLE_MEDIUM; break;
      case FontRendering::HintStyle::Full: hint = CAIRO_HINT_STYLE_FULL; break;
    }
  }
  cairo_font_options_set_hint_style(options, hint);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_subpixel_order_t order = CAIRO_SUBPIXEL_ORDER_DEFAULT;
  switch (r.subpixel) {
    case FontRendering::Subpixel::None: order = CAIRO_SUBPIXEL_ORDER_DEFAULT; break;
    case FontRendering::Subpixel::Rgb: order = CAIRO_SUBPIXEL_ORDER_RGB; break;
    case FontRendering::Subpixel::Bgr: order = CAIRO_SUBPIXEL_ORDER_BGR; break;
    case FontRendering::Subpixel::Vrgb: order = CAIRO_SUBPIXEL_ORDER_VRGB; break;
    case FontRendering::Subpixel::Vbgr: order = CAIRO_SUBPIXEL_ORDER_VBGR; break;
  }
  cairo_font_options_set_subpixel_order(options, order);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

}  // namespace

void FontCache::SetRendering(const FontRendering& rendering) {
  if (rendering == rendering_) return;
  rendering_ = rendering;
  ApplyFontOptions(context_, rendering_);
  pango_layout_context_changed(layout_);
  pango_layout_context_changed(deviceLayout_);
  layouts_ = std::make_unique<LayoutCache>(context_);
  measured_.clear();
  measuredBytes_ = 0;
}

namespace {
FontCache* g_cache = nullptr;
FontRendering& PendingRendering() {
  static FontRendering rendering;
  return rendering;
}
}  // namespace

// Never destroyed: fonts are released by objects that die during static destruction.
FontCache& FontCache::Instance() {
  static FontCache* const cache = g_cache = std::make_unique<FontCache>(Key{}).release();
  return *cache;
}

void FontCache::UseRendering(const FontRendering& rendering) {
  if (g_cache) g_cache->SetRendering(rendering);
  else PendingRendering() = rendering;
}

FontCache::FontCache(Key) {
  fontMap_ = pango_cairo_font_map_new();
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 96.0);
  context_ = pango_font_map_create_context(fontMap_);
  rendering_ = PendingRendering();
  ApplyFontOptions(context_, rendering_);
  pango_context_set_round_glyph_positions(context_, TRUE);
  layout_ = pango_layout_new(context_);
  deviceLayout_ = pango_layout_new(context_);
  layouts_ = std::make_unique<LayoutCache>(context_);
}

FontCache::~FontCache() {
  stockGui_.reset();
  byRequest_.clear();
  measured_.clear();
  metrics_.clear();
  measuredBytes_ = 0;
  layouts_.reset();
  if (layout_) g_object_unref(layout_);
  if (deviceLayout_) g_object_unref(deviceLayout_);
  if (context_) g_object_unref(context_);
  if (fontMap_) g_object_unref(fontMap_);
}

// Pango's font map loads fontconfig's configuration on a thread of its own; asking
// fontconfig for its default one here would load it a second time.
FcConfig* FontCache::Config() {
  return PANGO_IS_FC_FONT_MAP(fontMap_) ? pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(fontMap_)) : nullptr;
}

bool FontCache::FaceInstalled(const std::string& family) { return FontListed(Config(), family.c_str()); }

std::string FontCache::ResolveFace(std::string_view requested) {
  const std::string key = Lower(requested);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;

  // Faces the program asks for, by metric-compatible stand-in.  No free face shares
  // Tahoma's metrics; DejaVu Sans is the nearest in look and x-height, and the layouts
  // that assume Tahoma measure their text rather than hard-code widths.
  static const std::pair<const char*, const char*> kStandIns[] = {
      {"arial", "Liberation Sans"},      {"helvetica", "Liberation Sans"},   {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},     {"courier new", "Liberation Mono"}, {"courier", "Liberation Mono"},
      {"tahoma", "DejaVu Sans"},         {"ms sans serif", "DejaVu Sans"},   {"ms shell dlg", "DejaVu Sans"},
      {"ms shell dlg 2", "DejaVu Sans"}, {"segoe ui", "DejaVu Sans"},        {"verdana", "DejaVu Sans"},
  };
  constexpr const char* kFallback = "DejaVu Sans";

  std::string family;
  if (!key.empty() && FaceInstalled(std::string(requested))) {
    family = std::string(requested);
  } else {
    family = kFallback;
    for (const auto& [from, to] : kStandIns)
      if (key == from && FaceInstalled(to)) family = to;
  }
  faces_.emplace(key, family);
  return family;
}

TEXTMETRICW FontCache::MeasureMetrics(const PangoFontDescription* description) {
  PangoFontMetrics* m = pango_context_get_metrics(context_, description, nullptr);
  TEXTMETRICW tm;
  tm.tmAscent = Pixels(pango_font_metrics_get_ascent(m));
  tm.tmDescent = Pixels(pango_font_metrics_get_descent(m));
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmAveCharWidth = std::max<LONG>(1, Pixels(pango_font_metrics_get_approximate_char_width(m)));
  pango_font_metrics_unref(m);

  pango_layout_set_attributes(layout_, nullptr);
  pango_layout_set_font_description(layout_, description);
  pango_layout_set_text(layout_, "W", 1);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  tm.tmMaxCharWidth = std::max<LONG>(tm.tmAveCharWidth, Pixels(logical.width));
  const double em = pango_font_description_get_size(description) / static_cast<double>(PANGO_SCALE);
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(em)));
  tm.tmExternalLeading = 0;
  tm.tmWeight = pango_font_description_get_weight(description);
  return tm;
}

namespace {
// Fonts differ by family, size, weight and style, so a program uses a handful; the bound
// only keeps one that makes a font for every size it can think of from growing forever.
constexpr std::size_t kMaxMetrics = 256;
}  // namespace

TEXTMETRICW FontCache::Metrics(const PangoFontDescription* description) {
  char* text = pango_font_description_to_string(description);
  std::string key(text);
  g_free(text);
  if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
  if (metrics_.size() >= kMaxMetrics) metrics_.clear();
  return metrics_.emplace(std::move(key), MeasureMetrics(description)).first->second;
}

std::shared_ptr<Font> FontCache::Build(const LOGFONTW& logFont) {
  if (!fontsChecked_) {
    fontsChecked_ = true;
    RequireSomeFont(Config());
  }
  PangoFontDescription* d = pango_font_description_new();
  const std::string family = ResolveFace(FaceName(logFont));
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_weight(d, logFont.lfWeight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, logFont.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

  // Heights beyond what a screen can show are taken as the largest: pango's sizes are
  // ints of 1/1024 pixel, and cairo leaks the fonts it fails to scale.
  const long long height = std::clamp<long long>(logFont.lfHeight, -kMaxCharHeight, kMaxCharHeight);
  int em = height < 0 ? static_cast<int>(-height) : (height == 0 ? kDefaultCharHeight : 0);
  if (height > 0) {
    // A cell height: find the largest character height whose ascent + descent fits it.
    const int cell = static_cast<int>(height);
    pango_font_description_set_absolute_size(d, static_cast<double>(cell) * PANGO_SCALE);
    const LONG full = std::max<LONG>(1, Metrics(d).tmHeight);
    em = std::max(1, static_cast<int>(std::lround(static_cast<double>(cell) * cell / full)) + 1);
    for (; em > 1; --em) {
      pango_font_description_set_absolute_size(d, static_cast<double>(em) * PANGO_SCALE);
      if (Metrics(d).tmHeight <= cell) break;
    }
  }
  em = std::clamp(em, 1, kMaxCharHeight);
  pango_font_description_set_absolute_size(d, static_cast<double>(em) * PANGO_SCALE);
  const TEXTMETRICW metrics = Metrics(d);
  auto font = std::make_shared<Font>(logFont, d, metrics, IdOf(d));
  if (alive_.size() >= sweepAt_) SweepDead();
  alive_[font.get()] = font;
  return font;
}

HFONT FontCache::Create(const LOGFONTW& logFont) {
  const std::wstring key = RequestKey(logFont);
  auto it = byRequest_.find(key);
  if (it == byRequest_.end()) it = byRequest_.emplace(key, Build(logFont)).first;
  ++it->second->handleRefs_;
  return it->second->Handle();
}

bool FontCache::Delete(HFONT handle) {
  std::shared_ptr<Font> font = Find(handle);
  if (!font) return false;
  if (font == stockGui_) return true;
  if (font->handleRefs_ <= 0) return false;
  if (--font->handleRefs_ == 0) {
    auto it = byRequest_.find(RequestKey(font->LogFont()));
    if (it != byRequest_.end() && it->second == font) byRequest_.erase(it);
    // Nothing else holds it: it goes now, and so does its entry, whose weak reference
    // would keep the font's memory (made with it in one block) for the life of the
    // process.  One still selected somewhere leaves its entry to SweepDead.
    if (font.use_count() == 1) alive_.erase(handle);
  }
  return true;
}

std::uint64_t FontCache::IdOf(const PangoFontDescription* description) {
  char* text = pango_font_description_to_string(description);
  std::string key(text);
  g_free(text);
  if (auto it = ids_.find(key); it != ids_.end()) return it->second;
  if (ids_.size() >= kMaxMetrics) ids_.clear();  // fonts alive keep theirs; the next of each is a miss
  return ids_.emplace(std::move(key), nextId_++).first->second;
}

void FontCache::SweepDead() {
  std::erase_if(alive_, [](const auto& entry) { return entry.second.expired(); });
  sweepAt_ = std::max<std::size_t>(kFirstSweep, 2 * alive_.size());
}

std::shared_ptr<Font> FontCache::Find(HGDIOBJ handle) {
  auto it = alive_.find(handle);
  if (it == alive_.end()) return nullptr;
  std::shared_ptr<Font> font = it->second.lock();
  if (!font) alive_.erase(it);
  return font;
}

const std::shared_ptr<Font>& FontCache::StockGuiFont() {
  if (!stockGui_) {
    LOGFONTW lf;
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    stockGui_ = Build(lf);
  }
  return stockGui_;
}

SIZE FontCache::MeasureLine(const Font& font, std::string_view text) {
  std::string key;
  key.reserve(text.size() + sizeof(std::uint64_t));
  const std::uint64_t id = font.Id();
  key.append(reinterpret_cast<const char*>(&id), sizeof id);
  key.append(text);
  if (auto it = measured_.find(key); it != measured_.end()) return it->second;

  pango_layout_set_attributes(layout_, nullptr);
  pango_layout_set_font_description(layout_, font.Description());
  pango_layout_set_width(layout_, -1);
  pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_single_paragraph_mode(layout_, TRUE);
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  NoteLaidOut(text.size());
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  const SIZE size{PANGO_PIXELS_CEIL(logical.width), font.Metrics().tmHeight};
  if (text.size() > kMeasureCacheLongest) return size;
  const std::size_t bytes = key.size() + kMeasureEntryOverhead;
  if (measuredBytes_ + bytes > kMeasureCacheBytes) {
    std::unordered_map<std::string, SIZE>().swap(measured_);
    measuredBytes_ = 0;
  }
  measured_.emplace(std::move(key), size);
  measuredBytes_ += bytes;
  return size;
}

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)  // gcc
#define SX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define SX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(SX_ADDRESS_SANITIZER)
// fontconfig keeps a few blocks of its configuration parse unreachable for the life of
// the process (pango loads it on a worker thread); that is theirs, not a leak of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
