#pragma once
// Format: printf-like formatting with the original's specifiers.
//
//   "%" [index ":"] ["-"] [width] ["." precision] type
//   type: d (signed decimal), u (unsigned decimal), x / X (hexadecimal), s (string),
//         f, e, g (floating point), p (pointer), % (a percent sign)
//   width and precision may be "*", taking the value from the next argument.
// For d, u and x the precision is the minimum number of digits (zero-padded; a minus
// sign stays in front of the zeros); for s it is the maximum number of characters.
// A specifier that does not fit its argument, or a missing argument, raises
// EConvertError quoting the format string.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "classlib/rtl/Exception.h"

// One argument of Format; converts implicitly from the usual scalar and string types.
class TVarRec {
 public:
  enum class TKind { Integer, Unsigned, Float, String, Char, Pointer, Boolean };

  TVarRec(int v) : FKind(TKind::Integer), FInt(v) {}
  TVarRec(long v) : FKind(TKind::Integer), FInt(v) {}
  TVarRec(long long v) : FKind(TKind::Integer), FInt(v) {}
  TVarRec(unsigned v) : FKind(TKind::Unsigned), FUInt(v) {}
  TVarRec(unsigned long v) : FKind(TKind::Unsigned), FUInt(v) {}
  TVarRec(unsigned long long v) : FKind(TKind::Unsigned), FUInt(v) {}
  TVarRec(double v) : FKind(TKind::Float), FFloat(v) {}
  TVarRec(char v) : FKind(TKind::Char), FStr(1, v) {}
  TVarRec(bool v) : FKind(TKind::Boolean), FInt(v ? 1 : 0) {}
  TVarRec(const char* v) : FKind(TKind::String), FStr(v ? v : "") {}
  TVarRec(std::string_view v) : FKind(TKind::String), FStr(v) {}
  TVarRec(const String& v) : FKind(TKind::String), FStr(v) {}
  TVarRec(const void* v) : FKind(TKind::Pointer), FPtr(v) {}

  TKind Kind() const { return FKind; }
  std::int64_t AsInteger() const { return FInt; }
  std::uint64_t AsUnsigned() const { return FUInt; }
  double AsFloat() const { return FFloat; }
  const String& AsString() const { return FStr; }
  const void* AsPointer() const { return FPtr; }

 private:
  TKind FKind;
  std::int64_t FInt = 0;
  std::uint64_t FUInt = 0;
  double FFloat = 0;
  String FStr;
  const void* FPtr = nullptr;
};

String Format(std::string_view Fmt, std::initializer_list<TVarRec> Args);

// Conversions of the original's SysUtils that the layers above use.
String IntToStr(std::int64_t Value);
String IntToHex(std::uint64_t Value, int Digits);
std::int64_t StrToInt(const String& S);  // EConvertError "'x' is not a valid integer value"
String UpperCase(const String& S);       // ASCII letters only, as the original
String LowerCase(const String& S);
// Every letter in lower case, whatever its script (Unicode case mapping of each code point).
String AnsiLowerCase(const String& S);
bool SameText(std::string_view A, std::string_view B);    // ASCII case-insensitive
int CompareText(std::string_view A, std::string_view B);  // <0, 0, >0
bool IsValidIdent(std::string_view Ident);
// S as it may be shown in a message: valid UTF-8 stays, every control character, DEL and
// byte that is not part of valid UTF-8 becomes \xNN.
String PrintableText(std::string_view S);
