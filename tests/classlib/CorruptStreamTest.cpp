/*
 * Damages the binary form of one small form text in many ways and checks that reading each result
 * fails with a message telling what went wrong and where. Helpers edit the text before conversion
 * or patch bytes after it, and a table pairs each damaged stream with the message parts it must
 * produce. The remaining tests read the undamaged stream, let a root created by the reader fail,
 * and run a plain buffer read past the end. Class registration is shared between tests, so those
 * that register a class also unregister it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CoreTestComponents.h"

namespace {

const char* const kGood =
    "object Form1: TCoreForm\n"
    "  Caption = 'main'\n"
    "  object Panel1: TCoreWidget\n"
    "    Width = 5\n"
    "    Caption = 'abc'\n"
    "    object Button1: TCoreWidget\n"
    "      Shape = xsSquare\n"
    "    end\n"
    "  end\n"
    "end\n";

// Changes the first match only, in a copy, so kGood stays intact for the next case. The text must
// occur, since replacing at npos throws.
String Replace(String Text, const String& From, const String& To) {
  const std::size_t at = Text.find(From);
  EXPECT_NE(at, String::npos) << From;
  return Text.replace(at, From.size(), To);
}

std::vector<unsigned char> Binary(const String& Text) {
  TMemoryStream s;
  CoreTextToBinary(Text, s);
  // The bytes are copied out before the stream, and the memory it owns, goes away.
  const auto* p = static_cast<const unsigned char*>(static_cast<const TCustomMemoryStream&>(s).Memory());
  return {p, p + s.Size()};
}

// Returns the offset of the first match; a miss records a failure and yields Data.size().
std::size_t Find(const std::vector<unsigned char>& Data, const String& What) {
  auto it = std::search(Data.begin(), Data.end(), What.begin(), What.end());
  EXPECT_NE(it, Data.end()) << What;
  return static_cast<std::size_t>(it - Data.begin());
}

struct CorruptCase {
  const char* Label;
  std::vector<unsigned char> Data;
  std::vector<String> MessageParts;  // what and where
  // Selects which exception type the reading test accepts: EClassNotFound when true, EReadError
  // when false.
  bool ClassNotFound = false;
};

std::vector<CorruptCase> Cases() {
  std::vector<CorruptCase> cases;
  const std::vector<unsigned char> good = Binary(kGood);
  // Cuts of 0 and 3 bytes end inside the four-byte signature, so the message speaks of that;
  // longer cuts get past it and must report an offset.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{12}, good.size() / 2, good.size() - 1}) {
    cases.push_back({"truncated",
                     std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(cut)),
                     {cut < 4 ? "signature" : "offset"}});
  }
  {
    std::vector<unsigned char> d = good;
    // Turns TPF0 into TPF1, while the message still names the expected signature.
    d[3] = '1';
    cases.push_back({"signature", d, {"signature TPF0", "offset 0"}});
  }
  cases.push_back({"unknown class",
                   Binary(Replace(kGood, "Button1: TCoreWidget", "Button1: TNoSuchWidget")),
                   {"TNoSuchWidget", "offset"},
                   true});
  cases.push_back({"unknown property",
                   Binary(Replace(kGood, "Width = 5", "Bogus = 5")),
                   {"Panel1.Bogus", "TCoreWidget", "offset"}});
  cases.push_back({"unknown nested property",
                   Binary(Replace(kGood, "Width = 5", "Font.Size = 5")),
                   {"Panel1.Font.Size", "TCoreFont", "offset"}});
  cases.push_back({"string for integer",
                   Binary(Replace(kGood, "Width = 5", "Width = 'five'")),
                   {"Panel1.Width", "Expected an integer, found string", "offset"}});
  cases.push_back({"integer for string",
                   Binary(Replace(kGood, "Caption = 'abc'", "Caption = 12")),
                   {"Panel1.Caption", "Expected a string", "offset"}});
  cases.push_back({"unknown enum value",
                   Binary(Replace(kGood, "xsSquare", "xsHexagon")),
                   {"Button1.Shape", "xsHexagon", "TCoreShape", "offset"}});
  cases.push_back({"integer too big",
                   Binary(Replace(kGood, "Width = 5", "Width = 5000000000")),
                   {"Panel1.Width", "out of range", "offset"}});
  cases.push_back({"duplicate name",
                   Binary(Replace(kGood, "Button1: TCoreWidget", "Panel1: TCoreWidget")),
                   {"Panel1 already exists", "offset"}});
  {
    std::vector<unsigned char> d = Binary(kGood);
    // The string's length sits in the four bytes before its text, lowest byte first. FF FF FF 7F
    // therefore claims 2147483647 characters, which must hit the limit check.
    const std::size_t at = Find(d, "abc") - 4;
    const unsigned char huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    std::memcpy(&d[at], huge, 4);
    cases.push_back({"over-long string", d, {"Panel1.Caption", "exceeds the limit", "offset"}});
    // Now the length reads 0x1000, or 4096: within the limit but more than the stream holds, so a
    // different check must catch it. The earlier case keeps its own copy of d.
    const unsigned char beyond[4] = {0x00, 0x10, 0x00, 0x00};
    std::memcpy(&d[at], beyond, 4);
    cases.push_back({"string beyond the end", d, {"Panel1.Caption", "bytes left in the stream", "offset"}});
  }
  {
    std::vector<unsigned char> d = {'T', 'P', 'F', '0'};
    // Writes a name as one length byte followed by its characters.
    auto ident = [&](const String& s) {
      d.push_back(static_cast<unsigned char>(s.size()));
      d.insert(d.end(), s.begin(), s.end());
    };
    ident("TCoreForm");
    ident("Form1");
    d.push_back(0);
    // Each level is a class name, an empty object name and a zero that ends its property list, so
    // the next object becomes its child. With 400 levels the depth limit of 256 is passed before
    // the data runs out.
    for (int i = 0; i < 400; ++i) {
      ident("TCoreWidget");
      ident("");
      d.push_back(0);
    }
    cases.push_back({"endless nesting", d, {"nested deeper than 256", "offset"}});
  }
  {
    std::vector<unsigned char> d = Binary(kGood);
    // The byte after the five letters of the name is the value's type; 0xEE is 238 in the message.
    d[Find(d, "Width") + 5] = 0xEE;
    cases.push_back({"bad value type", d, {"Invalid value type 238", "offset"}});
  }
  return cases;
}

TEST(CorruptStreamTest, ReadingFailsWithWhatAndWhereAndLeavesNothingBehind) {
  RegisterClass(ClassOf<TCoreWidget>());
  for (const CorruptCase& c : Cases()) {
    SCOPED_TRACE(c.Label);
    auto* form = new TCoreForm(nullptr);
    TMemoryStream stream;
    if (!c.Data.empty()) stream.WriteBuffer(c.Data.data(), static_cast<Int64>(c.Data.size()));
    stream.SetPosition(0);
    try {
      stream.ReadComponent(form);
      ADD_FAILURE() << "no error";
    } catch (const EClassNotFound& e) {
      EXPECT_TRUE(c.ClassNotFound) << e.Message();
      for (const String& part : c.MessageParts) EXPECT_NE(e.Message().find(part), String::npos) << e.Message();
    } catch (const EReadError& e) {
      EXPECT_FALSE(c.ClassNotFound) << e.Message();
      for (const String& part : c.MessageParts) EXPECT_NE(e.Message().find(part), String::npos) << e.Message();
    } catch (const EComponentError& e) {
      for (const String& part : c.MessageParts) EXPECT_NE(e.Message().find(part), String::npos) << e.Message();
    }
    // Several cases fail after Panel1 has been created, so these checks prove that the reader
    // removed the partial children, cleared the bound fields and left the loading states. The form
    // itself belongs to the caller and survives.
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->Panel1, nullptr);
    EXPECT_EQ(form->Button1, nullptr);
    EXPECT_FALSE(form->ComponentState().Contains(csLoading));
    EXPECT_FALSE(form->ComponentState().Contains(csReading));
    EXPECT_EQ(form->LoadedCount, 0);
    form->Free();
  }
  UnRegisterClass(ClassOf<TCoreWidget>());
}

TEST(CorruptStreamTest, GoodStreamReadsAfterAll) {
  const std::vector<unsigned char> good = Binary(kGood);
  auto* form = new TCoreForm(nullptr);
  TMemoryStream stream;
  stream.WriteBuffer(good.data(), static_cast<Int64>(good.size()));
  stream.SetPosition(0);
  stream.ReadComponent(form);
  // Button1 sits inside Panel1, yet the root owns both, hence 2.
  EXPECT_EQ(form->ComponentCount(), 2);
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->Shape, xsSquare);
  form->Free();
}

TEST(CorruptStreamTest, FailedReadOfANewRootDestroysIt) {
  // With no root passed in, the reader must find the class by the name in the stream.
  RegisterClass(ClassOf<TCoreForm>());
  std::vector<unsigned char> d = Binary(Replace(kGood, "Width = 5", "Bogus = 5"));
  TMemoryStream stream;
  stream.WriteBuffer(d.data(), static_cast<Int64>(d.size()));
  stream.SetPosition(0);
  CoreTestLog().clear();
  EXPECT_THROW(stream.ReadComponent(nullptr), EReadError);
  // The failure comes in Panel1's properties, before its child is read, so Button1 never appears
  // in the log. The child is destroyed before the form.
  EXPECT_EQ(CoreTestLog(), (std::vector<std::string>{"destroy Panel1", "destroy form Form1"}));
  UnRegisterClass(ClassOf<TCoreForm>());
}

TEST(CorruptStreamTest, ShortReadBufferSaysWhere) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  stream.SetPosition(1);
  char buf[8];
  try {
    // From offset 1 only two bytes, "bc", remain of the five wanted.
    stream.ReadBuffer(buf, 5);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error: 5 bytes wanted at offset 1, the stream ends first");
  }
}

}  // namespace
