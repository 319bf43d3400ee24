/*
 * Converts a component tree between its text form and its binary stream form without building the
 * tree in memory. Towards binary, the whole text is loaded and a parser with one token of
 * lookahead writes bytes as it goes, so a syntax error leaves the output partly written. Towards
 * text, names and values are pulled from a reader and lines go out as they are completed. Both
 * directions follow the same recursive layout: class name, component name, properties, end mark,
 * child objects, end mark. The text writer refuses names that the parser could not read back.
 */
#include "classlib/classes/ObjectText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <limits>
#include <vector>

#include "classlib/rtl/Format.h"
#include "classlib/classes/Reader.h"
#include "classlib/classes/Writer.h"

namespace {

// Text to binary

enum class TToken { End, Ident, Integer, String, Symbol };

// Recursive descent over the current token. Each Parse method starts with its first token already
// in FToken and returns with the token after its last one loaded, so a new method must keep that
// rule or its callers will skip or repeat input.
class TTextParser {
 public:
  TTextParser(String Text, TWriter& Writer, TStream* Output, std::vector<TTextLine>* Lines)
      : FText(std::move(Text)), FWriter(Writer), FOutput(Output), FLines(Lines) {
    // Loads the first token, so that ParseFile can look at it at once. This can already throw
    // EParserError, for example on an unterminated string.
    Next();
  }

  void ParseFile() {
    ParseObject(0);
    // ParseObject has consumed the matching end, so anything but End here is a second root or
    // stray text. Trailing blanks and comments are fine, as Next skips them.
    if (FToken != TToken::End) Fail("Text after the final end");
  }

 private:
  // Reports where the current token starts, not where scanning stopped. An unterminated string is
  // thus reported at its opening quote.
  [[noreturn]] void Fail(const String& Message) const { FailAt(FTokLine, FTokColumn, Message); }
  [[noreturn]] static void FailAt(std::int64_t Line, std::int64_t Column, const String& Message) {
    throw EParserError(
        Format("line %d, column %d: %s", {static_cast<long long>(Line), static_cast<long long>(Column), Message}));
  }

  // Gives '\0' past the end, so looking ahead needs no bounds check. A zero byte in the text looks
  // the same, which is why the scanning loops test AtEnd as well.
  char Peek(std::size_t Ahead = 0) const { return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0'; }
  bool AtEnd() const { return FPos >= FText.size(); }
  // Must not be called at the end of the text, as it indexes FText unchecked. Columns count bytes,
  // so a two-byte UTF-8 character moves the column by two.
  void Advance() {
    if (FText[FPos] == '\n') {
      ++FLine;
      FColumn = 1;
    } else {
      ++FColumn;
    }
    ++FPos;
  }

  // The cast matters: std::isalpha is undefined for negative values, which bytes from 0x80 up
  // would be where char is signed.
  static bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A comment is skipped up to its line end but not past it; the newline goes through Advance on
  // the next pass, which keeps the line count right.
  void SkipBlanks() {
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
      } else if (c == '/' && Peek(1) == '/') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else {
        break;
      }
    }
  }

  // Encodes a character code as UTF-8. For example #8364 is 0x20AC, takes the three-byte branch
  // and appends E2 82 AC.
  void AppendCodePoint(String& Out, Int64 Code) {
    // Surrogate codes are refused because UTF-8 has no valid encoding for them.
    if (Code < 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
      Fail(Format("Invalid character code #%d", {static_cast<long long>(Code)}));
    const auto c = static_cast<std::uint32_t>(Code);
    if (c < 0x80) {
      Out += static_cast<char>(c);
    } else if (c < 0x800) {
      Out += static_cast<char>(0xC0 | (c >> 6));
      Out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      Out += static_cast<char>(0xE0 | (c >> 12));
      Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      Out += static_cast<char>(0xF0 | (c >> 18));
      Out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // Leaves the value in FUnsigned.
  void ReadNumber(bool Hex) {
    std::uint64_t v = 0;
    bool any = false;
    // Tested before the multiplication: with v at most max / 16, v * 16 + 15 still fits in 64
    // bits, so the sum cannot wrap unnoticed.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 16;
    while (!AtEnd()) {
      const int d = HexDigit(Peek());
      if (d < 0 || (!Hex && d > 9)) break;
      if (v > limit) Fail("Integer too large");
      v = v * (Hex ? 16 : 10) + static_cast<std::uint64_t>(d);
      // Allows 9223372036854775808, one more than the largest Int64, because a minus sign may come
      // before it. WriteInteger refuses that value when there is no minus.
      if (!Hex && v > static_cast<std::uint64_t>(std::numeric_limits<Int64>::max()) + 1) Fail("Integer too large");
      any = true;
      Advance();
    }
    if (!any) Fail(Hex ? "Hexadecimal digits expected after $" : "Digits expected");
    // A number must end at a separator. Without this test 12abc would split into a number and an
    // identifier, and 1.5 into a number and a symbol.
    if (IsIdentChar(Peek()) || Peek() == '.') Fail("Invalid number (floating point values are not supported)");
    FUnsigned = v;
  }

  // Scans one token from FPos. FValue is cleared for every token, so a caller that needs the text
  // must copy or move it before calling this.
  void Next() {
    SkipBlanks();
    FTokLine = FLine;
    FTokColumn = FColumn;
    FValue.clear();
    if (AtEnd()) {
      FToken = TToken::End;
      return;
    }
    const char c = Peek();
    if (IsIdentStart(c)) {
      while (!AtEnd() && IsIdentChar(Peek())) {
        FValue += Peek();
        Advance();
      }
      FToken = TToken::Ident;
      return;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
      const bool hex = c == '$';
      if (hex) Advance();
      ReadNumber(hex);
      FToken = TToken::Integer;
      // Remembered because hexadecimal numbers may use the top bit as a sign, which WriteInteger
      // refuses for decimal ones.
      FHexInteger = hex;
      return;
    }
    if (c == '\'' || c == '#') {
      // Quoted runs and character codes that touch form one token: 'a'#13#10'b' gives the four
      // bytes a, CR, LF, b.
      while (Peek() == '\'' || Peek() == '#') {
        if (Peek() == '\'') {
          Advance();
          for (;;) {
            if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("Unterminated string");
            if (Peek() == '\'') {
              // A doubled quote stands for one quote and the string goes on. A single one closes
              // it, so '' on its own is the empty string.
              if (Peek(1) == '\'') {
                FValue += '\'';
                Advance();
                Advance();
                continue;
              }
              Advance();
              break;
            }
            // The plain run up to the next quote or line end in one piece.
            std::size_t end = FPos;
            while (end < FText.size() && FText[end] != '\'' && FText[end] != '\n' && FText[end] != '\r') ++end;
            FValue.append(FText, FPos, end - FPos);
            // The run is copied without Advance, so the column is moved by hand. The line needs no
            // change, as the run stops before a line break.
            FColumn += static_cast<std::int64_t>(end - FPos);
            FPos = end;
          }
        } else {
          Advance();
          const bool hex = Peek() == '$';
          if (hex) Advance();
          ReadNumber(hex);
          // A large hexadecimal code may not fit in Int64, so anything above the Unicode range is
          // passed as -1, which AppendCodePoint refuses.
          AppendCodePoint(FValue, FUnsigned > 0x10FFFF ? -1 : static_cast<Int64>(FUnsigned));
        }
      }
      FToken = TToken::String;
      return;
    }
    // Any other character becomes a symbol of exactly one byte, which is what lets IsSymbol look
    // at FValue[0] alone. Whether the symbol makes sense is left to the parser.
    FValue = String(1, c);
    Advance();
    FToken = TToken::Symbol;
  }

  bool IsSymbol(char c) const { return FToken == TToken::Symbol && FValue[0] == c; }
  // Keywords are not a token kind of their own; they are identifiers that are compared where the
  // grammar cares. Elsewhere, as in a set or a value, the same word is an ordinary name.
  bool IsKeyword(const char* Word) const { return FToken == TToken::Ident && SameText(FValue, Word); }
  void Expect(char c) {
    if (!IsSymbol(c)) Fail(String("'") + c + "' expected" + Found());
    Next();
  }
  String Found() const {
    switch (FToken) {
      case TToken::End: return ", found the end of the text";
      case TToken::Ident: return ", found " + FValue;
      case TToken::Integer: return ", found a number";
      case TToken::String: return ", found a string";
      case TToken::Symbol: return ", found '" + PrintableText(FValue) + "'";
    }
    return {};
  }
  // The limit of 255 comes from the stream, where a name is stored behind a one-byte length. The
  // text is copied first because Next clears FValue.
  String ExpectIdent(const char* What) {
    if (FToken != TToken::Ident) Fail(String(What) + " expected" + Found());
    if (FValue.size() > 255) Fail(String(What) + " longer than 255 characters");
    String v = FValue;
    Next();
    return v;
  }

  // Writes one object and, through recursion, its children. The text gives the name before the
  // class but the stream wants the class first, so nothing is written until both are known:
  // "object Button1: TButton" writes TButton, then Button1.
  void ParseObject(int Depth) {
    if (Depth >= kMaxNesting) Fail(Format("Objects nested deeper than %d levels", {kMaxNesting}));
    // The words inherited and inline are let through here just to get the clearer message on the
    // next line.
    if (!IsKeyword("object") && !IsKeyword("inherited") && !IsKeyword("inline")) Fail("object expected" + Found());
    if (!IsKeyword("object")) Fail(FValue + " is not supported; use object");
    // Must come before Next, while the token is still the word object and the output stands where
    // the class name will go.
    Mark();
    Next();
    String name = ExpectIdent("Component name");
    String className;
    if (IsSymbol(':')) {
      Next();
      className = ExpectIdent("Class name");
    } else {
      // Without a colon the one identifier is the class, and the component is written with an
      // empty name.
      className = name;
      name.clear();
    }
    FWriter.WriteStr(className);
    FWriter.WriteStr(name);
    // The test looks at the first word of a property, so a property path cannot begin with end or
    // object. ReadName refuses such names for the opposite direction.
    while (!IsKeyword("end") && !IsKeyword("object")) {
      if (FToken == TToken::End) Fail("end expected, found the end of the text");
      ParseProperty(Depth);
    }
    // Written even when there are no properties, because the reader looks for this mark before it
    // looks for children.
    FWriter.WriteListEnd();
    while (IsKeyword("object")) ParseObject(Depth + 1);
    if (IsKeyword("inherited") || IsKeyword("inline")) Fail(FValue + " is not supported; use object");
    // An identifier at this point is most likely a property placed after a child object, which the
    // layout has no room for, so it gets its own message.
    if (!IsKeyword("end"))
      Fail(FToken == TToken::Ident ? "Properties must come before the child objects" : "end expected" + Found());
    Next();
    FWriter.WriteListEnd();
  }

  void ParseProperty(int Depth) {
    Mark();
    String name = ExpectIdent("Property name");
    while (IsSymbol('.')) {
      Next();
      name += '.';
      name += ExpectIdent("Property name");
    }
    // Each part was checked alone, but the joined path is stored as one name: parts of 200 and 100
    // characters make 301 with the dot and are refused.
    if (name.size() > 255) Fail("Property name longer than 255 characters");
    FWriter.WriteStr(name);
    Expect('=');
    ParseValue(Depth);
  }

  // Depth starts at the depth of the enclosing object and grows with each nested list, so objects
  // and lists draw on the same limit. This bounds the recursion on hostile or broken nesting.
  void ParseValue(int Depth) {
    if (Depth >= kMaxNesting) Fail(Format("Values nested deeper than %d levels", {kMaxNesting}));
    if (IsSymbol('-') || IsSymbol('+')) {
      const bool negative = IsSymbol('-');
      Next();
      if (FToken != TToken::Integer) Fail("Number expected after sign" + Found());
      WriteInteger(negative);
      return;
    }
    switch (FToken) {
      case TToken::Integer: WriteInteger(false); return;
      case TToken::String: {
        // The position of the first piece is kept because Next moves FTokLine and FTokColumn on; a
        // string that gets too long in a later piece is reported where it began.
        const std::int64_t line = FTokLine;
        const std::int64_t column = FTokColumn;
        const auto tooLong = [&] {
          FailAt(line, column, Format("String longer than %d bytes", {static_cast<long long>(kMaxStreamString)}));
        };
        String s = std::move(FValue);
        if (s.size() > static_cast<std::size_t>(kMaxStreamString)) tooLong();
        Next();
        // Pieces joined by + become one string, which lets a long value span lines. The length is
        // tested before appending, so s stays within kMaxStreamString.
        while (IsSymbol('+')) {
          Next();
          if (FToken != TToken::String) Fail("String expected after +" + Found());
          if (s.size() + FValue.size() > static_cast<std::size_t>(kMaxStreamString)) tooLong();
          s += FValue;
          Next();
        }
        FWriter.WriteString(s);
        return;
      }
      case TToken::Ident: {
        String ident = ExpectIdent("Value");
        while (IsSymbol('.')) {
          Next();
          ident += "." + ExpectIdent("Identifier");
        }
        FWriter.WriteIdent(ident);
        return;
      }
      case TToken::Symbol: break;
      case TToken::End: Fail("Value expected, found the end of the text");
    }
    // A set is the vaSet byte, the element names and an empty name as the end mark. ExpectIdent
    // cannot return an empty name, so no element is mistaken for the end. A comma must be followed
    // by another element.
    if (IsSymbol('[')) {
      Next();
      FWriter.WriteValue(vaSet);
      if (!IsSymbol(']')) {
        for (;;) {
          FWriter.WriteStr(ExpectIdent("Set element"));
          if (IsSymbol(']')) break;
          Expect(',');
        }
      }
      Next();
      FWriter.WriteStr({});
      return;
    }
    // List items are separated by blanks alone, as in (1 2 3); a comma would reach ParseValue and
    // fail.
    if (IsSymbol('(')) {
      Next();
      FWriter.WriteListBegin();
      while (!IsSymbol(')')) {
        if (FToken == TToken::End) Fail("')' expected, found the end of the text");
        ParseValue(Depth + 1);
      }
      Next();
      FWriter.WriteListEnd();
      return;
    }
    if (IsSymbol('{')) {
      // The current token is the opening brace and FPos is right behind it. Calling Next here
      // would turn the hex digits into tokens and lose them.
      ParseBinary();
      return;
    }
    Fail("Value expected" + Found());
  }

  // Combines the magnitude in FUnsigned with the sign that ParseValue has already consumed. The
  // token must still be the number.
  void WriteInteger(bool Negative) {
    const std::uint64_t v = FUnsigned;
    const std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<Int64>::max());
    Int64 value;
    if (Negative) {
      if (v > maxPositive + 1) Fail("Integer too large");
      // The smallest Int64 has no positive counterpart, so it is assigned directly; converting and
      // negating its magnitude would overflow.
      value = v == maxPositive + 1 ? std::numeric_limits<Int64>::min() : -static_cast<Int64>(v);
    } else if (FHexInteger && v > maxPositive) {
      // Hexadecimal values with the top bit set are taken as two's complement. $FFFFFFFFFFFFFFFF
      // less maxPositive less 1 leaves the largest Int64, and adding the smallest gives -1.
      value = static_cast<Int64>(v - maxPositive - 1) + std::numeric_limits<Int64>::min();
    } else {
      if (v > maxPositive) Fail("Integer too large");
      value = static_cast<Int64>(v);
    }
    Next();
    FWriter.WriteInteger(value);
  }

  // Works on characters from FPos. Runs of whole pairs go through the fast loop; line ends, the
  // closing brace and pairs split by a blank go through the single step below it.
  void ParseBinary() {
    // Scanned by hand: hex digits are not tokens.
    std::vector<unsigned char> bytes;
    // The first digit of a pair still waiting for its second, or -1. In "A BC D" it carries A over
    // the blank to B, then C over to D, giving the bytes AB and CD.
    int half = -1;
    for (;;) {
      // Whole pairs of digits in a tight loop: binary data can be tens of megabytes.
      if (half < 0) {
        const char* const text = FText.data();
        const std::size_t size = FText.size();
        std::size_t p = FPos;
        std::size_t q = p;
        while (q + 1 < size && HexDigit(text[q]) >= 0 && HexDigit(text[q + 1]) >= 0) q += 2;
        if (q > p) {
          const std::size_t count = (q - p) / 2;
          // Checked before the resize, so the buffer does not grow beyond the limit.
          if (bytes.size() + count > static_cast<std::size_t>(kMaxBinaryLength))
            Fail(Format("Binary data longer than %d bytes", {static_cast<long long>(kMaxBinaryLength)}));
          const std::size_t at = bytes.size();
          bytes.resize(at + count);
          unsigned char* out = bytes.data() + at;
          for (; p < q; p += 2) *out++ = static_cast<unsigned char>(HexDigit(text[p]) * 16 + HexDigit(text[p + 1]));
          // The fast loop bypasses Advance. It stops at the first character that is no hex digit,
          // so it crosses no line break and the column alone needs moving.
          FColumn += static_cast<std::int64_t>(2 * count);
          FPos = q;
        }
      }
      if (AtEnd()) Fail("'}' expected, found the end of the text");
      const char c = Peek();
      // Taken before Advance, so that a bad character is reported at its own place and not at the
      // opening brace.
      const std::int64_t line = FLine;
      const std::int64_t column = FColumn;
      Advance();
      if (c == '}') break;
      // Blanks may stand between digits, but comments are not recognised here: a slash is an
      // invalid character.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      const int d = HexDigit(c);
      if (d < 0) FailAt(line, column, "Invalid character '" + PrintableText(String(1, c)) + "' in binary data");
      if (half < 0) {
        half = d;
      } else {
        if (bytes.size() >= static_cast<std::size_t>(kMaxBinaryLength))
          Fail(Format("Binary data longer than %d bytes", {static_cast<long long>(kMaxBinaryLength)}));
        bytes.push_back(static_cast<unsigned char>(half * 16 + d));
        half = -1;
      }
    }
    if (half >= 0) Fail("Odd number of hexadecimal digits in binary data");
    FWriter.WriteBinary(bytes.data(), bytes.size());
    // Token scanning resumes behind the closing brace.
    Next();
  }

  // The token at hand begins what the output is about to hold.
  void Mark() {
    // Entries are added in the order of the output, one for each object and property, so their
    // offsets rise; the line lookup in SourceLine counts on that. The offset is right only if
    // FWriter writes to this same stream and holds no bytes back.
    if (FLines) FLines->push_back(TTextLine{FOutput->Position(), FTokLine});
  }

  String FText;
  TWriter& FWriter;
  TStream* FOutput;
  std::vector<TTextLine>* FLines;
  // The next unread byte, already past the current token.
  std::size_t FPos = 0;
  // 64-bit: a text of more than 2 GB has more lines than an int counts.
  std::int64_t FLine = 1;
  std::int64_t FColumn = 1;
  std::int64_t FTokLine = 1;
  std::int64_t FTokColumn = 1;
  TToken FToken = TToken::End;
  // Text of an identifier, string or symbol token; empty for numbers and at the end of the text.
  String FValue;
  // Magnitude of the last number read. Character codes inside strings overwrite it too, so it is
  // meaningful only while FToken is Integer.
  std::uint64_t FUnsigned = 0;
  bool FHexInteger = false;
};

// Binary to text

class TTextWriter {
 public:
  // Both are borrowed and must outlive the writer. The reader has to stand behind the signature.
  TTextWriter(TReader& Reader, TStream* Output) : FReader(Reader), FOutput(Output) {}

  // Mirrors ParseObject. The first loop runs to the end mark of the properties, the second to that
  // of the children.
  void WriteObject(int Depth) {
    if (Depth >= kMaxNesting) FReader.Error(Format("Objects nested deeper than %d levels", {kMaxNesting}));
    const String className = ReadName("class name", TNameForm::Ident);
    // An empty name is a single zero length byte, which EndOfList takes for the end mark. It is
    // read directly then, as ReadName would refuse it.
    const String name = FReader.EndOfList() ? FReader.ReadStr() : ReadName("component name", TNameForm::Ident);
    Line(Depth, name.empty() ? "object " + className : "object " + name + ": " + className);
    while (!FReader.EndOfList()) {
      const String prop = ReadName("property name", TNameForm::Property);
      String text = Indent(Depth + 1) + prop + " = ";
      WriteValue(text, Depth + 1, 0);
      // A value of several lines has already sent out the earlier ones; text now holds just the
      // last, still without its line end.
      Emit(text + "\n");
    }
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) WriteObject(Depth + 1);
    FReader.ReadListEnd();
    Line(Depth, "end");
  }

 private:
  // Ident: an identifier; Dotted: identifiers joined by dots; Property: dotted, and not
  // beginning with a word that ends an object's properties.
  enum class TNameForm { Ident, Dotted, Property };
  // Reads a name (u8 length, bytes) and refuses one the text form cannot spell in Form so
  // that it reads back the same.
  String ReadName(const char* What, TNameForm Form, Int64 At = -1) {
    if (At < 0) At = FReader.Position();
    String name = FReader.ReadStr();
    bool valid = !name.empty();
    std::size_t begin = 0;
    // Checks the name piece by piece: Font.Size is tested as Font, then Size. With the Ident form
    // the whole name is one piece, so a dot in it reaches IsValidIdent.
    while (valid) {
      const std::size_t dot = Form == TNameForm::Ident ? String::npos : name.find('.', begin);
      const std::string_view segment =
          std::string_view(name).substr(begin, dot == String::npos ? String::npos : dot - begin);
      // The reserved words matter only in first place: End.X would close the object when parsed
      // again, while X.End would not.
      valid = IsValidIdent(segment) &&
              !(Form == TNameForm::Property && begin == 0 && (SameText(segment, "end") || SameText(segment, "object")));
      if (dot == String::npos) break;
      begin = dot + 1;
    }
    if (!valid) Refuse(String("Invalid ") + What + " \"" + PrintableText(name) + "\"", At);
    return name;
  }
  // Takes the offset of the name itself, since the reader has moved past it by the time the name
  // is judged.
  [[noreturn]] static void Refuse(const String& Message, Int64 At) {
    throw EReadError(Format("%s (at stream offset %d)", {Message, static_cast<long long>(At)}));
  }

  static String Indent(int Depth) { return String(static_cast<std::size_t>(Depth) * 2, ' '); }
  void Line(int Depth, const String& Text) { Emit(Indent(Depth) + Text + "\n"); }
  void Emit(const String& Text) { FOutput->WriteBuffer(Text.data(), static_cast<Int64>(Text.size())); }

  // Control characters are written as codes outside the quotes: it's followed by CR and LF becomes
  // 'it''s'#13#10. Bytes from 0x80 up pass unchanged, so UTF-8 text survives. The codes used are
  // all below 0x80, which AppendCodePoint turns back into the same single byte.
  static String Quote(const String& S) {
    // The loop below opens a quote at the first plain character, so an empty string would
    // otherwise produce no text at all.
    if (S.empty()) return "''";
    String out;
    bool inQuote = false;
    for (char ch : S) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 0x20 || c == 0x7F) {
        if (inQuote) out += '\'';
        inQuote = false;
        out += '#';
        out += IntToStr(c);
      } else {
        if (!inQuote) out += '\'';
        inQuote = true;
        if (ch == '\'') out += '\'';
        out += ch;
      }
    }
    if (inQuote) out += '\'';
    return out;
  }

  // Appends to the line begun in Text. Lists and binary data send out the lines they finish and
  // leave the last one in Text, so the caller must emit it. Depth sets the indentation; ListDepth
  // counts nested lists for the limit.
  void WriteValue(String& Text, int Depth, int ListDepth) {
    if (ListDepth >= kMaxNesting) FReader.Error(Format("Lists nested deeper than %d levels", {kMaxNesting}));
    const TValueType t = FReader.NextValue();
    switch (t) {
      case vaInt8:
      case vaInt16:
      case vaInt32:
      // The four widths all come out as plain decimal, so the width in the stream leaves no trace
      // in the text.
      case vaInt64: Text += IntToStr(FReader.ReadInteger()); return;
      case vaString: Text += Quote(FReader.ReadString()); return;
      case vaIdent: {
        // Just steps over the type byte. The name is read with ReadName instead of ReadIdent so
        // that its spelling is checked.
        FReader.ReadValue();
        const Int64 at = FReader.Position();
        const String ident = ReadName("identifier", TNameForm::Dotted, at);
        // The text form spells these as the values vaFalse, vaTrue and vaNil.
        if (SameText(ident, "False") || SameText(ident, "True") || SameText(ident, "nil"))
          Refuse("The identifier " + ident + " cannot be written as text: it would read back as a constant", at);
        Text += ident;
        return;
      }
      case vaFalse:
      case vaTrue:
      case vaNil: Text += FReader.ReadIdent(); return;
      case vaSet: {
        FReader.ReadValue();
        Text += "[";
        bool first = true;
        for (;;) {
          // The set ends with an empty name, whose zero length byte looks like the end mark;
          // ReadStr then consumes it.
          if (FReader.EndOfList()) {
            FReader.ReadStr();
            break;
          }
          const String e = ReadName("set element", TNameForm::Ident);
          if (!first) Text += ", ";
          first = false;
          Text += e;
        }
        Text += "]";
        return;
      }
      case vaList: {
        FReader.ReadListBegin();
        Text += "(";
        // For a property holding (1 2), the line ending in "(" goes out, then the line with 1, and
        // "2" stays in Text to receive the ")". An empty list stays on one line as ().
        while (!FReader.EndOfList()) {
          Emit(Text + "\n");
          Text = Indent(Depth + 1);
          WriteValue(Text, Depth + 1, ListDepth + 1);
        }
        FReader.ReadListEnd();
        Text += ")";
        return;
      }
      case vaBinary: {
        FReader.ReadValue();
        // The length is checked against the limit and the bytes left in the stream before the
        // buffer is allocated.
        const Int64 n = FReader.ReadLength(kMaxBinaryLength);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
        if (n) FReader.Stream()->ReadBuffer(bytes.data(), n);
        Text += "{";
        static const char* hex = "0123456789ABCDEF";
        const String indent = Indent(Depth + 1);
        // Lines of 32 bytes, built in a plain buffer: binary data can be tens of megabytes.
        std::vector<char> line(indent.size() + 2 * 32 + 1);
        std::copy(indent.begin(), indent.end(), line.begin());
        const unsigned char* p = bytes.data();
        const unsigned char* end = p + bytes.size();
        // The indentation stays at the front of the buffer and the digits behind it are
        // overwritten for each line. Forty bytes give a line of 32 and one of 8; the last remains
        // in Text, so the brace closes on it.
        while (p < end) {
          Emit(Text + "\n");
          const std::size_t count = std::min<std::size_t>(32, static_cast<std::size_t>(end - p));
          char* out = line.data() + indent.size();
          for (std::size_t i = 0; i < count; ++i) {
            *out++ = hex[p[i] >> 4];
            *out++ = hex[p[i] & 15];
          }
          p += count;
          Text.assign(line.data(), static_cast<std::size_t>(out - line.data()));
        }
        Text += "}";
        return;
      }
      // The list loop stops before an end mark, so this is reached when a property has no value.
      case vaNull: FReader.Error("Value expected, found the end of a list");
    }
  }

  TReader& FReader;
  TStream* FOutput;
};

// Reads until the stream gives nothing more and does not ask for its size.
String ReadAll(TStream* Input) {
  String text;
  char buffer[4096];
  for (;;) {
    const Int64 n = Input->Read(buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

// Drops a UTF-8 byte order mark first, since the parser would take its bytes for symbols. New
// entries are appended to Lines, which may be null; their offsets are positions in Output, with
// the signature counted in.
void ObjectTextToBinary(TStream* Input, TStream* Output, std::vector<TTextLine>* Lines) {
  TWriter writer(Output);
  String text = ReadAll(Input);
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  writer.WriteSignature();
  TTextParser parser(std::move(text), writer, Output, Lines);
  parser.ParseFile();
}

// Converts one root object and leaves whatever follows it in Input unread. On an error the lines
// written so far stay in Output.
void ObjectBinaryToText(TStream* Input, TStream* Output) {
  TReader reader(Input);
  reader.ReadSignature();
  TTextWriter writer(reader, Output);
  writer.WriteObject(0);
}
