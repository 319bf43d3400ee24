/*
 * Keeps finished pango layouts in a list ordered by last use, with a hash map from key to list
 * node for the look-up. Get moves a hit to the front; on a miss it drops the back entry if the
 * cache is full, then builds and stores a new layout. Each entry owns one reference to its layout,
 * released on eviction or in the destructor.
 */
#include "gdi/LayoutCache.h"

#include <cstdint>

namespace platform {

namespace {

// The font id and four settings fill a fixed-size prefix, so the text after it needs no separator
// and cannot be confused with the settings.
std::string KeyOf(const Font& font, std::string_view text, const LayoutSettings& s) {
  std::string key;
  key.reserve(text.size() + 24);
  const std::uint64_t id = font.Id();
  const std::int32_t fields[] = {s.width, s.singleParagraph ? 1 : 0, static_cast<std::int32_t>(s.ellipsize),
                                 static_cast<std::int32_t>(s.alignment)};
  key.append(reinterpret_cast<const char*>(&id), sizeof id);
  key.append(reinterpret_cast<const char*>(fields), sizeof fields);
  key.append(text);
  return key;
}

}  // namespace

LayoutCache::LayoutCache(PangoContext* context, std::size_t capacity)
    : context_(context), capacity_(capacity < 1 ? 1 : capacity) {}

LayoutCache::~LayoutCache() {
  for (Entry& e : entries_) g_object_unref(e.layout);
}

void LayoutSettings::ApplyTo(PangoLayout* layout) const {
  pango_layout_set_single_paragraph_mode(layout, singleParagraph);
  pango_layout_set_width(layout, width >= 0 ? width * PANGO_SCALE : -1);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout, ellipsize);
  pango_layout_set_alignment(layout, alignment);
}

PangoLayout* LayoutCache::Get(const Font& font, std::string_view text, const LayoutSettings& settings) {
  std::string key = KeyOf(font, text, settings);
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->layout;
  }
  if (entries_.size() >= capacity_) {
    Entry& oldest = entries_.back();
    // The map's key is a view into the entry's own string, so it must leave the map before
    // pop_back frees that string.
    byKey_.erase(oldest.key);
    g_object_unref(oldest.layout);
    entries_.pop_back();
  }
  PangoLayout* layout = pango_layout_new(context_);
  pango_layout_set_font_description(layout, font.Description());
  settings.ApplyTo(layout);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  entries_.push_front(Entry{std::move(key), layout});
  byKey_.emplace(entries_.front().key, entries_.begin());
  return layout;
}

}  // namespace platform
