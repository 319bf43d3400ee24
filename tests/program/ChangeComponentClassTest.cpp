/*
 * Checks what ChangeComponentClass hands on when an instance of another class takes a component's
 * place: name, form field, streamed state, event handlers, parent and tab order, and what remains
 * when the swap fails part way. The small classes at the top register properties, fields and
 * methods so that the swap has something to find. Each test gets a fresh TOwnerForm on the
 * headless platform, fills it through Make, and judges the outcome by the returned instance, the
 * form's fields and its component list. After a successful swap the old pointer is dangling and
 * must not be used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/controls/Application.h"
#include "classlib/controls/Button.h"
#include "classlib/classes/Classes.h"
#include "classlib/controls/Form.h"
#include "classlib/treeview/TreeView.h"
#include "component_class/sxChgCompo.h"
#include "platform/Headless.h"
#include "tree_view/sxTreeView.h"

namespace {

// No event properties at all.
class TPlain : public TComponent {
  SX_DECLARE_CLASS(TPlain, TComponent)
 public:
  using TComponent::TComponent;
  int Value = 0;
};

// Published events: two writable ones and one without write access.
class TEventful : public TComponent {
  SX_DECLARE_CLASS(TEventful, TComponent)
 public:
  using TComponent::TComponent;
  TNotifyEvent OnAlpha;
  TNotifyEvent OnBeta;
  TNotifyEvent OnGamma() const { return FGamma; }
  // Not registered as a property, so the swap cannot find it by type information; it lets
  // TEventfulEx give OnGamma a value that must outlast the swap.
  void SetGammaDirect(TNotifyEvent Value) { FGamma = Value; }
  int Value = 0;
  void OwnHandler(TObject*) {}

 private:
  TNotifyEvent FGamma;
};

// Comes with handlers of its own, which the replacement must overwrite.
class TEventfulEx : public TEventful {
  SX_DECLARE_CLASS(TEventfulEx, TEventful)
 public:
  explicit TEventfulEx(TComponent* AOwner) : TEventful(AOwner) {
    // Set in the constructor, so the presets are there before the swap copies anything; a handler
    // that was not carried over shows up as Preset instead of passing for an empty one.
    OnAlpha = MakeEvent<&TEventfulEx::Preset>(this);
    OnBeta = MakeEvent<&TEventfulEx::Preset>(this);
    SetGammaDirect(MakeEvent<&TEventfulEx::Preset>(this));
  }
  void Preset(TObject*) {}
};

// Fails where the test says, to show what a failure leaves behind.
class TFragileButton : public TButton {
  SX_DECLARE_CLASS(TFragileButton, TButton)
 public:
  using TButton::TButton;
  // Static because the swap itself constructs the instance, leaving the test no object to set up
  // beforehand. The value outlives a test, so TearDown has to reset it.
  static inline bool FailParent = false;
  static inline bool FailLoaded = false;
  void SetParent(TWinControl* AParent) override {
    // Thrown before the inherited call, so the button is left without a parent.
    if (FailParent) throw EInvalidOperation("parent refused");
    TButton::SetParent(AParent);
  }

 protected:
  void Loaded() override {
    TButton::Loaded();
    // Thrown after the inherited call, so the failure comes late, with the button already owned
    // and parented.
    if (FailLoaded) throw EReadError("loading refused");
  }
};

class TOwnerForm : public TForm {
  SX_DECLARE_CLASS(TOwnerForm, TForm)
 public:
  using TForm::TForm;
  TPlain* Plain1 = nullptr;
  TEventful* Thing1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TTreeView* TreeView1 = nullptr;
  void FormHandler(TObject*) {}
};

}  // namespace

SX_IMPLEMENT_CLASS(TPlain) { c.Property("Value", &TPlain::Value, &TPlain::Value).Default(0); }
SX_IMPLEMENT_CLASS(TEventful) {
  c.Property("OnAlpha", &TEventful::OnAlpha, &TEventful::OnAlpha);
  c.Property("OnBeta", &TEventful::OnBeta, &TEventful::OnBeta);
  // Only a getter is given, which makes the property read-only to type information.
  c.Property("OnGamma", &TEventful::OnGamma);
  c.Property("Value", &TEventful::Value, &TEventful::Value).Default(0);
  c.Method<&TEventful::OwnHandler>("OwnHandler");
}
SX_IMPLEMENT_CLASS(TEventfulEx) {}
SX_IMPLEMENT_CLASS(TFragileButton) {}
SX_IMPLEMENT_CLASS(TOwnerForm) {
  // The field names equal the component names the tests use: naming a component fills the field of
  // that name, and a name without a matching field fills none.
  c.Field("Plain1", &TOwnerForm::Plain1);
  c.Field("Thing1", &TOwnerForm::Thing1);
  c.Field("Button1", &TOwnerForm::Button1);
  c.Field("Button2", &TOwnerForm::Button2);
  c.Field("TreeView1", &TOwnerForm::TreeView1);
  c.Method<&TOwnerForm::FormHandler>("FormHandler");
}

namespace {

class ChangeComponentClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Use();
    Form = new TOwnerForm(nullptr);
    Form->SetClientWidth(300);
    Form->SetClientHeight(200);
  }
  void TearDown() override {
    TFragileButton::FailParent = TFragileButton::FailLoaded = false;
    // Frees whatever the form still owns too, including instances left behind by a failed swap, so
    // tests need not free what Make returns.
    FreeAndNil(Form);
    platform::headless::Use();
  }

  template <class T>
  T* Make(const char* Name, TWinControl* Parent = nullptr) {
    auto* c = new T(Form);
    // Decided at compile time, since TPlain and TEventful have no SetParent; for such classes a
    // Parent argument is ignored.
    if constexpr (std::is_base_of_v<TControl, T>)
      if (Parent) c->SetParent(Parent);
    c->SetName(Name);
    return c;
  }
  // A snapshot in the owner's order, oldest component first, so back() is the latest one added.
  std::vector<TComponent*> Owned() const {
    std::vector<TComponent*> out;
    out.reserve(static_cast<std::size_t>(Form->ComponentCount()));
    for (int i = 0; i < Form->ComponentCount(); ++i) out.push_back(Form->Components(i));
    return out;
  }

  TOwnerForm* Form = nullptr;
};

TEST_F(ChangeComponentClassTest, ANonControlWithoutEventsTakesOverNameFieldAndState) {
  struct Case {
    const char* Name;
    TComponentClass NewClass;
  };
  for (const Case& c : {Case{"same class", ClassOf<TPlain>()}}) {
    SCOPED_TRACE(c.Name);
    TPlain* old = Make<TPlain>("Plain1");
    // Differs from the initial 0, so a value that was not carried over is noticed.
    old->Value = 42;
    TComponent* other = Make<TEventful>("Thing1");
    TComponent* result = ChangeComponentClass(old, c.NewClass);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ClassType(), c.NewClass.ClassType());
    EXPECT_EQ(result->Name(), "Plain1");
    EXPECT_EQ(Form->Plain1, result);
    EXPECT_EQ(static_cast<TPlain*>(result)->Value, 42);
    EXPECT_EQ(result->Owner(), Form);
    EXPECT_EQ(Owned().back(), result) << "the new instance ends last in its owner's list";
    // The list goes from Plain1, Thing1 to Thing1, new Plain1. The count of 2 holds for one row
    // per form, since nothing is freed between rows.
    EXPECT_EQ(Owned().front(), other);
    EXPECT_EQ(Form->ComponentCount(), 2) << "the old instance is gone";
  }
}

TEST_F(ChangeComponentClassTest, EventHandlersCarryOverWhateverTheyAreBoundTo) {
  TEventful* old = Make<TEventful>("Thing1");
  old->OnAlpha = MakeEvent<&TOwnerForm::FormHandler>(Form);  // another object: not in the stream
  old->OnBeta = MakeEvent<&TEventful::OwnHandler>(old);      // its own published method
  old->Value = 7;

  auto* result = dynamic_cast<TEventfulEx*>(ChangeComponentClass(old, ClassOf<TEventfulEx>()));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Form->Thing1, result);
  EXPECT_EQ(result->Value, 7);
  // Compares both code and object pointer, so the right function bound to the wrong instance fails
  // as well.
  EXPECT_EQ(result->OnAlpha.Method(), (TMethod{MethodThunk<&TOwnerForm::FormHandler>::Code(), Form}));
  // A handler bound to the old instance now belongs to the new one, never to the
  // destroyed object.
  EXPECT_EQ(result->OnBeta.Method(), (TMethod{MethodThunk<&TEventful::OwnHandler>::Code(), result}));
  // Without write access the property keeps what the new instance gave it.
  EXPECT_EQ(result->OnGamma().Method(), (TMethod{MethodThunk<&TEventfulEx::Preset>::Code(), result}));
}

TEST_F(ChangeComponentClassTest, UnassignedHandlersAreWrittenBackAsUnassigned) {
  TEventful* old = Make<TEventful>("Thing1");
  auto* result = dynamic_cast<TEventfulEx*>(ChangeComponentClass(old, ClassOf<TEventfulEx>()));
  ASSERT_NE(result, nullptr);
  // The constructor of TEventfulEx assigned Preset here, so an empty handler proves that the swap
  // wrote the empty value instead of skipping it.
  EXPECT_FALSE(result->OnAlpha.Assigned());
  EXPECT_FALSE(result->OnBeta.Assigned());
}

TEST_F(ChangeComponentClassTest, ATreeViewWithNodesBecomesATsxTreeViewLastInTabOrder) {
  Form->Show();
  Make<TButton>("Button1", Form);
  TTreeView* old = Make<TTreeView>("TreeView1", Form);
  TButton* after = Make<TButton>("Button2", Form);
  old->SetBounds(0, 30, 200, 150);
  old->SetIndent(25);
  old->Font()->SetName("Arial");
  TTreeNode* root = old->Items()->Add(nullptr, "root");
  old->Items()->AddChild(old->Items()->AddChild(root, "child"), "grandchild");
  // Much longer than the other texts, to show that node text is not cut short on the way.
  old->Items()->Add(nullptr, std::string(300, 'x'));
  old->FullExpand();
  // Button1, TreeView1 and Button2 start as 0, 1 and 2. The swap moves the tree to the end, giving
  // Button1 0, Button2 1 and the tree 2.
  ASSERT_EQ(old->TabOrder(), 1);
  platform::headless::Pump();

  auto* result = dynamic_cast<TsxTreeView*>(ChangeComponentClass(old, ClassOf<TsxTreeView>()));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Form->TreeView1, result);
  EXPECT_EQ(result->Parent(), Form);
  EXPECT_EQ(result->TabOrder(), 2) << "the streamed tab order does not move it";
  EXPECT_EQ(after->TabOrder(), 1);
  EXPECT_EQ(Form->Controls(Form->ControlCount() - 1), result);
  EXPECT_EQ(result->Indent(), 25);
  EXPECT_EQ(result->Font()->Name(), "Arial");
  EXPECT_EQ(result->Left(), 0);
  EXPECT_EQ(result->Top(), 30);
  EXPECT_FALSE(result->HideScrollBars());

  // One entry per node: level, "+" if expanded or a space, then up to ten characters of text. The
  // grandchild has no children, so it shows a space even after FullExpand.
  std::vector<std::string> shape;
  for (TTreeNode* n = result->Items()->GetFirstNode(); n; n = n->GetNext())
    shape.push_back(std::to_string(n->Level()) + (n->Expanded() ? "+" : " ") + n->Text().substr(0, 10));
  EXPECT_EQ(shape, (std::vector<std::string>{"0+root", "1+child", "2 grandchild", "0 xxxxxxxxxx"}));
  // Item counts through all levels: root 0, child 1, grandchild 2, the long node 3.
  EXPECT_EQ(result->Items()->Item(3)->Text().size(), 300u);
  platform::headless::Pump();
  EXPECT_TRUE(IsWindow(result->Handle()));
}

// A form anywhere bearing the name counts, whoever owns it.
TEST_F(ChangeComponentClassTest, ANameBorneByAnyFormGetsASuffixAndTheFieldStaysCleared) {
  TForm* holder = new TForm(nullptr);
  struct Case {
    const char* Name;
    TComponent* Owner;
  };
  for (const Case& c : {Case{"owned by nobody", nullptr}, Case{"owned by another form", holder},
                        Case{"owned by the application", Application}}) {
    SCOPED_TRACE(c.Name);
    TForm* other = new TForm(c.Owner);
    other->SetName("Thing1");
    TEventful* old = Make<TEventful>("Thing1");
    TComponent* result = ChangeComponentClass(old, ClassOf<TEventful>());
    EXPECT_EQ(result->Name(), "Thing1_1");
    // "Thing1_1" matches no registered field, so nothing fills Thing1 again once the old instance
    // has given it up.
    EXPECT_EQ(Form->Thing1, nullptr);
    // Both go before the next row, which needs the form free of a Thing1 and just one other form
    // bearing that name.
    result->Free();
    other->Free();
  }
  holder->Free();
}

TEST_F(ChangeComponentClassTest, AFailureBeforeTheOldOneGoesLeavesItIntact) {
  Form->Show();
  TButton* old = Make<TButton>("Button1", Form);
  old->SetCaption("Keep me");
  old->OnClick = MakeEvent<&TOwnerForm::FormHandler>(Form);
  TFragileButton::FailParent = true;
  EXPECT_THROW(ChangeComponentClass(old, ClassOf<TFragileButton>()), EInvalidOperation);
  EXPECT_EQ(Form->Button1, old);
  EXPECT_EQ(old->Caption(), "Keep me");
  EXPECT_TRUE(old->OnClick.Assigned());
  // The two are the old button and the unfinished one, which has no name yet and therefore leaves
  // the Button1 field alone.
  ASSERT_EQ(Form->ComponentCount(), 2) << "the new object, constructed, stays with the owner";
  EXPECT_EQ(Owned().back()->ClassType(), ClassOf<TFragileButton>());
  EXPECT_EQ(Owned().back()->Name(), "");
}

TEST_F(ChangeComponentClassTest, AFailureAfterTheOldOneWentLeavesTheNewOneOwnedAndParented) {
  Form->Show();
  TButton* old = Make<TButton>("Button1", Form);
  old->OnClick = MakeEvent<&TOwnerForm::FormHandler>(Form);
  TFragileButton::FailLoaded = true;
  EXPECT_THROW(ChangeComponentClass(old, ClassOf<TFragileButton>()), EReadError);
  // The old button is already destroyed here, so the new one is reached through the owner's list.
  ASSERT_EQ(Form->ComponentCount(), 1);
  auto* fresh = dynamic_cast<TFragileButton*>(Owned().back());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Parent(), Form);
  EXPECT_FALSE(fresh->OnClick.Assigned()) << "handlers are not restored after a failure";
}

TEST_F(ChangeComponentClassTest, NoComponentToReplaceIsAnError) {
  // The class is a valid one, so the null component alone must cause the error.
  EXPECT_THROW(ChangeComponentClass(nullptr, ClassOf<TPlain>()), EInvalidOperation);
}

}  // namespace
