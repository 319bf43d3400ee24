#pragma once
// TFont: a control's font as streamed (Charset, Color, Height, Name, Style; Size is
// derived from Height at 96 pixels per inch).  Owns the window system's font made from
// it, re-made after every change; OnChange tells the control.

#include <cstdint>

#include "classlib/controls/Graphics.h"
#include "classlib/classes/Persistent.h"
#include "platform/WinGdi.h"

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
SX_DECLARE_ENUM(TFontStyle)
using TFontStyles = TSet<TFontStyle>;

// A character set number; DEFAULT_CHARSET, ANSI_CHARSET ... in the form text.
enum TFontCharset : std::uint8_t {};
SX_DECLARE_INTEGER_TYPE(TFontCharset)

class TFont : public TPersistent {
  SX_DECLARE_CLASS(TFont, TPersistent)
 public:
  static constexpr int kPixelsPerInch = 96;

  TFont();
  ~TFont() override;

  void Assign(TPersistent* Source) override;

  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Negative: character height in pixels; positive: cell height.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  const String& Name() const { return FName; }
  void SetName(const String& Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  int Size() const;
  void SetSize(int Value);

  // The window system's font; made on first use and again after a change (the old one
  // lives until then, so a window never holds a deleted font), owned by this object.
  HFONT Handle();
  LOGFONTW LogFont() const;

  // Between BeginUpdate and EndUpdate changes are collected into one OnChange.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  TNotifyEvent OnChange;

 private:
  void Changed();
  void ReleaseHandle();

  TFontCharset FCharset = static_cast<TFontCharset>(DEFAULT_CHARSET);
  TColor FColor = clWindowText;
  int FHeight = -11;
  String FName = "Tahoma";
  TFontStyles FStyle;
  HFONT FHandle = nullptr;
  bool FHandleStale = false;
  int FUpdateCount = 0;
  bool FChangedWhileUpdating = false;
};
