#pragma once
// Laid-out text kept between paints: a pango layout per font, text and layout setting,
// the least recently used dropped beyond a limit.  A repaint of the same labels then
// shapes nothing again.  Text with attributes (underlines, mnemonics) is not kept.

// Platform headers first: glib defines TRUE and FALSE as macros.
#include "gdi/Font.h"

#include <pango/pango.h>

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

struct LayoutSettings {
  bool singleParagraph = true;
  int width = -1;  // pixels; -1 for no limit
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
  PangoAlignment alignment = PANGO_ALIGN_LEFT;

  // Gives `layout` these settings; within a width it wraps at words, else characters.
  void ApplyTo(PangoLayout* layout) const;
};

class LayoutCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 512;

  explicit LayoutCache(PangoContext* context, std::size_t capacity = kDefaultCapacity);
  ~LayoutCache();
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;

  // The layout of `text` in `font` with `settings`; owned by the cache, valid until the
  // next call.
  PangoLayout* Get(const Font& font, std::string_view text, const LayoutSettings& settings);
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    PangoLayout* layout;
  };

  PangoContext* context_;
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> byKey_;
};

}  // namespace platform
