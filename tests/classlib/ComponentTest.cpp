/*
 * Checks the ground rules of components: ownership, names, the binding of an owner's fields to
 * named components, notifications, class references, message dispatch and Assign. The helper
 * classes come from CoreTestComponents.h; widgets keep the notifications they receive, and
 * destructions go to a log shared by the tests, which has to be cleared before it is compared.
 * Most tests hang their components on the fixture's form, so that destroying the form cleans up
 * whatever is left.
 */
#include <gtest/gtest.h>

#include "CoreTestComponents.h"

namespace {

class ComponentTest : public ::testing::Test {
 protected:
  // A test may already have destroyed the form with FreeAndNil; the pointer is then null and this
  // does nothing.
  void TearDown() override { FreeAndNil(Form); }
  TCoreForm* Form = new TCoreForm(nullptr);
};

TEST_F(ComponentTest, OwnerListInCreationOrder) {
  auto* a = new TCoreWidget(Form);
  auto* b = new TCoreOther(Form);
  auto* c = new TCoreWidget(Form);
  ASSERT_EQ(Form->ComponentCount(), 3);
  EXPECT_EQ(Form->Components(0), a);
  EXPECT_EQ(Form->Components(1), b);
  EXPECT_EQ(Form->Components(2), c);
  EXPECT_EQ(c->ComponentIndex(), 2);
  EXPECT_EQ(a->Owner(), Form);
  // Three components have the indexes 0 to 2, so an index equal to the count is already out of
  // range.
  EXPECT_THROW(Form->Components(3), EListError);
  b->Free();
  ASSERT_EQ(Form->ComponentCount(), 2);
  // Freeing a component closes its gap in the list, so the last one moves from index 2 to 1.
  EXPECT_EQ(Form->Components(1), c);
  const TComponentClass cls = ClassOf<TCoreWidget>();
  // Creates the object through the class reference; it gets the referenced class and joins the
  // owner's list like one made with new.
  TComponent* d = cls.Create(Form);
  EXPECT_EQ(d->ClassType(), ClassOf<TCoreWidget>());
  EXPECT_EQ(Form->Components(2), d);
  EXPECT_EQ(d->Name(), "");
}

// The form's Button1 field follows the component of that name: SetName fills it, and renaming or
// freeing that component sets it back to null, so that it is not left pointing at a freed object.
TEST_F(ComponentTest, FieldBoundOnNamingClearedOnRenameAndFree) {
  auto* w = new TCoreWidget(Form);
  EXPECT_EQ(Form->Button1, nullptr);
  w->SetName("Button1");
  EXPECT_EQ(Form->Button1, w);
  EXPECT_EQ(Form->FindComponent("BUTTON1"), w);
  w->SetName("Button2");
  EXPECT_EQ(Form->Button1, nullptr);
  w->SetName("button1");  // field names compare case-insensitively
  EXPECT_EQ(Form->Button1, w);
  w->Free();
  EXPECT_EQ(Form->Button1, nullptr);
  EXPECT_EQ(Form->ComponentCount(), 0);
}

TEST_F(ComponentTest, FieldOfAnotherClassRefusesTheName) {
  auto* other = new TCoreOther(Form);
  try {
    other->SetName("Button1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_NE(e.Message().find("TCoreForm.Button1"), String::npos) << e.Message();
  }
  // The name is refused before anything changes, leaving the component unnamed and the field null.
  EXPECT_EQ(other->Name(), "");
  EXPECT_EQ(Form->Button1, nullptr);
}

TEST_F(ComponentTest, DestroyingTheOwnerDestroysOwnedAndTellsObservers) {
  auto* panel = new TCoreWidget(Form);
  panel->SetName("Panel1");
  auto* button = new TCoreWidget(Form);
  button->SetName("Button1");
  // Has no owner, so it survives the form and can be asked afterwards what it was told; it also
  // has to be freed by hand.
  auto* observer = new TCoreWidget(nullptr);
  observer->SetName("Observer");
  button->FreeNotification(observer);
  CoreTestLog().clear();
  FreeAndNil(Form);
  // Owned components go in reverse order of creation, and before the form's own entry. That entry
  // ends in a space because the form was never named.
  EXPECT_EQ(CoreTestLog(), (std::vector<std::string>{"destroy Button1", "destroy Panel1", "destroy form "}));
  ASSERT_FALSE(observer->Notifications.empty());
  // Compares the address only. The button is already destroyed here and must not be dereferenced.
  EXPECT_EQ(observer->Notifications.back(), std::make_pair(static_cast<TComponent*>(button), opRemove));
  observer->Free();
}

TEST_F(ComponentTest, OwnerIsToldOfInsertAndRemove) {
  auto* listener = new TCoreWidget(Form);
  auto* w = new TCoreWidget(Form);
  // The listener hears of this without calling FreeNotification, because it shares the owner with
  // the component being inserted and removed.
  w->Free();
  // The listener's own insertion happened while it was still being constructed.
  const std::vector<std::pair<TComponent*, TOperation>> expected = {{w, opInsert}, {w, opRemove}};
  EXPECT_EQ(listener->Notifications, expected);
}

TEST_F(ComponentTest, FreeOnNullIsANoOp) {
  TCoreWidget* none = nullptr;
  FreeObject(none);
  FreeAndNil(none);
  auto* w = new TCoreWidget(nullptr);
  FreeAndNil(w);
  EXPECT_EQ(w, nullptr);
}

struct NameCase {
  const char* Name;
  bool Valid;
};

TEST_F(ComponentTest, NameValidation) {
  // A name consists of ASCII letters, digits and underscores and may not begin with a digit. The
  // empty name is valid and means unnamed; a letter outside ASCII is refused.
  const NameCase cases[] = {{"", true},     {"Button1", true}, {"_x9", true},  {"A", true},         {"1abc", false},
                            {"a b", false}, {"a-b", false},    {"x.y", false}, {"\xc3\xa4", false}, {" a", false}};
  for (const NameCase& c : cases) {
    auto* w = new TCoreWidget(Form);
    if (c.Valid) {
      EXPECT_NO_THROW(w->SetName(c.Name)) << c.Name;
      EXPECT_EQ(w->Name(), c.Name);
    } else {
      try {
        w->SetName(c.Name);
        ADD_FAILURE() << "accepted " << c.Name;
      } catch (const EComponentError& e) {
        // The message has to quote the refused name, which makes stray blanks such as the one in "
        // a" visible.
        EXPECT_NE(e.Message().find(String("\"") + c.Name + "\""), String::npos) << e.Message();
        EXPECT_EQ(w->Name(), "");
      }
    }
    w->Free();
  }
}

// With SameComponent set, Second is a new name for the first component itself, not the name of
// another one.
struct DuplicateCase {
  const char* Existing;
  const char* Second;
  bool SameComponent;
  bool Accepted;
};

TEST_F(ComponentTest, DuplicateNamesAmongTheOwnersComponents) {
  // The owner's name appears in the expected error message.
  Form->SetName("Form1");
  const DuplicateCase cases[] = {
      {"Widget1", "Widget1", false, false}, {"Widget1", "WIDGET1", false, false},
      {"Widget1", "Widget2", false, true},  {"Widget1", "widget1", true, true},  // renaming itself in other case
      {"Widget1", "", false, true},                                              // any number of unnamed components
  };
  for (const DuplicateCase& c : cases) {
    auto* first = new TCoreWidget(Form);
    first->SetName(c.Existing);
    TCoreWidget* second = c.SameComponent ? first : new TCoreWidget(Form);
    if (c.Accepted) {
      EXPECT_NO_THROW(second->SetName(c.Second)) << c.Second;
    } else {
      try {
        second->SetName(c.Second);
        ADD_FAILURE() << "accepted duplicate " << c.Second;
      } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), String("A component named ") + c.Second + " already exists in Form1");
      }
    }
    // Empties the form between cases; otherwise "Widget1" from the previous case would collide
    // with the next one.
    Form->DestroyComponents();
  }
  // Components of different owners may share a name.
  auto* other = new TCoreForm(nullptr);
  (new TCoreWidget(Form))->SetName("Same");
  EXPECT_NO_THROW((new TCoreWidget(other))->SetName("Same"));
  other->Free();
}

TEST_F(ComponentTest, ClassReferencesAndRegistry) {
  EXPECT_EQ(Form->ClassName(), "TCoreForm");
  EXPECT_EQ(Form->ClassParent(), ClassOf<TComponent>());
  EXPECT_TRUE(Form->InheritsFrom(ClassOf<TPersistent>()));
  EXPECT_FALSE(Form->InheritsFrom(ClassOf<TCoreWidget>()));
  // A component class reference accepts only classes descending from TComponent; TStream does not,
  // and the conversion throws.
  EXPECT_THROW(TComponentClass(ClassOf<TStream>()), EInvalidCast);
  RegisterClass(ClassOf<TCoreOther>());
  EXPECT_EQ(FindClass("tcoreother"), ClassOf<TCoreOther>());
  // The registry is shared by the program, so the class is taken out again. The lines after it
  // show the two ways to miss: GetClass returns null, FindClass throws.
  UnRegisterClass(ClassOf<TCoreOther>());
  EXPECT_EQ(GetClass("TCoreOther"), nullptr);
  try {
    FindClass("TCoreOther");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TCoreOther not found");
  }
}

// Messages 1 and 2 above WM_USER have a handler in the derived class, only message 1 has one in
// the base as well, and message 3 has none. Dispatch starts at the most derived handler, which may
// pass the message on to the base. The default handler runs when the chain passes the message
// through or holds no handler for it, and leaves -1 as the result.
TEST(DispatchTest, HandlersByMessageNumberAlongTheClassChain) {
  TCoreHandler h;
  TMessage m{WM_USER + 1, 0, 0, 0};
  h.Dispatch(m);
  EXPECT_EQ(h.Trace, (std::vector<std::string>{"derived", "base"}));
  EXPECT_EQ(m.Result, 7);

  h.Trace.clear();
  h.BasePassesOn = true;
  h.Dispatch(m);
  EXPECT_EQ(h.Trace, (std::vector<std::string>{"derived", "base", "default"}));

  h.Trace.clear();
  TMessage m2{WM_USER + 2, 0, 0, 0};
  h.Dispatch(m2);
  EXPECT_EQ(h.Trace, (std::vector<std::string>{"derived2"}));

  h.Trace.clear();
  TMessage m3{WM_USER + 3, 0, 0, 0};
  h.Dispatch(m3);
  EXPECT_EQ(h.Trace, (std::vector<std::string>{"default"}));
  EXPECT_EQ(m3.Result, -1);

  TCoreHandlerBase base;
  // The same message that the derived class handled goes to the default here, so a derived class's
  // handlers do not leak into its base.
  base.Dispatch(m2);
  EXPECT_EQ(base.Trace, (std::vector<std::string>{"default"}));
}

TEST(PersistentTest, AssignWithoutSupportNamesBothClasses) {
  TCoreFont font;
  TCoreWidget w(nullptr);
  try {
    // The font is the target and the widget the source; the message names the source first.
    font.Assign(&w);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TCoreWidget to a TCoreFont");
  }
}

}  // namespace
