/*
 * Converts between values and text: printf-like formatting, number parsing, ASCII and locale-based
 * case mapping, case-blind comparison, and checks on raw bytes. Format is the centre: it walks the
 * format string once, takes arguments through a shared cursor, and appends each piece to one
 * result; IntToStr and IntToHex are thin calls into it. Bad formats, unsuitable arguments and
 * malformed integers are reported by throwing EConvertError, so no partial result reaches the
 * caller. Apart from a locale that AnsiLowerCase creates once, the functions keep no state between
 * calls.
 */
#include "classlib/rtl/Format.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <locale>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/TextConv.h"

namespace {

[[noreturn]] void BadFormat(std::string_view Fmt) {
  throw EConvertError("Format '" + String(Fmt) + "' invalid or incompatible with argument");
}

// Writes Value's digits into the bytes before End; returns where they start.  The bases are
// constants so that the divisions become multiplications.
template <unsigned Base>
char* Digits(std::uint64_t Value, bool Upper, char* End) {
  const char* digits = Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* at = End;
  // The body runs before the test so that zero still yields one digit, "0". Digits come out lowest
  // first, hence the backward walk from End.
  do {
    *--at = digits[Value % Base];
    Value /= Base;
  } while (Value != 0);
  return at;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

String FormatFloat(char Type, int Precision, double Value) {
  char spec[8] = {'%', '.', '*', Type, 0};
  // A negative precision means none was given: 'g' then gets 15 and the other types get 2, so %f
  // of 1.5 gives "1.50".
  const int prec = Precision < 0 ? (Type == 'g' ? 15 : 2) : Precision;
  // The first call only measures. The second passes size() + 1 because snprintf also writes a
  // terminator, which lands on the string's own.
  const int n = std::snprintf(nullptr, 0, spec, prec, Value);
  String s(static_cast<std::size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, spec, prec, Value);
  return s;
}

}  // namespace

// The parts of a specifier are read in a fixed order: %, optional index and colon, optional '-',
// width, '.' with precision, then the type letter. Arguments taken by '*' come off the same
// cursor, before the value they apply to.
String Format(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
  // Read in place and written straight into the result: a program formats a label per
  // node, and a copy of the arguments, a string per specifier or a block reserved ahead
  // would each cost every call an allocation (a short result stays within the string).
  const TVarRec* const args = Args.begin();
  const std::size_t argCount = Args.size();
  String out;
  std::size_t next = 0;
  std::size_t i = 0;
  const std::size_t n = Fmt.size();

  auto takeArg = [&]() -> const TVarRec& {
    if (next >= argCount) throw EConvertError("No argument for format '" + String(Fmt) + "'");
    return args[next++];
  };
  // Reads digits, or an argument for '*', at i. When neither is there it returns false and leaves
  // both i and value alone, so the caller's default of -1 survives.
  auto readNumber = [&](int& value) -> bool {
    if (i < n && Fmt[i] == '*') {
      ++i;
      const TVarRec& a = takeArg();
      if (a.Kind() != TVarRec::TKind::Integer && a.Kind() != TVarRec::TKind::Unsigned) BadFormat(Fmt);
      const std::int64_t v =
          a.Kind() == TVarRec::TKind::Integer ? a.AsInteger() : static_cast<std::int64_t>(a.AsUnsigned());
      // An unsigned argument too large for int64_t turns negative in the cast above and is
      // rejected here too.
      if (v < 0 || v > 100000) BadFormat(Fmt);
      value = static_cast<int>(v);
      return true;
    }
    if (i >= n || !IsDigit(Fmt[i])) return false;
    std::int64_t v = 0;
    while (i < n && IsDigit(Fmt[i])) {
      v = v * 10 + (Fmt[i] - '0');
      // Checked after every digit, so v stays far below overflow however long the digit run is.
      if (v > 100000) BadFormat(Fmt);
      ++i;
    }
    value = static_cast<int>(v);
    return true;
  };

  while (i < n) {
    const std::size_t percent = Fmt.find('%', i);
    if (percent != i) {
      const std::size_t stop = percent == std::string_view::npos ? n : percent;
      out.append(Fmt.data() + i, stop - i);
      i = stop;
      continue;
    }
    ++i;
    if (i >= n) BadFormat(Fmt);
    if (Fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // index ":"
    {
      // Looks ahead without moving i, since digits may be an index or a width: in "%1:d" the 1
      // picks an argument, in "%5d" no colon follows and the 5 is left for the width.
      std::size_t j = i;
      if (j < n && Fmt[j] == '*') ++j;
      else
        while (j < n && IsDigit(Fmt[j])) ++j;
      if (j > i && j < n && Fmt[j] == ':') {
        int index = 0;
        readNumber(index);
        ++i;  // ':'
        // Later specifiers continue from here: "%1:s %0:s %s" shows arguments 1, 0 and 1. An index
        // past the end is caught by takeArg.
        next = static_cast<std::size_t>(index);
      }
    }
    bool left = false;
    if (i < n && Fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1;
    readNumber(width);
    int precision = -1;
    if (i < n && Fmt[i] == '.') {
      ++i;
      // A bare '.' means precision 0, unlike a missing one, which stays -1: "%.s" shows nothing,
      // "%s" the whole text.
      if (!readNumber(precision)) precision = 0;
    }
    if (i >= n) BadFormat(Fmt);
    const char type = Fmt[i] >= 'A' && Fmt[i] <= 'Z' ? static_cast<char>(Fmt[i] - 'A' + 'a') : Fmt[i];
    const bool upper = Fmt[i] == 'X';
    ++i;
    const TVarRec& a = takeArg();
    // What the specifier shows: a sign, zeros, then the text.
    char digits[24];
    // 24 bytes hold any 64-bit value, whose longest form here is 20 decimal digits. text may point
    // into this buffer or into converted, so both are declared outside the switch and live until
    // the append.
    char* const digitsEnd = digits + sizeof digits;
    bool negative = false;
    std::size_t zeros = 0;
    std::string_view text;
    String converted;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        std::uint64_t magnitude = 0;
        if (a.Kind() == TVarRec::TKind::Integer) {
          const std::int64_t v = a.AsInteger();
          if (type == 'd' && v < 0) {
            negative = true;
            // Negating INT64_MIN directly would overflow. Adding 1 first gives
            // -9223372036854775807, which can be negated, and the unsigned + 1 restores
            // 9223372036854775808.
            magnitude = static_cast<std::uint64_t>(-(v + 1)) + 1;
          } else if (type == 'd') {
            magnitude = static_cast<std::uint64_t>(v);
          } else {
            // %u and %x show the 32-bit pattern of a 32-bit negative, as the original.
            magnitude = v < 0 && v >= INT32_MIN ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
          }
        } else if (a.Kind() == TVarRec::TKind::Unsigned) {
          magnitude = a.AsUnsigned();
        } else {
          BadFormat(Fmt);
        }
        const char* first =
            type == 'x' ? Digits<16>(magnitude, upper, digitsEnd) : Digits<10>(magnitude, false, digitsEnd);
        text = std::string_view(first, static_cast<std::size_t>(digitsEnd - first));
        // For integers, precision is a minimum digit count that leaves out the sign: "%.3d" of -5
        // gives "-005".
        if (precision > 0 && text.size() < static_cast<std::size_t>(precision))
          zeros = static_cast<std::size_t>(precision) - text.size();
        break;
      }
      case 's':
        if (a.Kind() == TVarRec::TKind::String || a.Kind() == TVarRec::TKind::Char) text = a.AsString();
        else BadFormat(Fmt);
        // For strings, precision is a maximum, counted in bytes.
        if (precision >= 0 && text.size() > static_cast<std::size_t>(precision))
          text = text.substr(0, static_cast<std::size_t>(precision));
        break;
      case 'f':
      case 'e':
      case 'g': {
        double v = 0;
        if (a.Kind() == TVarRec::TKind::Float) v = a.AsFloat();
        else if (a.Kind() == TVarRec::TKind::Integer) v = static_cast<double>(a.AsInteger());
        else if (a.Kind() == TVarRec::TKind::Unsigned) v = static_cast<double>(a.AsUnsigned());
        else BadFormat(Fmt);
        converted = FormatFloat(type, precision, v);
        text = converted;
        break;
      }
      case 'p': {
        if (a.Kind() != TVarRec::TKind::Pointer) BadFormat(Fmt);
        const char* first = Digits<16>(reinterpret_cast<std::uintptr_t>(a.AsPointer()), true, digitsEnd);
        text = std::string_view(first, static_cast<std::size_t>(digitsEnd - first));
        // Pads to the full pointer width, 16 digits for 8-byte pointers, whatever precision was
        // given.
        zeros = sizeof(void*) * 2 - text.size();
        break;
      }
      default: BadFormat(Fmt);
    }
    const std::size_t shown = (negative ? 1 : 0) + zeros + text.size();
    const std::size_t pad =
        width > 0 && shown < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - shown : 0;
    if (pad == 0 && zeros == 0 && !negative) {
      out.append(text);
      continue;
    }
    // Spaces go outside the sign and zeros inside it: "%6.3d" of -5 has one digit, two zeros and a
    // sign, so shown is 4, pad is 2 and the result is "  -005".
    if (!left && pad) out.append(pad, ' ');
    if (negative) out += '-';
    if (zeros) out.append(zeros, '0');
    out.append(text);
    if (left && pad) out.append(pad, ' ');
  }
  return out;
}

String IntToStr(std::int64_t Value) { return Format("%d", {static_cast<long long>(Value)}); }

String IntToHex(std::uint64_t Value, int Digits) {
  // The '*' takes Digits first, then Value is shown, so the order in the list matters. Digits is a
  // minimum: 255 with 4 gives "00ff", and longer values are not cut. A negative Digits throws.
  return Format("%.*x", {Digits, static_cast<unsigned long long>(Value)});
}

// Accepts leading spaces, one sign, then decimal digits or hex after '$' or "0x": "-$10" gives
// -16. Trailing characters, spaces included, make it throw.
std::int64_t StrToInt(const String& S) {
  std::int64_t v = 0;
  const char* b = S.data();
  const char* e = b + S.size();
  while (b < e && *b == ' ') ++b;
  bool hex = false;
  bool negative = false;
  if (b < e && (*b == '-' || *b == '+')) negative = *b++ == '-';
  if (b < e && *b == '$') {
    hex = true;
    ++b;
  } else if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
    hex = true;
    b += 2;
  }
  // The magnitude is parsed unsigned so that 9223372036854775808, needed for INT64_MIN, fits.
  // from_chars takes no minus sign for unsigned types, so a second sign fails.
  std::uint64_t mag = 0;
  auto [p, ec] = std::from_chars(b, e, mag, hex ? 16 : 10);
  if (b == e || ec != std::errc() || p != e) throw EConvertError("'" + S + "' is not a valid integer value");
  if (negative) {
    if (mag > static_cast<std::uint64_t>(INT64_MAX) + 1)
      throw EConvertError("'" + S + "' is not a valid integer value");
    // INT64_MIN is its own case because its magnitude has no positive int64_t counterpart to
    // negate.
    v = mag == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<std::int64_t>(mag);
  } else {
    if (mag > static_cast<std::uint64_t>(INT64_MAX)) throw EConvertError("'" + S + "' is not a valid integer value");
    v = static_cast<std::int64_t>(mag);
  }
  return v;
}

// Changes only ASCII letters, so the bytes of multi-byte UTF-8 characters pass through untouched.
String UpperCase(const String& S) {
  String r = S;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

String LowerCase(const String& S) {
  String r = S;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

String AnsiLowerCase(const String& S) {
  // The case mapping of a UTF-8 locale, whatever locale the program runs in.
  static const std::locale utf8 = [] {
    try {
      // The constructor throws runtime_error when the system lacks this locale; the classic one
      // then stands in for the rest of the run.
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  std::wstring wide = platform::Utf8ToWide(S);
  // Maps one wide character to one in place, so the length of wide does not change.
  std::use_facet<std::ctype<wchar_t>>(utf8).tolower(wide.data(), wide.data() + wide.size());
  return platform::WideToUtf8(wide);
}

int CompareText(std::string_view A, std::string_view B) {
  const std::size_t n = A.size() < B.size() ? A.size() : B.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned, so non-ASCII ones sort after ASCII. Folding to upper case puts
    // '_' (0x5F) after the letters: "a_" sorts after "ab".
    unsigned char a = static_cast<unsigned char>(A[i]);
    unsigned char b = static_cast<unsigned char>(B[i]);
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
    if (a != b) return a < b ? -1 : 1;
  }
  // With equal common parts the shorter text sorts first.
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// Folding works byte by byte, so texts of different sizes can never match and the scan is skipped.
bool SameText(std::string_view A, std::string_view B) { return A.size() == B.size() && CompareText(A, B) == 0; }

// Keeps printable ASCII and well-formed UTF-8 as they are and writes control characters and stray
// bytes as \x with two hex digits.
String PrintableText(std::string_view S) {
  static const char* const kHex = "0123456789ABCDEF";
  String out;
  out.reserve(S.size());
  const auto escape = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < S.size();) {
    const auto c = static_cast<unsigned char>(S[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) escape(c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Length from the lead byte; 0 marks a byte that cannot start a character. C0 and C1 would
    // only give overlong forms, and F5 upwards lies beyond Unicode.
    const std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // A sequence cut off by the end of S is invalid, which also keeps the reads below in bounds.
    bool valid = length > 0 && i + length <= S.size();
    for (std::size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(S[i + k]) & 0xC0) == 0x80;
    if (valid && length >= 3) {
      const auto second = static_cast<unsigned char>(S[i + 1]);
      if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
          (c == 0xF4 && second > 0x8F))
        valid = false;  // overlong, a surrogate, or beyond U+10FFFF
    }
    if (!valid) {
      // Only this byte is escaped and scanning resumes at the next, so a good character after a
      // broken lead survives: C3 41 becomes "\xC3A".
      escape(c);
      ++i;
      continue;
    }
    out.append(S.substr(i, length));
    i += length;
  }
  return out;
}

bool IsValidIdent(std::string_view Ident) {
  // Must come first, as Ident[0] is read below.
  if (Ident.empty()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(Ident[0])) return false;
  for (char c : Ident)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}
