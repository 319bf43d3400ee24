/*
 * Draws GDI-style shapes, pixels and text on a cairo surface. Callers' coordinates gain base_ and
 * the viewport to become surface coordinates, and the device scale turns those into device pixels.
 * The clip region in State is kept in surface coordinates and is the authority: ApplyClip rebuilds
 * cairo's clip from it after a change, and code that writes pixels directly has to test it itself.
 * Shapes gather rectangles in one path and fill it once. Text goes through PrepareLayout, which
 * leaves its result in laidOut_, and then DrawLayout, with no other PrepareLayout between them.
 */
#include "gdi/DeviceContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/WinUser.h"
#include "gdi/Font.h"
#include "gdi/FontCache.h"
#include "gdi/GdiHandles.h"

namespace platform {

namespace {

// Never destroyed: device contexts held by windows that live until exit are destroyed
// during static destruction, in an order no one controls.
std::unordered_set<const DeviceContext*>& LiveContexts() {
  static std::unordered_set<const DeviceContext*>* const contexts =
      std::make_unique<std::unordered_set<const DeviceContext*>>().release();
  return *contexts;
}

void SetSource(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

cairo_rectangle_int_t CairoRect(LONG left, LONG top, LONG right, LONG bottom) {
  // An inverted rectangle becomes an empty one; its corners are not swapped.
  return {left, top, std::max<LONG>(0, right - left), std::max<LONG>(0, bottom - top)};
}

int RegionKind(const cairo_region_t* region) {
  if (cairo_region_is_empty(region)) return NULLREGION;
  return cairo_region_num_rectangles(region) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int Utf8Length(unsigned char lead) {
  // Told from the lead byte's top bits: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 0xE, so three.
  // A stray continuation byte counts as one.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// "&x" underlines x, "&&" is a literal '&', a trailing '&' is dropped.
std::string StripPrefixes(std::string_view in, std::vector<int>* mnemonics) {
  // The offsets recorded are bytes of the result, not of the input: "A&&B&C" gives "A&BC" with
  // offset 3, the C. Going byte by byte works because '&' cannot occur inside a multi-byte UTF-8
  // sequence.
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '&') {
      out += in[i];
      continue;
    }
    if (i + 1 >= in.size()) break;
    if (in[i + 1] == '&') {
      out += '&';
      ++i;
      continue;
    }
    mnemonics->push_back(static_cast<int>(out.size()));
  }
  return out;
}

// What DrawTextW's `format` asks of a layout `width` pixels wide (-1: no width).
LayoutSettings SettingsFor(UINT format, int width) {
  LayoutSettings settings;
  settings.singleParagraph = (format & DT_SINGLELINE) != 0;
  settings.width = width >= 0 ? width : -1;
  // Cutting needs a width to cut to, so without one DT_END_ELLIPSIS has no effect.
  settings.ellipsize = (format & DT_END_ELLIPSIS) && width >= 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE;
  settings.alignment = (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                       : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                             : PANGO_ALIGN_LEFT;
  return settings;
}

void LayOut(PangoLayout* layout, const Font& font, const PangoFontDescription* description, std::string_view text,
            const LayoutSettings& settings, const std::vector<int>& mnemonicBytes) {
  PangoAttrList* attrs = nullptr;
  if (font.Underline() || font.StrikeOut() || !mnemonicBytes.empty()) {
    attrs = pango_attr_list_new();
    if (font.Underline()) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.StrikeOut()) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    for (int byte : mnemonicBytes) {
      // Keeps the read of text[byte] below within the text.
      if (byte < 0 || static_cast<std::size_t>(byte) >= text.size()) continue;
      PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      a->start_index = static_cast<guint>(byte);
      a->end_index =
          static_cast<guint>(byte + Utf8Length(static_cast<unsigned char>(text[static_cast<std::size_t>(byte)])));
      pango_attr_list_insert(attrs, a);
    }
  }
  // Set even when null: the layout is used again and again, and would otherwise keep the
  // underlines of the text before. The layout holds its own reference to the list, so ours is
  // dropped.
  pango_layout_set_attributes(layout, attrs);
  if (attrs) pango_attr_list_unref(attrs);
  pango_layout_set_font_description(layout, description);
  settings.ApplyTo(layout);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  FontCache::Instance().NoteLaidOut(text.size());
}

// Cairo stores colours multiplied by alpha; this divides it out again, with a / 2 added to round
// to nearest. For 0x80400000, alpha is 128 and red 64: (64 * 255 + 64) / 128 = 128. Alpha 0 has
// nothing to divide by, so the channels go out as stored.
COLORREF Unpremultiply(std::uint32_t px) {
  const std::uint32_t a = px >> 24;
  std::uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  if (a != 0 && a != 255) {
    r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
    g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
    b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
  }
  return RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
}

}  // namespace

// What Save stacks and Restore brings back. Font, pen, brush, viewport and clip are used from here
// directly. The colours, background mode and position live in DeviceContext's own members; Save
// copies them in and Restore copies them out, so between those calls the values here may be out of
// date. The clip region is owned, hence the deep copy.
struct DeviceContext::State {
  std::shared_ptr<Font> font;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT position;
  POINT viewport;
  cairo_region_t* clip = nullptr;  // surface coordinates

  State() = default;
  State(const State& other)
      : font(other.font),
        pen(other.pen),
        brush(other.brush),
        textColor(other.textColor),
        bkColor(other.bkColor),
        bkMode(other.bkMode),
        position(other.position),
        viewport(other.viewport),
        clip(other.clip ? cairo_region_copy(other.clip) : nullptr) {}
  // Swapping with a fresh State leaves the source with a null clip, so the region is destroyed
  // once.
  State(State&& other) noexcept : State() { Swap(other); }
  // Taking the argument by value serves both copying and moving; the old clip region goes with
  // `other` at the end of the call.
  State& operator=(State other) noexcept {
    Swap(other);
    return *this;
  }
  ~State() {
    if (clip) cairo_region_destroy(clip);
  }
  void Swap(State& other) noexcept {
    std::swap(font, other.font);
    std::swap(pen, other.pen);
    std::swap(brush, other.brush);
    std::swap(textColor, other.textColor);
    std::swap(bkColor, other.bkColor);
    std::swap(bkMode, other.bkMode);
    std::swap(position, other.position);
    std::swap(viewport, other.viewport);
    std::swap(clip, other.clip);
  }
};

// `origin` is the surface point where the caller's (0, 0) falls, and `clip` is in surface
// coordinates. The surface stays the caller's: only one put in ownedSurface_ is destroyed by the
// destructor. The scale is read from the surface, so drawing agrees with the way the image was
// made.
DeviceContext::DeviceContext(cairo_surface_t* surface, POINT origin, RECT clip)
    : state_(std::make_unique<State>()), surface_(surface), base_(origin) {
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
  scale_ = DeviceScale(scaleX);
  cr_ = cairo_create(surface);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  state_->font = FontCache::Instance().StockGuiFont();
  state_->pen = MakePenHandle(PS_SOLID, 1, RGB(0, 0, 0));
  state_->brush = MakeBrushHandle(RGB(255, 255, 255));
  const cairo_rectangle_int_t r = CairoRect(clip.left, clip.top, clip.right, clip.bottom);
  state_->clip = cairo_region_create_rectangle(&r);
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    // Holding the region to the image lets an empty region stand for "nothing can be seen", which
    // the drawing methods test before doing any work.
    const cairo_rectangle_int_t bounds{0, 0, scale_.ToLogicalCovering(cairo_image_surface_get_width(surface)),
                                       scale_.ToLogicalCovering(cairo_image_surface_get_height(surface))};
    cairo_region_intersect_rectangle(state_->clip, &bounds);
  }
  ApplyClip();
  LiveContexts().insert(this);
}

// A context for measuring text. Its clip is empty, so NothingVisible holds and the shape and text
// methods return without drawing, while fonts, metrics and layouts work as in any other.
std::unique_ptr<DeviceContext> DeviceContext::Measuring() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  auto dc = std::make_unique<DeviceContext>(surface, POINT{}, RECT{});
  dc->ownedSurface_ = surface;
  return dc;
}

DeviceContext::~DeviceContext() {
  LiveContexts().erase(this);
  cairo_destroy(cr_);
  if (ownedSurface_) cairo_surface_destroy(ownedSurface_);
}

// The handle is only compared with the live contexts and not followed until found there, so null
// or the handle of a destroyed context gives null.
DeviceContext* DeviceContext::FromHandle(HDC dc) {
  auto* candidate = reinterpret_cast<DeviceContext*>(dc);
  return LiveContexts().count(candidate) ? candidate : nullptr;
}

// ---- state

void DeviceContext::ApplyTransform() {
  // Starts from identity so that repeated calls do not add up. The surface's device scale applies
  // beneath this matrix, so the translation is in logical pixels.
  cairo_identity_matrix(cr_);
  cairo_translate(cr_, base_.x + state_->viewport.x, base_.y + state_->viewport.y);
}

// Cairo's clip can only shrink, so it is reset and built anew from the region. The rectangles are
// rounded to whole device pixels first, which is why the path is made in device space. Ends with
// ApplyTransform, so callers get the current viewport as well.
void DeviceContext::ApplyClip() {
  cairo_reset_clip(cr_);
  UseDeviceSpace();
  cairo_new_path(cr_);
  const int n = cairo_region_num_rectangles(state_->clip);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(state_->clip, i, &r);
    const RECT d = scale_.ToDevice(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
    cairo_rectangle(cr_, d.left, d.top, d.right - d.left, d.bottom - d.top);
  }
  // An empty region must hide everything, and a rectangle without area does that.
  if (n == 0) cairo_rectangle(cr_, 0, 0, 0, 0);
  cairo_clip(cr_);
  ApplyTransform();
}

// User space in device pixels; ApplyTransform goes back to the window's logical one.
void DeviceContext::UseDeviceSpace() {
  cairo_identity_matrix(cr_);
  // Cancels the surface's own scale. At factor 1.5, user coordinate 3 becomes 3 / 1.5 = 2, which
  // the surface scales back to device pixel 3.
  if (!scale_.IsIdentity()) cairo_scale(cr_, 1 / scale_.Factor(), 1 / scale_.Factor());
}

void DeviceContext::BeginPath() { cairo_new_path(cr_); }

// The rectangle's device pixels, given in the window's user space: the matrix, and with
// it cairo's font of the moment, stays as it is.
void DeviceContext::AddRect(const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (scale_.IsIdentity()) {
    cairo_rectangle(cr_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return;
  }
  const POINT a = ToSurface({rect.left, rect.top});
  const POINT b = ToSurface({rect.right, rect.bottom});
  const RECT d = scale_.ToDevice(RECT{a.x, a.y, b.x, b.y});
  const double f = scale_.Factor();
  // Turns the rounded device edges back into user coordinates; a.x - rect.left is the whole
  // translation. With factor 1.5, translation 10 and device edge 33 this gives 33 / 1.5 - 10 = 12,
  // and the matrix takes 12 to (12 + 10) * 1.5 = 33 again.
  cairo_rectangle(cr_, d.left / f - (a.x - rect.left), d.top / f - (a.y - rect.top), (d.right - d.left) / f,
                  (d.bottom - d.top) / f);
}

void DeviceContext::FillPath(COLORREF color) {
  SetSource(cr_, color);
  cairo_fill(cr_);
}

// Narrows cairo's clip alone, not the region in State, so it belongs between cairo_save and
// cairo_restore, and SurfacePointVisible knows nothing of it. An empty rectangle hides everything.
// It relies on AddRect, so the matrix must still be the one ApplyTransform set.
void DeviceContext::ClipTo(const RECT& rect) {
  BeginPath();
  if (rect.right > rect.left && rect.bottom > rect.top) AddRect(rect);
  else cairo_rectangle(cr_, 0, 0, 0, 0);
  cairo_clip(cr_);
}

bool DeviceContext::NothingVisible() const { return cairo_region_is_empty(state_->clip); }

POINT DeviceContext::ToSurface(POINT p) const {
  return {p.x + base_.x + state_->viewport.x, p.y + base_.y + state_->viewport.y};
}

// Returns the new depth, counted from 1, which Restore takes as a positive level.
int DeviceContext::Save() {
  State copy(*state_);
  copy.textColor = textColor;
  copy.bkColor = bkColor;
  copy.bkMode = bkMode;
  copy.position = position;
  saved_.push_back(std::move(copy));
  return static_cast<int>(saved_.size());
}

bool DeviceContext::Restore(int level) {
  const long count = static_cast<long>(saved_.size());
  // A positive level is absolute, a negative one counts back from the latest. With three saved, -1
  // gives index 2 and 1 gives index 0. Level 0, or one beyond the stack, fails and changes
  // nothing.
  const long index = level < 0 ? count + level : static_cast<long>(level) - 1;
  if (level == 0 || index < 0 || index >= count) return false;
  *state_ = std::move(saved_[static_cast<std::size_t>(index)]);
  // Drops the restored level and those saved after it.
  saved_.resize(static_cast<std::size_t>(index));
  textColor = state_->textColor;
  bkColor = state_->bkColor;
  bkMode = state_->bkMode;
  position = state_->position;
  // Brings cairo's clip and, through ApplyTransform, its translation in line with the restored
  // state.
  ApplyClip();
  return true;
}

// Moves what is drawn from now on. The clip is in surface coordinates and stays where it is, so
// only the matrix needs renewing.
void DeviceContext::SetOrigin(POINT origin) {
  state_->viewport = origin;
  ApplyTransform();
}

POINT DeviceContext::Origin() const { return state_->viewport; }

int DeviceContext::IntersectClip(const RECT& rect) { return ChangeClip(rect, cairo_region_intersect_rectangle); }

int DeviceContext::ExcludeClip(const RECT& rect) { return ChangeClip(rect, cairo_region_subtract_rectangle); }

// Both corners are taken through the viewport of the moment, so a later SetOrigin does not shift
// the part clipped here. Returns the kind of region that is left.
int DeviceContext::ChangeClip(const RECT& rect,
                              cairo_status_t (*combine)(cairo_region_t*, const cairo_rectangle_int_t*)) {
  const POINT a = ToSurface({rect.left, rect.top});
  const POINT b = ToSurface({rect.right, rect.bottom});
  const cairo_rectangle_int_t r = CairoRect(a.x, a.y, b.x, b.y);
  combine(state_->clip, &r);
  ApplyClip();
  return RegionKind(state_->clip);
}

int DeviceContext::IntersectClip(std::span<const RECT> rects) {
  // The rectangles are united first: intersecting the clip with them one after another would leave
  // only what they have in common. With no rectangles the clip becomes empty.
  cairo_region_t* area = cairo_region_create();
  for (const RECT& rect : rects) {
    const POINT a = ToSurface({rect.left, rect.top});
    const POINT b = ToSurface({rect.right, rect.bottom});
    const cairo_rectangle_int_t r = CairoRect(a.x, a.y, b.x, b.y);
    cairo_region_union_rectangle(area, &r);
  }
  cairo_region_intersect(state_->clip, area);
  cairo_region_destroy(area);
  ApplyClip();
  return RegionKind(state_->clip);
}

bool DeviceContext::RectVisible(const RECT& rect) const {
  const POINT a = ToSurface({rect.left, rect.top});
  const POINT b = ToSurface({rect.right, rect.bottom});
  const cairo_rectangle_int_t r = CairoRect(a.x, a.y, b.x, b.y);
  // Touching the clip in part is enough to count as visible; a rectangle without area does not
  // count.
  return r.width > 0 && r.height > 0 && cairo_region_contains_rectangle(state_->clip, &r) != CAIRO_REGION_OVERLAP_OUT;
}

RECT DeviceContext::ClipBox() const {
  if (cairo_region_is_empty(state_->clip)) return {};
  cairo_rectangle_int_t e;
  cairo_region_get_extents(state_->clip, &e);
  // The reverse of ToSurface: takes the region's bounding box back to the caller's coordinates.
  const LONG dx = base_.x + state_->viewport.x, dy = base_.y + state_->viewport.y;
  return {e.x - dx, e.y - dy, e.x + e.width - dx, e.y + e.height - dy};
}

// The kind of object is found from the handle, and the one it replaces is returned so that the
// caller can select it back. A font is held by shared_ptr and so lives while it is selected here.
// An unknown handle gives null and changes nothing.
HGDIOBJ DeviceContext::Select(HGDIOBJ object) {
  if (IsPenHandle(object)) return std::exchange(state_->pen, object);
  if (IsBrushHandle(object)) return std::exchange(state_->brush, object);
  if (std::shared_ptr<Font> font = FontCache::Instance().Find(object)) {
    HFONT previous = state_->font->Handle();
    state_->font = std::move(font);
    return previous;
  }
  return nullptr;
}

HFONT DeviceContext::CurrentFont() const { return state_->font->Handle(); }
HPEN DeviceContext::CurrentPen() const { return state_->pen; }
HBRUSH DeviceContext::CurrentBrush() const { return state_->brush; }
TEXTMETRICW DeviceContext::TextMetrics() const { return state_->font->Metrics(); }

// ---- pixels

std::uint32_t* DeviceContext::PixelAddress(int deviceX, int deviceY) const {
  // Takes device pixels of the image, not logical ones, and gives null outside it or for a format
  // other than these two, which have four bytes to a pixel. Callers flush the surface before using
  // the address.
  if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  const cairo_format_t format = cairo_image_surface_get_format(surface_);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
  if (deviceX < 0 || deviceY < 0 || deviceX >= cairo_image_surface_get_width(surface_) ||
      deviceY >= cairo_image_surface_get_height(surface_))
    return nullptr;
  unsigned char* data = cairo_image_surface_get_data(surface_);
  if (!data) return nullptr;
  const int stride = cairo_image_surface_get_stride(surface_);
  return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(deviceY) * stride +
                                          static_cast<std::ptrdiff_t>(deviceX) * 4);
}

bool DeviceContext::SurfacePointVisible(int surfaceX, int surfaceY) const {
  return cairo_region_contains_point(state_->clip, surfaceX, surfaceY);
}

void DeviceContext::SetPixelColor(int x, int y, COLORREF color) {
  const POINT s = ToSurface({x, y});
  if (!SurfacePointVisible(s.x, s.y)) return;
  // Cairo requires a flush before its pixels are touched directly, and a mark-dirty call after
  // they are changed.
  cairo_surface_flush(surface_);
  // One logical pixel can cover several device pixels, or share them unevenly at a fractional
  // scale, so a rectangle is filled and not a point.
  const RECT d = scale_.ToDevice(RECT{s.x, s.y, s.x + 1, s.y + 1});
  // COLORREF has red in its low byte and cairo's pixel has blue there, so the channels are placed
  // one by one: RGB(1, 2, 3) becomes 0xFF010203, with full alpha.
  const std::uint32_t value = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
                              (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
  for (LONG dy = d.top; dy < d.bottom; ++dy)
    for (LONG dx = d.left; dx < d.right; ++dx)
      if (std::uint32_t* px = PixelAddress(dx, dy)) *px = value;
  cairo_surface_mark_dirty_rectangle(surface_, d.left, d.top, d.right - d.left, d.bottom - d.top);
}

COLORREF DeviceContext::PixelColor(int x, int y) const {
  const POINT s = ToSurface({x, y});
  if (!SurfacePointVisible(s.x, s.y)) return CLR_INVALID;
  cairo_surface_flush(surface_);
  // Where a logical pixel covers several device pixels, just the one at its converted corner is
  // read.
  const POINT d = scale_.ToDevice(s);
  const std::uint32_t* px = PixelAddress(d.x, d.y);
  return px ? Unpremultiply(*px) : CLR_INVALID;
}

// ---- shapes

void DeviceContext::FillRaw(const RECT& rect, COLORREF color) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  BeginPath();
  AddRect(rect);
  FillPath(color);
}

void DeviceContext::Fill(const RECT& rect, COLORREF color) {
  if (NothingVisible()) return;
  FillRaw(rect, color);
}

void DeviceContext::Frame(const RECT& rect, COLORREF color) {
  const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (NothingVisible() || w <= 0 || h <= 0) return;
  BeginPath();
  // The sides share no pixel: top and bottom take the corners, left and right what lies between.
  // {0,0,5,4} gives {0,0,5,1}, {0,3,5,4}, {0,1,1,3} and {4,1,5,3}. The tests on h and w drop sides
  // that would fall on another one.
  AddRect({rect.left, rect.top, rect.right, rect.top + 1});
  if (h > 1) AddRect({rect.left, rect.bottom - 1, rect.right, rect.bottom});
  if (h > 2) {
    AddRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1});
    if (w > 1) AddRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1});
  }
  FillPath(color);
}

// A solid horizontal or vertical line becomes a single rectangle; others are walked pixel by
// pixel. The pixels are collected in one path and filled together at the end.
void DeviceContext::PlotLine(POINT from, POINT to, COLORREF color, bool dotted, bool includeEnd) {
  if (NothingVisible()) return;
  BeginPath();
  if (!dotted && (from.x == to.x || from.y == to.y)) {
    // [first, last) along the line's axis, the end pixel left out unless asked for.
    const auto span = [includeEnd](LONG a, LONG b) {
      // From 2 to 5 this gives [2, 5), or [2, 6) with the end. From 5 to 2 it gives [3, 6), or [2,
      // 6): the pixel left out is the one at `to`, whichever way the line runs.
      if (a <= b) return std::pair<LONG, LONG>(a, includeEnd ? b + 1 : b);
      return std::pair<LONG, LONG>(includeEnd ? b : b + 1, a + 1);
    };
    if (from.y == to.y) {
      const auto [x0, x1] = span(from.x, to.x);
      if (x1 > x0) AddRect({x0, from.y, x1, from.y + 1});
    } else {
      const auto [y0, y1] = span(from.y, to.y);
      if (y1 > y0) AddRect({from.x, y0, from.x + 1, y1});
    }
  } else {
    const long dx = std::labs(static_cast<long>(to.x) - from.x);
    const long dy = -std::labs(static_cast<long>(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    // Bresenham's walk, with dy held negative so that one error term serves all directions. From
    // (0,0) to (3,1), err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), then (3,1)
    // if the end is wanted.
    long err = dx + dy;
    long x = from.x, y = from.y;
    for (long i = 0;; ++i) {
      const bool atEnd = x == to.x && y == to.y;
      if (atEnd && !includeEnd) break;
      // Dots are counted in steps from the line's start, so the first pixel is drawn, the second
      // is not.
      if (!dotted || i % 2 == 0) {
        const auto px = static_cast<LONG>(x), py = static_cast<LONG>(y);
        AddRect({px, py, px + 1, py + 1});
      }
      if (atEnd) break;
      const long e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
  FillPath(color);
}

void DeviceContext::Line(POINT from, POINT to) {
  PenInfo pen;
  if (!DecodePen(state_->pen, &pen) || pen.style == PS_NULL || NothingVisible()) return;
  // Only a solid pen wider than one pixel is stroked by cairo. Other styles come out one pixel
  // wide whatever their width, with dots and dashes drawn alike.
  if (pen.width <= 1 || pen.style != PS_SOLID) {
    PlotLine(from, to, pen.color, pen.style == PS_DOT || pen.style == PS_DASH, false);
    return;
  }
  cairo_new_path(cr_);
  cairo_set_line_width(cr_, pen.width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  // The half pixel puts the stroke on pixel centres, where cairo's whole coordinates are pixel
  // edges.
  cairo_move_to(cr_, from.x + 0.5, from.y + 0.5);
  cairo_line_to(cr_, to.x + 0.5, to.y + 0.5);
  SetSource(cr_, pen.color);
  cairo_stroke(cr_);
}

void DeviceContext::DottedLine(POINT from, POINT to, COLORREF color) { PlotLine(from, to, color, true, false); }

// Draws up to two one-pixel rings, the outer before the inner, each shrinking r for what follows.
// With both rings, four sides and BF_ADJUST, a visible {0,0,20,10} comes back as {2,2,18,8}.
void DeviceContext::Edge(RECT* rect, UINT edge, UINT flags) {
  RECT r = *rect;
  const bool visible = !NothingVisible();
  const auto draw = [&](COLORREF topLeft, COLORREF bottomRight) {
    if (visible) {
      const LONG w = r.right - r.left, h = r.bottom - r.top;
      if (w <= 0 || h <= 0) return;
      // Top and left stop a pixel short where they meet the right or bottom side, so those two
      // corners take the bottom-right colour.
      if (flags & BF_TOP) FillRaw({r.left, r.top, (flags & BF_RIGHT) ? r.right - 1 : r.right, r.top + 1}, topLeft);
      if (flags & BF_LEFT) FillRaw({r.left, r.top, r.left + 1, (flags & BF_BOTTOM) ? r.bottom - 1 : r.bottom}, topLeft);
      if (flags & BF_BOTTOM) FillRaw({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
      if (flags & BF_RIGHT) FillRaw({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
    // Outside the visibility test, so that BF_ADJUST reports a shrunken rectangle even when the
    // clip is empty.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };

  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (flags & BF_MONO) draw(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    else if (flags & BF_FLAT) draw(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    else if (edge & BDR_RAISEDOUTER) draw(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else draw(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (flags & BF_MONO) draw(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
    else if (flags & BF_FLAT) draw(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    else if (edge & BDR_RAISEDINNER) draw(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
    else draw(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
  }
  if ((flags & BF_MIDDLE) && visible) FillRaw(r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
}

void DeviceContext::FocusRect(const RECT& rect) {
  if (NothingVisible() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  cairo_surface_flush(surface_);
  // Inverting every other pixel of the outline: drawn twice, the rectangle is gone.
  const auto invert = [&](LONG x, LONG y) {
    const POINT s = ToSurface({x, y});
    // The pattern is fixed to the surface and not to the rectangle's corner, so the same outline
    // hits the same pixels after a change of viewport. Pixels are inverted in memory, past cairo's
    // clip, so the region is tested here.
    if (((s.x + s.y) & 1) != 0 || !SurfacePointVisible(s.x, s.y)) return;
    const RECT d = scale_.ToDevice(RECT{s.x, s.y, s.x + 1, s.y + 1});
    for (LONG dy = d.top; dy < d.bottom; ++dy)
      for (LONG dx = d.left; dx < d.right; ++dx)
        if (std::uint32_t* px = PixelAddress(dx, dy)) *px ^= 0x00FFFFFFu;
  };
  for (LONG x = rect.left; x < rect.right; ++x) {
    invert(x, rect.top);
    // A pixel visited twice would be back to its old value. Hence the test for a one-pixel height
    // here, the rows below that leave out the corners, and the test for a one-pixel width there.
    if (rect.bottom - 1 > rect.top) invert(x, rect.bottom - 1);
  }
  for (LONG y = rect.top + 1; y < rect.bottom - 1; ++y) {
    invert(rect.left, y);
    if (rect.right - 1 > rect.left) invert(rect.right - 1, y);
  }
  const POINT a = ToSurface({rect.left, rect.top});
  const RECT d = scale_.ToDevice(RECT{a.x, a.y, a.x + rect.right - rect.left, a.y + rect.bottom - rect.top});
  cairo_surface_mark_dirty_rectangle(surface_, d.left, d.top, d.right - d.left, d.bottom - d.top);
}

void DeviceContext::RectangleShape(const RECT& rect) {
  if (NothingVisible()) return;
  RECT r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
         std::max(rect.top, rect.bottom)};
  PenInfo pen;
  const bool hasPen = DecodePen(state_->pen, &pen) && pen.style != PS_NULL;
  COLORREF brush = 0;
  if (DecodeBrush(state_->brush, &brush)) {
    // The brush fills inside the pen: {0,0,10,10} with a pen of width 2 fills {2,2,8,8}. Without a
    // pen the right and bottom edges lose one pixel, giving {0,0,9,9}.
    if (hasPen) Fill({r.left + pen.width, r.top + pen.width, r.right - pen.width, r.bottom - pen.width}, brush);
    else Fill({r.left, r.top, r.right - 1, r.bottom - 1}, brush);
  }
  if (!hasPen) return;
  if (pen.style == PS_SOLID) {
    // A thick pen is a nest of one-pixel frames growing inwards; Frame ignores those that have
    // shrunk to nothing.
    for (int i = 0; i < pen.width; ++i) Frame({r.left + i, r.top + i, r.right - i, r.bottom - i}, pen.color);
    return;
  }
  const POINT corners[] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
  // Each side leaves out its end, which the next side draws as its first dot, so the corners are
  // always marked.
  for (int i = 0; i < 4; ++i) PlotLine(corners[i], corners[(i + 1) % 4], pen.color, true, false);
}

void DeviceContext::PolygonShape(const POINT* points, int count) {
  if (!points || count < 2 || NothingVisible()) return;
  COLORREF brush = 0;
  if (count > 2 && DecodeBrush(state_->brush, &brush)) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x + 0.5, points[0].y + 0.5);
    for (int i = 1; i < count; ++i) cairo_line_to(cr_, points[i].x + 0.5, points[i].y + 0.5);
    cairo_close_path(cr_);
    // Areas that the outline encloses twice stay unfilled. The winding rule is put back afterwards
    // because the other shapes fill through the same context, and under even-odd their rectangles
    // would cancel out where they overlap.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    SetSource(cr_, brush);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
  PenInfo pen;
  if (!DecodePen(state_->pen, &pen) || pen.style == PS_NULL) return;
  // The modulo closes the outline from the last point to the first. Two points make a plain line,
  // gone over both ways.
  for (int i = 0; i < count; ++i) PlotLine(points[i], points[(i + 1) % count], pen.color, pen.style != PS_SOLID, true);
}

void DeviceContext::DrawIcon(int x, int y, cairo_surface_t* icon, int width, int height) {
  if (!icon || NothingVisible() || cairo_surface_get_type(icon) != CAIRO_SURFACE_TYPE_IMAGE) return;
  const int iw = cairo_image_surface_get_width(icon), ih = cairo_image_surface_get_height(icon);
  if (iw <= 0 || ih <= 0) return;
  // A size of zero or less means the icon's own.
  if (width <= 0) width = iw;
  if (height <= 0) height = ih;
  cairo_save(cr_);
  // Has to come before the translation and scaling below, since AddRect works out its rectangle
  // for the plain window matrix. It also bounds the paint: with the padded extend mode the icon's
  // edge pixels go on without end, which keeps a scaled icon's border from fading out.
  ClipTo({x, y, x + width, y + height});
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, static_cast<double>(width) / iw, static_cast<double>(height) / ih);
  cairo_set_source_surface(cr_, icon, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_),
                           width == iw && height == ih ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// ---- text

void DeviceContext::PrepareLayout(std::string_view text, UINT format, int width,
                                  const std::vector<int>& mnemonicBytes) {
  // Leaves the layout in laidOut_ for DrawLayout and for DrawTextUtf8's measuring. Plain text
  // comes from the cache of layouts; text with underlines or strike-out is laid out anew in the
  // shared layout, as those attributes are not among what the cache is asked for.
  const Font& font = *state_->font;
  const LayoutSettings settings = SettingsFor(format, width);
  if (!font.Underline() && !font.StrikeOut() && mnemonicBytes.empty()) {
    laidOut_ = FontCache::Instance().Layouts().Get(font, text, settings);
    return;
  }
  laidOut_ = FontCache::Instance().Layout();
  LayOut(laidOut_, font, font.Description(), text, settings, mnemonicBytes);
}

void DeviceContext::DrawLayout(int x, int y, COLORREF color, std::string_view text, UINT format, int width,
                               const std::vector<int>& mnemonicBytes) {
  Font& font = *state_->font;
  if (scale_.IsIdentity()) {
    PangoLayout* layout = laidOut_;
    const int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));
    cairo_new_path(cr_);
    // Puts the baseline at the font's ascent below y, even if a fallback font made the layout's
    // line taller. With y 10, ascent 12 and a layout baseline of 14, the layout starts at 8 and
    // its baseline is at 22.
    cairo_move_to(cr_, x, y + font.Metrics().tmAscent - baseline);
    SetSource(cr_, color);
    pango_cairo_show_layout(cr_, layout);
    cairo_new_path(cr_);
    return;
  }
  // The text keeps the place and size its logical layout gave it, which is what was
  // measured; each line of it is laid out again at the device's size, so that glyphs and
  // advances are hinted for the pixels they land on, then spaced to the logical width.
  PangoLayout* logical = laidOut_;
  PangoLayout* device = FontCache::Instance().DeviceLayout();
  const PangoFontDescription* description = font.Description(scale_.Factor());
  const POINT s = ToSurface({x, y});
  UseDeviceSpace();
  cairo_new_path(cr_);
  SetSource(cr_, color);
  if (pango_layout_is_ellipsized(logical)) {
    // What the ellipsis leaves out depends on the widths; let the device's decide.
    const int left = scale_.ToDevice(s.x);
    // The width is the difference of two converted positions, so the text ends at the device pixel
    // where the rectangle's right edge falls, without a rounding error of its own.
    LayOut(device, font, description, text, SettingsFor(format, scale_.ToDevice(s.x + width) - left), mnemonicBytes);
    cairo_move_to(cr_, left,
                  scale_.ToDevice(s.y + font.Metrics().tmAscent) - PANGO_PIXELS(pango_layout_get_baseline(device)));
    pango_cairo_show_layout(cr_, device);
  } else {
    // Chosen so that the first line's baseline falls at the font's ascent below s.y; later lines
    // keep their logical distance from it.
    const double top = s.y + font.Metrics().tmAscent - PANGO_PIXELS(pango_layout_get_baseline(logical));
    const char* all = pango_layout_get_text(logical);
    std::vector<int> marks;
    PangoLayoutIter* it = pango_layout_get_iter(logical);
    do {
      const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
      // In a do-while, continue goes on to the condition, so the iterator still moves past an
      // empty line.
      if (line->length <= 0) continue;
      const std::string_view slice(all + line->start_index, static_cast<std::size_t>(line->length));
      marks.clear();
      for (int byte : mnemonicBytes)
        if (byte >= line->start_index && byte < line->start_index + line->length)
          marks.push_back(byte - line->start_index);
      // The slice is laid out as a single line with no width: the logical layout has already
      // chosen the breaks, and `want` supplies the alignment. Marks were moved to count from the
      // slice's start, so byte 12 in a line starting at 10 is 2.
      LayOut(device, font, description, slice, SettingsFor(DT_SINGLELINE, -1), marks);
      PangoRectangle want, have;
      pango_layout_iter_get_line_extents(it, nullptr, &want);
      pango_layout_get_extents(device, nullptr, &have);
      const long graphemes = g_utf8_strlen(slice.data(), static_cast<gssize>(slice.size()));
      const int target = static_cast<int>(std::lround(want.width * scale_.Factor()));
      // A single character has no gap to widen, and would make the divisor below zero.
      if (graphemes > 1 && have.width != target) {
        PangoAttrList* attrs = pango_layout_get_attributes(device);
        attrs = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
        // Spreads the difference over the gaps, in Pango units. For a target of 20480, a width of
        // 19456 and five characters, each gap gets 1024 / 4 = 256, a quarter of a pixel. The
        // attributes are copied first, so underlines set by LayOut stay.
        pango_attr_list_insert(
            attrs, pango_attr_letter_spacing_new(static_cast<int>((target - have.width) / (graphemes - 1))));
        pango_layout_set_attributes(device, attrs);
        pango_attr_list_unref(attrs);
      }
      const double baseline = top + static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
      cairo_move_to(cr_, scale_.Snap(s.x + static_cast<double>(want.x) / PANGO_SCALE),
                    scale_.Snap(baseline) - PANGO_PIXELS(pango_layout_get_baseline(device)));
      pango_cairo_show_layout(cr_, device);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }
  cairo_new_path(cr_);
  // UseDeviceSpace replaced the matrix; later drawing expects the logical one.
  ApplyTransform();
}

SIZE DeviceContext::MeasureUtf8(std::string_view text) {
  return FontCache::Instance().MeasureLine(*state_->font, text);
}

void DeviceContext::TextOutUtf8(int x, int y, std::string_view text) { ExtTextOutUtf8(x, y, 0, nullptr, text); }

void DeviceContext::ExtTextOutUtf8(int x, int y, UINT options, const RECT* rect, std::string_view text) {
  if (NothingVisible()) return;
  // Done before the empty-text return and before clipping: with ETO_OPAQUE and no text this simply
  // fills the rectangle.
  if ((options & ETO_OPAQUE) && rect) Fill(*rect, bkColor);
  if (text.empty()) return;
  const bool clipped = (options & ETO_CLIPPED) && rect;
  if (clipped) {
    cairo_save(cr_);
    ClipTo(*rect);
  }
  if (bkMode == OPAQUE) {
    const SIZE size = MeasureUtf8(text);
    Fill({x, y, x + size.cx, y + size.cy}, bkColor);
  }
  static const std::vector<int> kNoMnemonics;
  PrepareLayout(text, DT_SINGLELINE | DT_NOPREFIX, -1, kNoMnemonics);
  DrawLayout(x, y, textColor, text, DT_SINGLELINE | DT_NOPREFIX, -1, kNoMnemonics);
  if (clipped) cairo_restore(cr_);
}

int DeviceContext::DrawTextUtf8(std::string_view text, RECT* rect, UINT format) {
  if (!rect) return 0;
  std::vector<int> mnemonics;
  std::string shown = (format & DT_NOPREFIX) ? std::string(text) : StripPrefixes(text, &mnemonics);
  // The '&' characters are already gone from the text; this drops just the underlines.
  if (format & DT_HIDEPREFIX) mnemonics.clear();
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  // Line breaks turn into spaces one byte for one, so the mnemonic offsets still hold.
  if (singleLine)
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  else shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());

  const int rectWidth = rect->right - rect->left, rectHeight = rect->bottom - rect->top;
  const bool calc = (format & DT_CALCRECT) != 0;
  // When true, Pango gets the rectangle's width and does the wrapping, cutting and alignment
  // within it. Otherwise the text is laid out at its natural width and x is worked out below.
  // Measuring with DT_CALCRECT uses the width for word breaks only.
  const bool constrained = (format & DT_WORDBREAK) || (!calc && (format & DT_END_ELLIPSIS)) ||
                           (!singleLine && !calc && (format & (DT_CENTER | DT_RIGHT)));
  const int width = constrained ? std::max(0, rectWidth) : -1;
  PrepareLayout(shown, format, width, mnemonics);

  PangoRectangle logical;
  pango_layout_get_pixel_extents(laidOut_, nullptr, &logical);
  const int lineHeight = state_->font->Metrics().tmHeight;
  // Empty text still counts as one line high, but has no width.
  const int textWidth = shown.empty() ? 0 : logical.width;
  const int textHeight = shown.empty() ? lineHeight : std::max(lineHeight, logical.height);

  if (calc) {
    // The top left corner stays, and nothing is drawn.
    rect->right = rect->left + textWidth;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }

  int x = rect->left;
  int y = rect->top;
  if (!constrained) {
    // Text of 40 in a width of 100 starts at 30. Text of 140 starts at -20, overhanging both sides
    // equally; the clip below cuts it unless DT_NOCLIP is given.
    if (format & DT_CENTER) x = rect->left + (rectWidth - textWidth) / 2;
    else if (format & DT_RIGHT) x = rect->right - textWidth;
  }
  if (singleLine) {
    if (format & DT_VCENTER) y = rect->top + (rectHeight - textHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - textHeight;
  }
  // With vertical placement the result runs from the rectangle's top to the text's bottom: height
  // 30 and text 16 put y 7 down, giving 23. It is worked out before the visibility test, so a
  // hidden context returns the same height.
  const int result = singleLine && (format & (DT_VCENTER | DT_BOTTOM)) ? y + textHeight - rect->top : textHeight;
  if (NothingVisible() || shown.empty()) return result;

  const bool clip = !(format & DT_NOCLIP);
  if (clip) {
    cairo_save(cr_);
    ClipTo({rect->left, rect->top, rect->left + std::max(0, rectWidth), rect->top + std::max(0, rectHeight)});
  }
  if (bkMode == OPAQUE) {
    // Where Pango did the aligning, x is still the rectangle's left edge and logical.x says how
    // far in the text begins.
    const int left = x + (constrained ? logical.x : 0);
    Fill({left, y, left + textWidth, y + textHeight}, bkColor);
  }
  DrawLayout(x, y, textColor, shown, format, width, mnemonics);
  if (clip) cairo_restore(cr_);
  return result;
}

}  // namespace platform
