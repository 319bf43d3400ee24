/*
 * Converts the text form of component streams to binary and back, and checks both what survives
 * and what is refused. Well-formed text must return unchanged, other spellings must end up as the
 * same stream, and errors must tell where they are: EParserError by line and column for text,
 * EReadError by offset for binary. The tables of errors match only the beginning of a message, so
 * its tail may change freely.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CoreTestComponents.h"
#include "classlib/classes/Writer.h"

namespace {

TEST(ObjectTextTest, TextBinaryTextRoundTrip) {
  // Written just as the converter prints it, because the comparison is exact: the hex data, for
  // one, breaks after 32 bytes, which leaves the 33rd, 20, on a line of its own. An object line
  // with a single word gives the class and no name.
  const String text =
      "object Form1: TForm1\n"
      "  Left = -421\n"
      "  Big = 1099511627776\n"
      "  Caption = 'It''s'#13#10'done'\n"
      "  Unicode = '\xc3\xa4\xe2\x82\xac'\n"
      "  Empty = ''\n"
      "  Visible = False\n"
      "  Kind = alClient\n"
      "  Font.Style = [fsBold, fsItalic]\n"
      "  Set = []\n"
      "  Ref = nil\n"
      "  Data = {\n"
      "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n"
      "    20}\n"
      "  Lines.Strings = (\n"
      "    'a'\n"
      "    1\n"
      "    (\n"
      "      x))\n"
      "  object Unnamed\n"
      "  end\n"
      "end\n";
  TMemoryStream bin;
  CoreTextToBinary(text, bin);
  EXPECT_EQ(CoreBinaryToText(bin), text);
}

TEST(ObjectTextTest, AlternativeSpellingsConvert) {
  TMemoryStream a;
  TMemoryStream b;
  // #98 is b, $10 is 16 and #$41 is A, and the missing line break after the last end makes no
  // difference.
  CoreTextToBinary("object A: TX\n  S = 'a' + #98 + 'c'\n  N = $10\n  C = #$41\nend", a);
  CoreTextToBinary("object A: TX\n  S = 'abc'\n  N = 16\n  C = 'A'\nend\n", b);
  EXPECT_EQ(CoreBinaryToText(a), CoreBinaryToText(b));
}

struct TextErrorCase {
  const char* Text;
  const char* Expected;
};

TEST(ObjectTextTest, BadTextGivesLineAndColumn) {
  // Lines and columns count from 1. A bad token is reported where it starts: the unterminated
  // string at its opening quote, column 13, not where the line ends. Inside binary data the column
  // is that of the bad character.
  const TextErrorCase cases[] = {
      {"  Left = 1\n", "line 1, column 3: object expected, found Left"},
      {"object A: TX\n  Caption = 'abc\nend\n", "line 2, column 13: Unterminated string"},
      {"object A: TX\n  Left = 12x\nend\n", "line 2, column 10: Invalid number"},
      {"object A: TX\n  Data = { 0G }\nend\n", "line 2, column 13: Invalid character 'G' in binary data"},
      {"object A: TX\n  S = [a, ]\nend\n", "line 2, column 11: Set element expected, found ']'"},
      {"object A: TX\n  Left 1\nend\n", "line 2, column 8: '=' expected, found a number"},
      {"object A: TX\n", "line 2, column 1: end expected, found the end of the text"},
      {"object A: TX\nend\nextra\n", "line 3, column 1: Text after the final end"},
      {"object A: TX\n  object B: TY\n  end\n  Left = 1\nend\n", "line 4, column 3: Properties must come before"},
      {"object A: TX\n  Left = 99999999999999999999\nend\n", "line 2, column 10: Integer too large"},
      {"object A: TX\n  Left = 1.5\nend\n", "line 2, column 10: Invalid number"},
      {"object A: TX\n  C = #1114112\nend\n", "line 2, column 7: Invalid character code"},
      {"inherited A: TX\nend\n", "line 1, column 1: inherited is not supported"},
      // Bytes the message cannot show as they are.
      {"object A: TX\n  X = \x01\nend\n", "line 2, column 7: Value expected, found '\\x01'"},
      {"object A: TX\n  D = { 0\xff }\nend\n", "line 2, column 10: Invalid character '\\xFF' in binary data"},
  };
  for (const TextErrorCase& c : cases) {
    TMemoryStream out;
    try {
      CoreTextToBinary(c.Text, out);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message().rfind(c.Expected, 0), 0u) << e.Message();
    }
  }
}

TEST(ObjectTextTest, DeepTextNestingIsRefused) {
  String text;
  // None of the 300 objects is closed, so the depth has to be refused before the missing end is
  // noticed.
  for (int i = 0; i < 300; ++i) text += "object A: TX\n";
  TMemoryStream out;
  try {
    CoreTextToBinary(text, out);
    FAIL();
  } catch (const EParserError& e) {
    EXPECT_NE(e.Message().find("nested deeper than 256"), String::npos) << e.Message();
  }
}

TEST(ObjectTextTest, MalformedBinaryGivesOffset) {
  TMemoryStream bin;
  CoreTextToBinary("object A: TX\n  Left = 1\nend\n", bin);
  // Cuts off the two list ends and the value byte of Left, so the data stops in the middle of a
  // property.
  bin.SetSize(bin.Size() - 3);
  try {
    CoreBinaryToText(bin);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("offset"), String::npos) << e.Message();
  }
}

TEST(ObjectTextTest, StringTooLongPointsAtTheString) {
  const String text = "object A: TX\n  S = 'x' +\n    '" + String(16 * 1024 * 1024, 'y') + "'\n  T = 1\nend\n";
  TMemoryStream out;
  try {
    CoreTextToBinary(text, out);
    FAIL();
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message(), "line 2, column 7: String longer than 16777216 bytes");
  }
}

// A binary value may take what its 32-bit length allows, beyond the 16 MiB of a string:
// a tree of a million nodes writes one.
TEST(ObjectTextTest, BinaryValuesOver16MiBConvertBothWays) {
  std::vector<unsigned char> data((16u << 20) + 1);
  // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern along, so a lost or
  // swapped block would show.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + i / 251);
  TMemoryStream bin;
  {
    TWriter writer(&bin);
    writer.WriteSignature();
    writer.WriteStr("TX");
    writer.WriteStr("A");
    writer.WriteStr("Data");
    writer.WriteBinary(data.data(), data.size());
    // One end closes the properties of A, the other its list of children.
    writer.WriteListEnd();
    writer.WriteListEnd();
  }
  bin.SetPosition(0);
  const String text = CoreBinaryToText(bin);
  TMemoryStream again;
  CoreTextToBinary(text, again);
  // Stops the test on unequal sizes, since memcmp reads bin.Size() bytes from both.
  ASSERT_EQ(again.Size(), bin.Size());
  EXPECT_EQ(std::memcmp(again.Memory(), bin.Memory(), static_cast<std::size_t>(bin.Size())), 0);
}

// Names and identifiers the text form cannot spell, so that the text would read back as
// another stream, are refused with the offset where they begin.
TEST(ObjectTextTest, BinaryNamesTheTextCannotSpellAreRefusedWithTheirOffset) {
  struct Case {
    const char* Label;
    // A String, with the s suffix on the literals, because the streams hold NUL bytes at which a
    // const char* would end.
    String Stream;
    const char* Expected;
  };
  using namespace std::string_literals;
  // The offset is that of the length byte: TPF0 takes 0 to 3 and the class name 4 to 6, so the
  // component name begins at 7, a property after the one-letter name A at 9, and the text of a
  // value of P at 12. Literals are split after a hex escape where a following letter such as A
  // would be taken as another digit.
  const Case cases[] = {
      {"NUL in a component name",
       "TPF0\x02TX\x03"
       "A\0B"
       "\0\0"s,
       "Invalid component name \"A\\x00B\" (at stream offset 7)"},
      {"invalid UTF-8 in a property name",
       "TPF0\x02TX\x01"
       "A\x04T\xffue\x02\x01\0\0"s,
       "Invalid property name \"T\\xFFue\" (at stream offset 9)"},
      {"a property named end",
       "TPF0\x02TX\x01"
       "A\x03"
       "end\x02\x01\0\0"s,
       "Invalid property name \"end\" (at stream offset 9)"},
      {"a space in an identifier value",
       "TPF0\x02TX\x01"
       "A\x01P\x07\x03"
       "a b\0\0"s,
       "Invalid identifier \"a b\" (at stream offset 12)"},
      {"an identifier the text reads as True",
       "TPF0\x02TX\x01"
       "A\x01P\x07\x04true\0\0"s,
       "The identifier true cannot be written as text"},
      {"a set element with a dot",
       "TPF0\x02TX\x01"
       "A\x01P\x0a\x03"
       "a.b\0\0\0"s,
       "Invalid set element \"a.b\" (at stream offset 12)"},
      {"an empty segment of a dotted name",
       "TPF0\x02TX\x01"
       "A\x02P.\x02\x01\0\0"s,
       "Invalid property name \"P.\" (at stream offset 9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TMemoryStream in;
    in.WriteBuffer(c.Stream.data(), static_cast<Int64>(c.Stream.size()));
    in.SetPosition(0);
    try {
      const String text = CoreBinaryToText(in);
      ADD_FAILURE() << "converted to:\n" << text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message().rfind(c.Expected, 0), 0u) << e.Message();
    }
  }
  // What the text does spell: dotted names and references, a property called inherited.
  const String spelled = "object A: TX\n  Font.Style = Owner.Button1\n  inherited = 0\nend\n";
  TMemoryStream dotted;
  CoreTextToBinary(spelled, dotted);
  EXPECT_EQ(CoreBinaryToText(dotted), spelled);
}

}  // namespace
