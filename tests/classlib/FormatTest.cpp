/*
 * Runs tables of format strings and arguments through Format and compares the text that comes back
 * or, for formats that must fail, catches EConvertError and looks for the format in its message. A
 * last test checks small text helpers: identifiers, comparison without regard to case, and text to
 * integer.
 */
#include <gtest/gtest.h>

#include "classlib/rtl/Format.h"

namespace {

struct FormatCase {
  const char* Fmt;
  // Only a view of its elements. Brace initialisation of the local array keeps them alive as long
  // as that array, so a copy of a case must not outlive it.
  std::initializer_list<TVarRec> Args;
  const char* Expected;
};

TEST(FormatTest, Specifiers) {
  // Precision works before width: %8.5d first makes 7 into 00007, then adds three spaces.
  const FormatCase cases[] = {
      {"%d", {42}, "42"},
      {"%d", {-42}, "-42"},
      {"%.5d", {1}, "00001"},
      {"%.5d", {123456}, "123456"},
      {"%.5d", {-12}, "-00012"},
      {"%.10d", {1234}, "0000001234"},
      {"%.10d", {0}, "0000000000"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%8.5d", {7}, "   00007"},
      {"%u", {4000000000u}, "4000000000"},
      {"%x", {255}, "ff"},
      {"%X", {255}, "FF"},
      {"%.4x", {255}, "00ff"},
      {"%x", {-1}, "ffffffff"},
      {"%s", {"abc"}, "abc"},
      {"%5s|", {"ab"}, "   ab|"},
      {"%-5s|", {"ab"}, "ab   |"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%*d", {4, 7}, "   7"},
      {"%.*d", {3, 7}, "007"},
      {"100%%", {}, "100%"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%d-%s", {1, String("x")}, "1-x"},
      {"%d", {static_cast<long long>(-9223372036854775807LL - 1)}, "-9223372036854775808"},
      {"%p", {static_cast<const void*>(nullptr)}, "0000000000000000"},
      {"%8.3d|", {-5}, "    -005|"},
      {"%-8.3d|", {-5}, "-005    |"},
      {"%.0s|%s", {"abc", 'z'}, "|z"},
      {"%.3X%%%4s", {10u, "ab"}, "00A%  ab"},
      {"a longer text than a string keeps in itself, with %d in the middle and %s at its end",
       {7, "this"},
       "a longer text than a string keeps in itself, with 7 in the middle and this at its end"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(Format(c.Fmt, c.Args), c.Expected) << c.Fmt;
}

TEST(FormatTest, BadFormatsNameTheFormat) {
  // Expected is here the format that the message must quote, not a formatted result.
  const FormatCase cases[] = {
      {"%d", {"text"}, "%d"}, {"%s", {5}, "%s"},         {"value %d", {}, "value %d"},
      {"%q", {1}, "%q"},      {"tail %", {1}, "tail %"},
  };
  for (const FormatCase& c : cases) {
    try {
      Format(c.Fmt, c.Args);
      ADD_FAILURE() << "no error for " << c.Fmt;
    } catch (const EConvertError& e) {
      EXPECT_NE(e.Message().find(String("'") + c.Expected + "'"), String::npos) << e.Message();
    }
  }
}

TEST(FormatTest, IdentifiersAndCaseInsensitiveCompare) {
  EXPECT_TRUE(IsValidIdent("Button1"));
  EXPECT_TRUE(IsValidIdent("_x"));
  EXPECT_FALSE(IsValidIdent("1x"));
  EXPECT_FALSE(IsValidIdent(""));
  EXPECT_TRUE(SameText("OnClick", "onclick"));
  // Byte order would turn both results round: 'B' (66) comes before 'a' (97), and 'Z' (90) before
  // 'b' (98).
  EXPECT_LT(CompareText("alpha", "Beta"), 0);
  EXPECT_GT(CompareText("Zeta", "beta"), 0);
  EXPECT_EQ(StrToInt("-12"), -12);
  EXPECT_THROW(StrToInt("12a"), EConvertError);
}

}  // namespace
