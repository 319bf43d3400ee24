/*
 * Reads and writes whole components through streams and form resources, using the classes of
 * CoreTestComponents. Text is turned into a binary resource or stream and read into a component,
 * whose properties, ownership, events and logged calls are checked; components are also written
 * out and compared as text. The StreamingTest fixture gives each of its tests a fresh form and an
 * empty log. The last test works one level lower, on how the writer places binary property data
 * within a stream.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CoreTestComponents.h"

namespace {

// Binary mode keeps line ends as they are, since the text is later compared exactly. A file that
// cannot be opened gives an empty string, not an error.
String ReadFixture(const char* Name) {
  std::ifstream in(String(SX_TEST_DATA_DIR) + "/" + Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Registers a binary form resource under a name for the lifetime of the object.
class TestResource {
 public:
  TestResource(const wchar_t* Name, const String& Text) {
    CoreTextToBinary(Text, FStream);
    FData.assign(
        static_cast<const unsigned char*>(static_cast<const TCustomMemoryStream&>(FStream).Memory()),
        static_cast<const unsigned char*>(static_cast<const TCustomMemoryStream&>(FStream).Memory()) + FStream.Size());
    FTable[0] = platform::EmbeddedResource{Name, RT_RCDATA, FData.data(), FData.size()};
    FRegistration = std::make_unique<platform::ResourceRegistration>(FTable, 1);
  }

 private:
  // Members are destroyed from the last to the first, so the registration goes before the table
  // and the bytes it refers to; keep FRegistration last.
  TMemoryStream FStream;
  std::vector<unsigned char> FData;
  platform::EmbeddedResource FTable[1];
  std::unique_ptr<platform::ResourceRegistration> FRegistration;
};

class StreamingTest : public ::testing::Test {
 protected:
  // Form is already constructed when this runs, so nothing its construction may have logged stays
  // in the log.
  void SetUp() override { CoreTestLog().clear(); }
  void TearDown() override { FreeAndNil(Form); }
  TCoreForm* Form = new TCoreForm(nullptr);
};

TEST_F(StreamingTest, FormLikeRootWithChildrenFromText) {
  const String text = ReadFixture("CoreTestForm.form");
  // The resource is found by the class name in capitals: TCoreForm reads TCOREFORM.
  TestResource resource(L"TCOREFORM", text);
  ASSERT_TRUE(InitInheritedComponent(Form, ClassOf<TComponent>()));

  EXPECT_EQ(Form->Name(), "Form1");
  EXPECT_EQ(Form->Caption, "Test form");
  ASSERT_EQ(Form->ComponentCount(), 3);
  EXPECT_EQ(Form->Components(0), Form->Panel1);
  EXPECT_EQ(Form->Components(1), Form->Button1);
  EXPECT_EQ(Form->Components(2), Form->TreeView1);
  ASSERT_NE(Form->Button1, nullptr);
  // Form owns all three components, but the parent follows the nesting in the text, so Button1 has
  // Panel1.
  EXPECT_EQ(Form->Panel1->ParentComponent(), Form);
  EXPECT_EQ(Form->Button1->ParentComponent(), Form->Panel1);
  EXPECT_EQ(Form->Button1->Font()->Height(), -13);
  EXPECT_EQ(Form->Button1->Font()->FontName, "Arial");
  EXPECT_EQ(Form->Button1->Font()->Style, (TCoreStyles{xfBold, xfItalic}));
  EXPECT_EQ(Form->TreeView1->Buddy, Form->Button1);
  EXPECT_EQ(Form->TreeView1->Items, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(Form->TreeView1->Lines, (std::vector<String>{"one", "two"}));
  EXPECT_FALSE(Form->TreeView1->Enabled);
  EXPECT_EQ(Form->TreeView1->Color, xcRed);

  EXPECT_EQ(Form->OnCreate.Method(), MakeEvent<&TCoreForm::FormCreate>(Form).Method());
  EXPECT_EQ(Form->Button1->OnClick.Method().Data, Form);
  // Firing the event last puts Button1Click behind the loaded entries, which come in the order of
  // the components, root first.
  Form->Button1->OnClick(Form->Button1);
  EXPECT_EQ(CoreTestLog(), (std::vector<std::string>{"loaded Form1", "loaded Panel1", "loaded Button1",
                                                     "loaded TreeView1", "Button1Click"}));
  for (int i = 0; i < Form->ComponentCount(); ++i)
    EXPECT_FALSE(Form->Components(i)->ComponentState().Contains(csLoading));
  EXPECT_TRUE(Form->ComponentState().Empty());

  // Written back, the form gives the text it was read from.
  TMemoryStream stream;
  stream.WriteComponent(Form);
  // Holds only while the fixture file is itself laid out as the converter prints it and leaves out
  // values equal to their defaults.
  EXPECT_EQ(CoreBinaryToText(stream), text);
}

TEST_F(StreamingTest, ClassFactoryReadsTheResourceOfTheMostDerivedClass) {
  TestResource resource(L"TCORERESFORM", ReadFixture("CoreTestForm.form"));
  // The resource has to be registered by now, because creating through the class reference reads
  // it. Form is the owner and frees the result in TearDown.
  TComponent* created = TComponentClass(ClassOf<TCoreResForm>()).Create(Form);
  auto* form = dynamic_cast<TCoreResForm*>(created);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->ComponentCount(), 3);
  EXPECT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->OnClick.Method().Data, form);
  EXPECT_EQ(Form->Components(0), form);
}

TEST_F(StreamingTest, FailedAfterConstructionFreesTheObject) {
  // Bogus is no property of the class, so reading fails after the object has been built and the
  // name Form1 set.
  TestResource resource(L"TCORERESFORM",
                        "object Form1: TCoreResForm\n  Bogus = 1\n  object Panel1: TCoreWidget\n  end\nend\n");
  EXPECT_THROW(TComponentClass(ClassOf<TCoreResForm>()).Create(Form), EReadError);
  // The half-read form is gone from its owner, and its destruction was the last thing logged.
  EXPECT_EQ(Form->ComponentCount(), 0);
  EXPECT_EQ(CoreTestLog().back(), "destroy form Form1");
}

TEST_F(StreamingTest, MissingResource) {
  EXPECT_FALSE(InitInheritedComponent(Form, ClassOf<TComponent>()));
  try {
    TResourceStream stream(nullptr, "TNOPE", RT_RCDATA);
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource TNOPE not found");
  }
}

TEST_F(StreamingTest, UnknownMethodNameIsNamed) {
  TestResource resource(L"TCOREFORM", "object Form1: TCoreForm\n  OnCreate = FormDestroy\nend\n");
  try {
    InitInheritedComponent(Form, ClassOf<TComponent>());
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("FormDestroy"), String::npos) << e.Message();
    EXPECT_NE(e.Message().find("TCoreForm"), String::npos) << e.Message();
  }
  EXPECT_FALSE(Form->OnCreate.Assigned());
}

// What ChangeComponentClass does: stream a component out, replace it by a fresh instance
// of a descendant, stream the state back in.
TEST_F(StreamingTest, RoundTripKeepsNonDefaultsNestedAndDefinedData) {
  Form->SetName("Form1");
  auto* old = new TCoreWidget(Form);
  // Taking this name also sets the form's TreeView1 field, which the checks after Free rely on.
  old->SetName("TreeView1");
  old->Left = 0;
  old->Width = 250;
  old->Visible = false;
  old->Shape = xsTriangle;
  old->Options = {xfBold, xfStrikeOut};
  old->Caption = "It's\r\n\xc3\xa4";
  old->Color = static_cast<TCoreColor>(0x123456);
  old->Big = std::int64_t{1} << 40;
  old->Font()->SetHeight(-13);
  old->Font()->FontName = "Arial";
  old->Font()->Color = xcBtnFace;
  old->Items = {0, 255, 7};
  old->Lines = {"a", "", "c"};
  old->OnClick = MakeEvent<&TCoreForm::Button1Click>(Form);      // another object's: left out
  old->SetOnChange(MakeEvent<&TCoreWidget::WidgetChange>(old));  // its own: kept

  TMemoryStream stream;
  stream.WriteComponent(old);
  const String text = CoreBinaryToText(stream);
  EXPECT_EQ(text.find("OnClick"), String::npos) << text;
  EXPECT_EQ(text.find("Tag"), String::npos) << text;  // default values are not written
  EXPECT_NE(text.find("OnChange = WidgetChange"), String::npos) << text;
  EXPECT_NE(text.find("Font.Height = -13"), String::npos) << text;

  auto* fresh = new TCoreWidgetEx(Form);
  // old has to go before the read, because the stream gives fresh the same name under the same
  // owner, and the field TreeView1 must be free to point to it.
  old->Free();
  EXPECT_EQ(Form->TreeView1, nullptr);
  stream.SetPosition(0);
  // Passing an existing component fills that one and returns it, so a stream written by a
  // TCoreWidget can load a TCoreWidgetEx.
  EXPECT_EQ(stream.ReadComponent(fresh), fresh);

  EXPECT_EQ(fresh->Name(), "TreeView1");
  EXPECT_EQ(Form->TreeView1, fresh);
  EXPECT_EQ(fresh->Width, 250);
  EXPECT_FALSE(fresh->Visible);
  EXPECT_EQ(fresh->Shape, xsTriangle);
  EXPECT_EQ(fresh->Options, (TCoreStyles{xfBold, xfStrikeOut}));
  EXPECT_EQ(fresh->Caption, "It's\r\n\xc3\xa4");
  EXPECT_EQ(fresh->Color, static_cast<TCoreColor>(0x123456));
  EXPECT_EQ(fresh->Big, std::int64_t{1} << 40);
  EXPECT_EQ(fresh->Font()->Height(), -13);
  EXPECT_EQ(fresh->Font()->FontName, "Arial");
  EXPECT_EQ(fresh->Font()->Color, xcBtnFace);
  EXPECT_EQ(fresh->Items, (std::vector<unsigned char>{0, 255, 7}));
  EXPECT_EQ(fresh->Lines, (std::vector<String>{"a", "", "c"}));
  EXPECT_FALSE(fresh->OnClick.Assigned());
  EXPECT_EQ(fresh->OnChange().Method(),
            MakeEvent<&TCoreWidget::WidgetChange>(static_cast<TCoreWidget*>(fresh)).Method());
  EXPECT_EQ(fresh->LoadedCount, 1);
  EXPECT_FALSE(fresh->ComponentState().Contains(csLoading));
  EXPECT_EQ(Form->ComponentCount(), 1);
}

TEST_F(StreamingTest, DefaultsAreNotWrittenButUndefaultedOrdinalsAre) {
  auto* w = new TCoreWidget(Form);
  w->SetName("W");
  TMemoryStream stream;
  stream.WriteComponent(w);
  // These four properties appear although nothing set them, having no default to be compared with;
  // others still at their defaults are left out.
  EXPECT_EQ(CoreBinaryToText(stream),
            "object W: TCoreWidget\n"
            "  Left = 0\n"
            "  Enabled = True\n"
            "  Font.Height = -11\n"
            "  Font.Style = []\n"
            "end\n");
}

std::vector<TComponent*>& Globals() {
  static std::vector<TComponent*> globals;
  return globals;
}

TComponent* FindTestGlobal(const String& Name) {
  for (TComponent* c : Globals())
    if (SameText(c->Name(), Name)) return c;
  return nullptr;
}

TEST_F(StreamingTest, RootNameTakenGloballyGetsSuffix) {
  RegisterFindGlobalComponent(&FindTestGlobal);
  auto* source = new TCoreWidget(nullptr);
  source->SetName("Button1");
  Globals() = {source};
  TMemoryStream stream;
  stream.WriteComponent(source);

  auto* first = new TCoreWidget(Form);
  stream.SetPosition(0);
  stream.ReadComponent(first);
  EXPECT_EQ(first->Name(), "Button1_1");
  EXPECT_EQ(Form->Button1, nullptr);
  // Now both Button1 and Button1_1 are taken, so the next read has to go on to _2.
  Globals().push_back(first);

  auto* second = new TCoreWidget(nullptr);
  stream.SetPosition(0);
  stream.ReadComponent(second);
  EXPECT_EQ(second->Name(), "Button1_2");

  // Emptied and unregistered before the components are freed, since the list outlives the test and
  // would keep dangling pointers.
  Globals().clear();
  UnregisterFindGlobalComponent(&FindTestGlobal);
  second->Free();
  source->Free();
}

}  // namespace

namespace {

// The component fuzz target's fixture once dropped a child form of a widget root when
// writing: each component a root streams must come back.
TEST(StreamingFixtureTest, EveryChildOfAWidgetRootIsWrittenBack) {
  // Reading with a null root creates the components by class name, so the classes must be
  // registered first.
  RegisterClasses({ClassOf<TCoreForm>(), ClassOf<TCoreWidget>(), ClassOf<TCoreOther>()});
  const String text =
      "object W: TCoreWidget\n"
      "  object TCoreForm\n"
      "  end\n"
      "  object Other: TCoreOther\n"
      "  end\n"
      "  object Inner: TCoreWidget\n"
      "  end\n"
      "end\n";
  TMemoryStream in;
  CoreTextToBinary(text, in);
  in.SetPosition(0);
  TComponent* root = in.ReadComponent(nullptr);
  ASSERT_NE(root, nullptr);
  TMemoryStream out;
  out.WriteComponent(root);
  root->Free();
  const String widget = "    Left = 0\n    Enabled = True\n    Font.Height = -11\n    Font.Style = []\n";
  EXPECT_EQ(CoreBinaryToText(out),
            "object W: TCoreWidget\n"
            "  Left = 0\n  Enabled = True\n  Font.Height = -11\n  Font.Style = []\n"
            "  object TCoreForm\n  end\n"
            "  object Other: TCoreOther\n  end\n"
            "  object Inner: TCoreWidget\n" +
                widget +
                "  end\n"
                "end\n");
}

}  // namespace

namespace {

// Binary data goes straight behind its header, into a stream that already holds bytes
// before and after: the data's writer sees a stream of its own, from position 0, may seek
// within it (before its start is its start) and rewrite, and the length in front of it
// counts what it wrote; the bytes after it stay.
TEST(BinaryPropertyTest, DataIsWrittenInPlaceBehindItsLength) {
  TMemoryStream stream;
  const String before = "before", after = "after that, more bytes than the data";
  stream.WriteBuffer(before.data(), static_cast<Int64>(before.size()));
  stream.WriteBuffer(after.data(), static_cast<Int64>(after.size()));
  // Places the write at offset 6, between the two texts, so it overwrites the start of after.
  stream.SetPosition(static_cast<Int64>(before.size()));
  TWriter writer(&stream);
  writer.DefineBinaryProperty(
      "Data", nullptr,
      [](TStream* S) {
        EXPECT_EQ(S->Position(), 0);
        S->WriteBuffer("abcdef", 6);
        EXPECT_EQ(S->Size(), 6);
        // From 6 this would land at -94; it stops at 0, the start of the data, and does not reach
        // the header before it.
        S->Seek(-100, soCurrent);
        EXPECT_EQ(S->Position(), 0);
        // abcdef becomes abXYef, the read goes on from 4 and returns ef, and the last byte makes
        // the length 7.
        S->SetPosition(2);
        S->WriteBuffer("XY", 2);
        char read[2] = {};
        S->ReadBuffer(read, 2);
        EXPECT_EQ(String(read, 2), "ef");
        S->Seek(0, soEnd);
        S->WriteBuffer("!", 1);
      },
      true);
  // Six bytes of before, five for the name, one for the type, four for the length and seven of
  // data make 23. The name's length stands in its own literal because the D of Data would be read
  // as another hex digit.
  const String expected = before +
                          "\x04"
                          "Data" +
                          static_cast<char>(vaBinary) + String("\x07\0\0\0", 4) + "abXYef!";
  EXPECT_EQ(stream.Position(), static_cast<Int64>(expected.size()));
  const auto* bytes = static_cast<const char*>(static_cast<const TCustomMemoryStream&>(stream).Memory());
  const String written(bytes, static_cast<std::size_t>(stream.Size()));
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  // 17 of the 36 bytes of after are overwritten; the other 19 must stand unchanged.
  EXPECT_EQ(written.substr(expected.size()), after.substr(expected.size() - before.size()));
}

}  // namespace
