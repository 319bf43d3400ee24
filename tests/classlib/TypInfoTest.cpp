#include <gtest/gtest.h>

#include "CoreTestComponents.h"

namespace {

std::vector<String> Names(const TPropList& List) {
  std::vector<String> names;
  for (PPropInfo p : List) names.push_back(p->Name);
  return names;
}

TEST(TypInfoTest, PropListSortedCaseInsensitivelyWithInheritedAndRedeclared) {
  TPropList list;
  const int count = GetPropList(ClassOf<TCoreWidgetEx>()->ClassInfo(), tkAny, list, true);
  EXPECT_EQ(count, static_cast<int>(list.size()));
  EXPECT_EQ(Names(list), (std::vector<String>{"alpha",   "beta",  "Big",  "Buddy",   "Caption",  "Color",   "Enabled",
                                              "Font",    "Left",  "Name", "OnAfter", "OnChange", "OnClick", "onDone",
                                              "Options", "Shape", "Tag",  "Visible", "Width",    "Zeta"}));
  PPropInfo caption = list[4];
  EXPECT_EQ(caption->DeclaringClass, ClassOf<TCoreWidgetEx>());
}

TEST(TypInfoTest, PropListOfMethodsOnly) {
  TPropList list;
  EXPECT_EQ(GetPropList(ClassOf<TCoreWidgetEx>()->ClassInfo(), tkMethods, list, true), 4);
  EXPECT_EQ(Names(list), (std::vector<String>{"OnAfter", "OnChange", "OnClick", "onDone"}));
  // The same list is passed again without clearing; the call replaces its contents, as the three
  // names below show.
  GetPropList(ClassOf<TCoreWidget>()->ClassInfo(), tkMethods, list, true);
  EXPECT_EQ(Names(list), (std::vector<String>{"OnAfter", "OnChange", "OnClick"}));
}

TEST(TypInfoTest, UnsortedListIsDeclarationOrderAncestorsFirst) {
  TPropList list;
  GetPropList(ClassOf<TCoreWidgetEx>()->ClassInfo(), tkProperties, list, false);
  const std::vector<String> names = Names(list);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "Name");
  EXPECT_EQ(names[1], "Tag");
  EXPECT_EQ(names[2], "Left");
  EXPECT_EQ(names.back(), "beta");
  EXPECT_EQ(std::count(names.begin(), names.end(), "Caption"), 1);
}

class MethodPropTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeObject(Other);
    FreeObject(Widget);
  }
  // gtest builds a new fixture for each test, so every test starts with its own fresh pair of
  // objects.
  TCoreWidget* Widget = new TCoreWidget(nullptr);
  TCoreOther* Other = new TCoreOther(nullptr);
};

TEST_F(MethodPropTest, ReadAndWriteTheWholeHandler) {
  Widget->OnClick = MakeEvent<&TCoreOther::OtherClick>(Other);
  // The lookup ignores case: "onclick" finds OnClick.
  PPropInfo onClick = GetPropInfo(Widget, "onclick");
  ASSERT_NE(onClick, nullptr);
  // A handler is a pair of object and code address. Both halves are checked, since either one
  // alone would not identify the call.
  const TMethod m = GetMethodProp(Widget, onClick);
  EXPECT_EQ(m.Data, Other);
  EXPECT_EQ(m.Code, Other->MethodAddress("OtherClick"));
  EXPECT_EQ(Other->MethodName(m.Code), "OtherClick");

  TCoreWidget* second = new TCoreWidget(nullptr);
  // The property record belongs to the class, not to the object it was looked up on, so it also
  // serves a second widget.
  SetMethodProp(second, onClick, m);
  EXPECT_EQ(second->OnClick.Method(), m);
  EXPECT_EQ(second->OnClick, MakeEvent<&TCoreOther::OtherClick>(Other));  // two bindings compare equal
  // Writing an empty method is how a handler is removed.
  SetMethodProp(second, onClick, TMethod{});
  EXPECT_FALSE(second->OnClick.Assigned());
  second->Free();
}

TEST_F(MethodPropTest, AccessorPropertyAndTypedCall) {
  // Here the handler sits behind an accessor, which is why it is fetched with OnChange() before
  // being called with its typed arguments.
  SetMethodProp(Widget, "OnChange", MakeEvent<&TCoreWidget::WidgetChange>(Widget).Method());
  CoreTestLog().clear();
  Widget->SetName("W");
  Widget->OnChange()(Widget, 5);
  EXPECT_EQ(CoreTestLog(), (std::vector<std::string>{"WidgetChange W 5"}));
}

TEST_F(MethodPropTest, GetterOnlyEventIsListedButCannotBeWritten) {
  PPropInfo onAfter = GetPropInfo(Widget, "OnAfter");
  ASSERT_NE(onAfter, nullptr);
  EXPECT_FALSE(onAfter->Writable());
  // Assigned around the property, so that the getter has a handler to return although the property
  // cannot be written.
  Widget->SetOnAfterDirect(MakeEvent<&TCoreWidget::WidgetClick>(Widget));
  EXPECT_EQ(GetMethodProp(Widget, onAfter).Data, Widget);
  try {
    SetMethodProp(Widget, onAfter, TMethod{});
    FAIL() << "read-only event written";
  } catch (const EPropertyError& e) {
    EXPECT_NE(e.Message().find("OnAfter"), String::npos) << e.Message();
    EXPECT_NE(e.Message().find("TCoreWidget"), String::npos) << e.Message();
  }
}

TEST(TypInfoTest, OrdinalStringAndSetAccess) {
  // Lives on the stack with no owner, so it is destroyed at the end of the test and must not be
  // freed.
  TCoreWidget w(nullptr);
  SetOrdProp(&w, "Width", 250);
  EXPECT_EQ(w.Width, 250);
  SetEnumProp(&w, GetPropInfo(&w, "Shape"), "xsTriangle");
  EXPECT_EQ(w.Shape, xsTriangle);
  EXPECT_EQ(GetEnumProp(&w, GetPropInfo(&w, "Shape")), "xsTriangle");
  // Spaces in the input are accepted but not kept: reading the set back gives
  // "[xfBold,xfUnderline]".
  SetSetProp(&w, GetPropInfo(&w, "Options"), "[xfBold, xfUnderline]");
  EXPECT_EQ(w.Options, (TCoreStyles{xfBold, xfUnderline}));
  EXPECT_EQ(GetSetProp(&w, GetPropInfo(&w, "Options"), true), "[xfBold,xfUnderline]");
  // The two failures differ in type: a refused ordinal raises EPropertyError, an unknown element
  // name in a set EConvertError.
  EXPECT_THROW(SetOrdProp(&w, "Shape", 7), EPropertyError);
  EXPECT_THROW(SetSetProp(&w, GetPropInfo(&w, "Options"), "[tsNope]"), EConvertError);
  SetStrProp(&w, "Caption", "Hi");
  EXPECT_EQ(GetStrProp(&w, "caption"), "Hi");
  EXPECT_EQ(GetObjectProp(&w, "Font"), w.Font());
  try {
    GetOrdProp(&w, "Missing");
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), "Unknown property Missing in class TCoreWidget");
  }
}

}  // namespace
