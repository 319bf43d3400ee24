/*
 * Answers Win32 GDI calls by passing them to the DeviceContext behind an HDC. A drawing or state
 * call first turns the handle into a DeviceContext, returns its failure value if there is none or
 * an argument is unusable, and only then acts. Text is converted to UTF-8 on the way. Colours,
 * background mode and the current position are plain members read and written here, while origin,
 * clip and saved states go through the DeviceContext's methods. Brush and pen handles are made and
 * recognized by helper functions; fonts live in the FontCache.
 */
#include "platform/WinGdi.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/TextConv.h"
#include "gdi/DeviceContext.h"
#include "gdi/FontCache.h"
#include "gdi/GdiHandles.h"
#include "gdi/IconData.h"
#include "gdi/IconPixels.h"

using platform::DeviceContext;
using platform::FontCache;

namespace {

// A negative count means text up to its terminator; otherwise exactly `count` characters are
// taken, embedded nulls included. Null text gives an empty string whatever the count, so callers
// that must refuse null text with a count check for it first.
std::string Utf8(LPCWSTR text, int count) {
  if (!text) return {};
  const std::size_t n = count < 0 ? std::wcslen(text) : static_cast<std::size_t>(count);
  return platform::WideToUtf8(std::wstring_view(text, n));
}

// Puts swapped edges in order: (30, 5, 10, 20) becomes {10, 5, 30, 20}. The clip calls use it so
// that corners given in reverse still name the same area.
RECT Normalized(int left, int top, int right, int bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// One setting of the DC's state: the old value after setting the new, or `failed` for
// a handle that is no DC.
template <class T>
T Exchange(HDC dc, T DeviceContext::*setting, T value, T failed) {
  // The pointer to member selects the field, so one template serves settings of different types,
  // each with its own failure value.
  DeviceContext* d = DeviceContext::FromHandle(dc);
  return d ? std::exchange(d->*setting, value) : failed;
}

template <class T>
T Read(HDC dc, T DeviceContext::*setting, T failed) {
  const DeviceContext* d = DeviceContext::FromHandle(dc);
  return d ? d->*setting : failed;
}

}  // namespace

// ---- objects

HBRUSH CreateSolidBrush(COLORREF color) { return platform::MakeBrushHandle(color); }

HPEN CreatePen(int style, int width, COLORREF color) { return platform::MakePenHandle(style, width, color); }

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  return FontCache::Instance().Create(*font);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Any non-zero value counts as set. A plain cast to BYTE would keep only the low byte and turn
  // 256 into 0.
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH: return platform::MakeBrushHandle(RGB(255, 255, 255));
    case BLACK_BRUSH: return platform::MakeBrushHandle(RGB(0, 0, 0));
    case NULL_BRUSH: return platform::NullBrushHandle();
    case WHITE_PEN: return platform::MakePenHandle(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN: return platform::MakePenHandle(PS_SOLID, 1, RGB(0, 0, 0));
    case NULL_PEN: return platform::MakePenHandle(PS_NULL, 0, 0);
    case DEFAULT_GUI_FONT: return FontCache::Instance().StockGuiFont()->Handle();
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  // Brushes and pens have nothing to release here, so deleting one only reports success. What
  // remains is taken for a font, and the FontCache decides whether the handle was one.
  if (platform::IsBrushHandle(object) || platform::IsPenHandle(object)) return TRUE;
  return FontCache::Instance().Delete(object) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  return d && object ? d->Select(object) : nullptr;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
  const auto font = FontCache::Instance().Find(object);
  if (!font) return 0;
  // A null buffer asks for the size needed. With a buffer, a smaller `size` copies just that many
  // leading bytes, and a larger one is cut to sizeof(LOGFONTW); the return value is the number
  // copied.
  if (!buffer) return static_cast<int>(sizeof(LOGFONTW));
  const int n = std::min(size, static_cast<int>(sizeof(LOGFONTW)));
  if (n <= 0) return 0;
  std::memcpy(buffer, &font->LogFont(), static_cast<std::size_t>(n));
  return n;
}

// ---- state

COLORREF SetTextColor(HDC dc, COLORREF color) { return Exchange(dc, &DeviceContext::textColor, color, CLR_INVALID); }

COLORREF GetTextColor(HDC dc) { return Read(dc, &DeviceContext::textColor, CLR_INVALID); }

COLORREF SetBkColor(HDC dc, COLORREF color) { return Exchange(dc, &DeviceContext::bkColor, color, CLR_INVALID); }

int SetBkMode(HDC dc, int mode) {
  // An unknown mode is refused before the DC is touched, with the same 0 that a bad handle gives.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DeviceContext::bkMode, mode, 0);
}

int SaveDC(HDC dc) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  return d ? d->Save() : 0;
}

BOOL RestoreDC(HDC dc, int savedDC) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  return d && d->Restore(savedDC) ? TRUE : FALSE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d) return FALSE;
  if (old) *old = d->Origin();
  d->SetOrigin({x, y});
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d) return FALSE;
  // Copied before the change, since both the reported old origin and the new one derive from it:
  // (10, 20) moved by (5, -3) becomes (15, 17).
  const POINT o = d->Origin();
  if (old) *old = o;
  d->SetOrigin({o.x + dx, o.y + dy});
  return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  return d ? d->IntersectClip(Normalized(left, top, right, bottom)) : ERROR_REGION;
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  return d ? d->ExcludeClip(Normalized(left, top, right, bottom)) : ERROR_REGION;
}

int GetClipBox(HDC dc, RECT* rect) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d || !rect) return ERROR_REGION;
  *rect = d->ClipBox();
  // The result is judged by the bounding box alone, so a clip with a hole cut by ExcludeClipRect
  // still reports SIMPLEREGION. The rectangle is written even when it is empty.
  return rect->right > rect->left && rect->bottom > rect->top ? SIMPLEREGION : NULLREGION;
}

// ---- shapes

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  COLORREF color = 0;
  if (!d || !rect || !platform::DecodeBrush(brush, &color)) return 0;
  d->Fill(*rect, color);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  COLORREF color = 0;
  if (!d || !rect || !platform::DecodeBrush(brush, &color)) return 0;
  d->Frame(*rect, color);
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d) return FALSE;
  d->RectangleShape({left, top, right, bottom});
  return TRUE;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d || !rect) return FALSE;
  // The rectangle goes by pointer so that Edge can shrink it for BF_ADJUST; the classic controls
  // in Theme.cpp go on with the shrunken one.
  d->Edge(rect, edge, flags);
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d || !rect) return FALSE;
  d->FocusRect(*rect);
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d) return FALSE;
  if (old) *old = d->position;
  d->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d) return FALSE;
  // Drawn from the old position before that moves to the end point, so successive calls join up:
  // after MoveToEx to (0, 0), LineTo (10, 0) and LineTo (10, 10) draw two connected segments.
  d->Line(d->position, {x, y});
  d->position = {x, y};
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d) return CLR_INVALID;
  // Reading the pixel first serves as the test of whether the point can be written; if it has no
  // colour, nothing is drawn.
  if (d->PixelColor(x, y) == CLR_INVALID) return CLR_INVALID;
  d->SetPixelColor(x, y, color);
  // The top byte is dropped, so a successful result cannot equal CLR_INVALID.
  return color & 0xFFFFFFu;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  return d ? d->PixelColor(x, y) : CLR_INVALID;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d || !points || count < 2) return FALSE;
  d->PolygonShape(points, count);
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT /*step*/, HBRUSH flicker,
                UINT /*flags*/) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  // The handle is a pointer to IconData, so the check must come before the cast and the reads
  // below.
  if (!d || !platform::IsLiveIcon(icon)) return FALSE;
  const auto* data = reinterpret_cast<const platform::IconData*>(icon);
  const int w = width > 0 ? width : cairo_image_surface_get_width(data->Base());
  const int h = height > 0 ? height : cairo_image_surface_get_height(data->Base());
  COLORREF back = 0;
  // The background goes down before the icon is drawn over it. A brush that yields no colour is
  // skipped and the icon is still drawn.
  if (flicker && platform::DecodeBrush(flicker, &back)) d->Fill({x, y, x + w, y + h}, back);
  // The image is chosen by its width in device pixels but placed in logical ones: if the scale
  // takes 16 to 32, ForWidth is asked for 32 while the icon still covers 16.
  d->DrawIcon(x, y, data->ForWidth(d->Scale().ToDevice(w)), w, h);
  return TRUE;
}

// ---- text

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  // A negative count is refused here, because Utf8 would take it as text up to the terminator;
  // DrawTextW lets it through for just that meaning.
  if (!d || count < 0 || (!text && count > 0)) return FALSE;
  d->TextOutUtf8(x, y, Utf8(text, count));
  return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* /*dx*/) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  // Null text with a count of 0 is allowed, so that a call can be about the rectangle alone, as
  // with ETO_OPAQUE.
  if (!d || (!text && count > 0)) return FALSE;
  d->ExtTextOutUtf8(x, y, options, rect, Utf8(text, static_cast<int>(count)));
  return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d || !rect || (!text && count != 0)) return 0;
  return d->DrawTextUtf8(Utf8(text, count), rect, format);
}

// Measures the same UTF-8 string that TextOutW would draw for these arguments.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d || !size || count < 0 || (!text && count > 0)) return FALSE;
  *size = d->MeasureUtf8(Utf8(text, count));
  return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  DeviceContext* d = DeviceContext::FromHandle(dc);
  if (!d || !metrics) return FALSE;
  *metrics = d->TextMetrics();
  return TRUE;
}
