#include <gtest/gtest.h>

#include "CoreTestComponents.h"

namespace {

TEST(ObjectTextTest, TextBinaryTextRoundTrip) {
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
  CoreTextToBinary("object A: TX\n  S = 'a' + #98 + 'c'\n  N = $10\n  C = #$41\nend", a);
  CoreTextToBinary("object A: TX\n  S = 'abc'\n  N = 16\n  C = 'A'\nend\n", b);
  EXPECT_EQ(CoreBinaryToText(a), CoreBinaryToText(b));
}

struct TextErrorCase {
  const char* Text;
  const char* Expected;
};

TEST(ObjectTextTest, BadTextGivesLineAndColumn) {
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
  bin.SetSize(bin.Size() - 3);
  try {
    CoreBinaryToText(bin);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("offset"), String::npos) << e.Message();
  }
}

}  // namespace
