#pragma once
// A device context: the state behind an HDC (selected font, pen, brush, colours, origin,
// clip) and the cairo/pango drawing behind the functions of WinGdi.h.  Inside the window
// system, code may use the UTF-8 members directly instead of the W functions.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/WinGdi.h"
#include "platform/WinTypes.h"
#include "gdi/DeviceScale.h"

using PangoLayout = struct _PangoLayout;

namespace platform {

class DeviceContext {
 public:
  // Draws on `surface` (a top-level window's back buffer).  `origin` is where the
  // window's (0,0) lies on the surface; `clip` is in surface coordinates.  Coordinates
  // are logical pixels; a device scale on the surface maps them to its pixels, each edge
  // snapped to a device pixel (DeviceScale), and text is laid out for the device.
  DeviceContext(cairo_surface_t* surface, POINT origin, RECT clip);
  // For measuring text only; drawing through it does nothing.
  static std::unique_ptr<DeviceContext> Measuring();
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  HDC Handle() { return reinterpret_cast<HDC>(this); }
  static DeviceContext* FromHandle(HDC dc);  // null for an unknown handle

  // UTF-8 text in the selected font and text colour; `format` as DrawTextW's.
  int DrawTextUtf8(std::string_view text, RECT* rect, UINT format);
  SIZE MeasureUtf8(std::string_view text);
  void TextOutUtf8(int x, int y, std::string_view text);

  // The GDI functions' work; see WinGdi.h.
  HGDIOBJ Select(HGDIOBJ object);
  void Fill(const RECT& rect, COLORREF color);
  void Frame(const RECT& rect, COLORREF color);
  // A 1-pixel line from `from` to `to` (end excluded) in the current pen.
  void Line(POINT from, POINT to);
  void DottedLine(POINT from, POINT to, COLORREF color);  // every other pixel, starting on
  void Edge(RECT* rect, UINT edge, UINT flags);
  void FocusRect(const RECT& rect);
  void SetPixelColor(int x, int y, COLORREF color);
  COLORREF PixelColor(int x, int y) const;

  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT position;  // MoveToEx / LineTo

  int Save();
  bool Restore(int level);
  void SetOrigin(POINT origin);
  POINT Origin() const;
  int IntersectClip(const RECT& rect);  // window coordinates
  int ExcludeClip(const RECT& rect);
  int IntersectClip(std::span<const RECT> rects);  // with their union
  RECT ClipBox() const;                            // window coordinates
  bool RectVisible(const RECT& rect) const;        // some of it lies in the clip

  cairo_t* Cairo() { return cr_; }
  const DeviceScale& Scale() const { return scale_; }

  // The rest of WinGdi.h's work.
  HFONT CurrentFont() const;
  HPEN CurrentPen() const;
  HBRUSH CurrentBrush() const;
  TEXTMETRICW TextMetrics() const;
  // ExtTextOutW: ETO_OPAQUE fills `rect` with the background colour, ETO_CLIPPED clips.
  void ExtTextOutUtf8(int x, int y, UINT options, const RECT* rect, std::string_view text);
  void RectangleShape(const RECT& rect);              // current pen and brush
  void PolygonShape(const POINT* points, int count);  // current pen and brush
  void DrawIcon(int x, int y, cairo_surface_t* icon, int width, int height);

 private:
  struct State;
  cairo_t* cr_ = nullptr;
  std::vector<State> saved_;
  std::unique_ptr<State> state_;
  cairo_surface_t* surface_ = nullptr;
  cairo_surface_t* ownedSurface_ = nullptr;  // Measuring() only
  POINT base_;                               // window (0,0) on the surface
  DeviceScale scale_;
  PangoLayout* laidOut_ = nullptr;  // what PrepareLayout laid out, until the next call

  void ApplyTransform();
  void ApplyClip();
  // Combines the clip region with rect (window coordinates) by one of cairo's region operations.
  int ChangeClip(const RECT& rect, cairo_status_t (*combine)(cairo_region_t*, const cairo_rectangle_int_t*));
  bool NothingVisible() const;
  POINT ToSurface(POINT p) const;
  // Paths of window rectangles snapped to device pixels: begin, add, fill or clip.
  void BeginPath();
  void AddRect(const RECT& rect);
  void FillPath(COLORREF color);
  void ClipTo(const RECT& rect);  // inside cairo_save/restore
  void UseDeviceSpace();          // user space in device pixels, until ApplyTransform
  std::uint32_t* PixelAddress(int deviceX, int deviceY) const;
  bool SurfacePointVisible(int surfaceX, int surfaceY) const;
  void FillRaw(const RECT& rect, COLORREF color);
  void PlotLine(POINT from, POINT to, COLORREF color, bool dotted, bool includeEnd);
  // Lays text out in logical pixels, for measuring; -1: no width.  Plain text (no
  // underline, no mnemonic) is laid out once and kept between paints (LayoutCache).
  void PrepareLayout(std::string_view text, UINT format, int width, const std::vector<int>& mnemonicBytes);
  // Draws what PrepareLayout laid out with the same arguments, its top left at (x, y); at
  // a device scale other than 1 it is laid out again for the device's pixels first.
  void DrawLayout(int x, int y, COLORREF color, std::string_view text, UINT format, int width,
                  const std::vector<int>& mnemonicBytes);
};

}  // namespace platform
