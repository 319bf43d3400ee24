#pragma once
// Every font of the process: LOGFONTW requests resolved once and shared by value of the
// request, the face-name mapping, and the pango context, layout and text measurement
// cache that all device contexts draw through.  The window system is single-threaded,
// and so is this.

#include "platform/Presenter.h"
#include "platform/WinGdi.h"
#include "gdi/Font.h"
#include "gdi/LayoutCache.h"

#include <pango/pango.h>

using FcConfig = struct _FcConfig;

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class FontCache {
  struct Key {
    explicit Key() = default;
  };

 public:
  static FontCache& Instance();
  explicit FontCache(Key);  // only Instance() can make one
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // CreateFontIndirectW: an equal request returns the same handle, counted once more.
  HFONT Create(const LOGFONTW& logFont);
  // DeleteObject: false for an unknown handle or one already deleted as often as created.
  // Device contexts that still hold the font keep it alive.
  bool Delete(HFONT handle);
  // The live font behind a handle, or null.
  std::shared_ptr<Font> Find(HGDIOBJ handle);
  // DEFAULT_GUI_FONT: Tahoma, character height 11 px.  Never deleted.
  const std::shared_ptr<Font>& StockGuiFont();

  // The family fontconfig will actually give for a requested face name.
  std::string ResolveFace(std::string_view requested);

  // Antialiasing, hinting and sub-pixel order of all text from now on, as the desktop
  // asks; layouts kept from before are dropped when it changes.
  void SetRendering(const FontRendering& rendering);
  // SetRendering on the cache if there is one, else what it starts with once made: a
  // cache is made only when text is first needed, for its font map starts a thread (and
  // a process that forks before that, as a death test does, must not have one).
  static void UseRendering(const FontRendering& rendering);
  const FontRendering& Rendering() const { return rendering_; }

  PangoContext* Context() { return context_; }
  // A scratch layout on Context(), shared by every device context.
  PangoLayout* Layout() { return layout_; }
  // A second one, for laying text out again in device pixels while Layout() holds the
  // logical measure.
  PangoLayout* DeviceLayout() { return deviceLayout_; }
  // Layouts of plain text kept between paints.
  LayoutCache& Layouts() { return *layouts_; }

  // Logical size in pixels of `text` laid out on one line in `font`; cached, the cache
  // bounded in bytes.
  SIZE MeasureLine(const Font& font, std::string_view text);
  std::size_t MeasureCacheBytes() const { return measuredBytes_; }
  // Bytes of text handed to a layout so far, for tests that check what a change costs.
  void NoteLaidOut(std::size_t bytes) { laidOut_ += bytes; }
  std::uint64_t LaidOut() const { return laidOut_; }

 private:
  std::shared_ptr<Font> Build(const LOGFONTW& logFont);
  TEXTMETRICW MeasureMetrics(const PangoFontDescription* description);
  // MeasureMetrics once per description: measuring asks pango for the whole fallback
  // list of the font, and a program makes the same font again and again (a control
  // re-created, a font released and asked for anew, the stock font beside its twin).
  TEXTMETRICW Metrics(const PangoFontDescription* description);
  bool FaceInstalled(const std::string& family);
  // Drops the entries of fonts that died while still selected somewhere after their last
  // DeleteObject; run when the table has doubled since, so it stays within twice the
  // fonts alive.
  void SweepDead();
  // The identity that keys the measuring and layout caches: one per description, so
  // that a font made again (a form read anew, a control re-created) finds what its twin
  // measured instead of filling the caches with entries nobody asks for again.
  std::uint64_t IdOf(const PangoFontDescription* description);
  // Pango's fontconfig configuration (the first font made checks that it lists some).
  FcConfig* Config();

  PangoFontMap* fontMap_ = nullptr;
  bool fontsChecked_ = false;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  PangoLayout* deviceLayout_ = nullptr;
  std::unique_ptr<LayoutCache> layouts_;
  std::uint64_t nextId_ = 1;
  std::map<std::wstring, std::shared_ptr<Font>> byRequest_;     // fonts with handles
  std::unordered_map<const void*, std::weak_ptr<Font>> alive_;  // every font object
  static constexpr std::size_t kFirstSweep = 64;
  std::size_t sweepAt_ = kFirstSweep;
  std::unordered_map<std::string, std::string> faces_;
  std::unordered_map<std::string, SIZE> measured_;
  std::unordered_map<std::string, TEXTMETRICW> metrics_;  // by pango's description string
  std::unordered_map<std::string, std::uint64_t> ids_;    // likewise
  std::size_t measuredBytes_ = 0;
  std::uint64_t laidOut_ = 0;
  std::shared_ptr<Font> stockGui_;
  FontRendering rendering_;
};

}  // namespace platform
