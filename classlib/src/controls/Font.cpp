#include "classlib/controls/Font.h"

#include <algorithm>
#include <cmath>

#include "classlib/rtl/ClassBuilder.h"
#include "platform/TextConv.h"

SX_DEFINE_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)

SX_DEFINE_INTEGER_TYPE(TFontCharset,
                       {
                           {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
                           {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
                           {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
                           {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
                           {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
                           {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
                           {"OEM_CHARSET", 255},
                       })

SX_IMPLEMENT_CLASS(TFont) {
  c.Property("Charset", &TFont::Charset, &TFont::SetCharset);
  c.Property("Color", &TFont::Color, &TFont::SetColor);
  c.Property("Height", &TFont::Height, &TFont::SetHeight);
  c.Property("Name", &TFont::Name, &TFont::SetName);
  // Derived from Height, so only Height is stored.
  c.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  c.Property("Style", &TFont::Style, &TFont::SetStyle);
}

TFont::TFont() = default;

TFont::~TFont() { ReleaseHandle(); }

void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    const bool same = FCharset == f->FCharset && FColor == f->FColor && FHeight == f->FHeight && FName == f->FName &&
                      FStyle == f->FStyle;
    if (same) return;
    FCharset = f->FCharset;
    FColor = f->FColor;
    FHeight = f->FHeight;
    FName = f->FName;
    FStyle = f->FStyle;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TFont::SetCharset(TFontCharset Value) {
  if (FCharset == Value) return;
  FCharset = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

void TFont::SetName(const String& Value) {
  // An empty name is ignored and the font keeps its face.
  if (FName == Value || Value.empty()) return;
  FName = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

// At 96 pixels per inch a Height of -11 gives 8.25, so size 8; a positive Height gives a negative
// size.
int TFont::Size() const {
  const double points = -static_cast<double>(FHeight) * 72.0 / kPixelsPerInch;
  return static_cast<int>(std::lround(points));
}

void TFont::SetSize(int Value) {
  // At 96 pixels per inch size 8 gives 10.67, rounded to 11, so Height becomes -11.
  SetHeight(-static_cast<int>(std::lround(static_cast<double>(Value) * kPixelsPerInch / 72.0)));
}

LOGFONTW TFont::LogFont() const {
  LOGFONTW lf;
  lf.lfHeight = FHeight;
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(FCharset);
  const std::wstring face = platform::Utf8ToWide(FName);
  // Cuts a long face name to leave room for the terminating zero.
  const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), n, lf.lfFaceName);
  lf.lfFaceName[n] = L'\0';
  return lf;
}

HFONT TFont::Handle() {
  if (!FHandle || FHandleStale) {
    const LOGFONTW lf = LogFont();
    HFONT old = FHandle;
    FHandle = CreateFontIndirectW(&lf);
    FHandleStale = false;
    // The old font is deleted here, so callers must not keep a handle across a change.
    if (old) DeleteObject(old);
  }
  return FHandle;
}

void TFont::EndUpdate() {
  // Only the outermost call notifies, once, and only if something changed; a surplus call does
  // nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedWhileUpdating) {
    FChangedWhileUpdating = false;
    OnChange(this);
  }
}

void TFont::Changed() {
  // Set even during an update, so Handle is already right before OnChange fires.
  FHandleStale = true;
  if (FUpdateCount > 0) {
    FChangedWhileUpdating = true;
    return;
  }
  OnChange(this);
}

void TFont::ReleaseHandle() {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
}
