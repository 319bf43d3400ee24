// TEdit read from a form resource and typed into by a person; a form of one's own class
// made without a resource; ShowMessage.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/classes/MemoryStream.h"
#include "classlib/controls/Application.h"
#include "classlib/controls/Dialogs.h"
#include "classlib/controls/Edit.h"
#include "classlib/controls/Form.h"
#include "classlib/rtl/TypInfo.h"
#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "tests/classlib/TestFormResource.h"

namespace hl = platform::headless;

namespace {

class TEditForm : public TForm {
  SX_DECLARE_CLASS(TEditForm, TForm)
 public:
  using TForm::TForm;
  // Filled in by name: the reader, or a later SetName, binds the component called Edit1 to it.
  TEdit* Edit1 = nullptr;
  // The text after each change, in order, so a test can count the events as well as see the
  // values.
  std::vector<std::string> Changes;
  void Edit1Change(TObject* Sender) { Changes.push_back(dynamic_cast<TEdit*>(Sender)->Text()); }
};

TEditForm* EditForm = nullptr;

}  // namespace

// Publishes the names that a form resource uses, so that "Edit1" finds the field and "OnChange =
// Edit1Change" finds the method.
SX_IMPLEMENT_CLASS(TEditForm) {
  c.Field("Edit1", &TEditForm::Edit1);
  c.Method<&TEditForm::Edit1Change>("Edit1Change");
}

namespace {

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override { hl::Use(); }
  void TearDown() override {
    // Destroys the forms the tests gave to Application, after which the global would dangle and so
    // is cleared.
    Application->DestroyComponents();
    EditForm = nullptr;
  }
};

TEST_F(EditTest, ReadFromTheFormTypedIntoAndWrittenBack) {
  // The resource name is the class name in capitals, and the object must stay in scope until
  // CreateForm has read it.
  const TestFormResource resource(L"TEDITFORM",
                                  "object EditForm: TEditForm\n"
                                  "  ClientHeight = 60\n"
                                  "  ClientWidth = 200\n"
                                  "  object Edit1: TEdit\n"
                                  "    Left = 10\n"
                                  "    Top = 10\n"
                                  "    MaxLength = 5\n"
                                  "    Text = 'ab'\n"
                                  "    OnChange = Edit1Change\n"
                                  "  end\n"
                                  "end\n");
  Application->CreateForm(ClassOf<TEditForm>(), EditForm);
  ASSERT_NE(EditForm, nullptr);
  TEdit* edit = EditForm->Edit1;
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), "ab");
  EXPECT_EQ(edit->MaxLength(), 5);
  EXPECT_TRUE(edit->TabStop());
  EditForm->Show();
  edit->SetFocus();
  hl::Pump();
  HWND top = EditForm->Handle();
  // The edit starts at 10, 10, so this pixel lies ten pixels inside it.
  EXPECT_EQ(hl::PixelColor(top, 20, 20), GetSysColor(COLOR_WINDOW)) << "the field is on the window colour";

  // Moves the caret behind "ab", so that the typed letters are appended.
  hl::Key(top, VK_END);
  hl::Type(top, "cdefg");
  hl::Pump();
  EXPECT_EQ(edit->Text(), "abcde") << "no more than MaxLength characters";
  // Two of the five places are taken, so "c", "d" and "e" fit and "f" and "g" change nothing and
  // raise no event. Loading "ab" left no entry either.
  EXPECT_EQ(EditForm->Changes, (std::vector<std::string>{"abc", "abcd", "abcde"}));

  TMemoryStream stream;
  stream.WriteComponent(edit);
  stream.SetPosition(0);
  // Has no owner, so the test must free it.
  auto* copy = Construct<TEdit>(nullptr);
  stream.ReadComponent(copy);
  EXPECT_EQ(copy->Text(), "abcde");
  EXPECT_EQ(copy->MaxLength(), 5);
  copy->Free();
}

TEST_F(EditTest, CreateNewMakesAFormOfItsClassWithoutAResource) {
  TEditForm* form = TEditForm::CreateNew(Application);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->CreatedNew());
  EXPECT_EQ(form->ControlCount(), 0);
  // The class declares the field, but with no resource read nothing has filled it yet.
  EXPECT_EQ(form->Edit1, nullptr);
  auto* edit = Construct<TEdit>(form);
  // The form already owns the edit here, so giving it the field's name is enough to bind it.
  edit->SetName("Edit1");
  edit->SetParent(form);
  EXPECT_EQ(form->Edit1, edit) << "the field binds as for a streamed control";
  form->Show();
  hl::Pump();
  EXPECT_TRUE(IsWindowVisible(edit->Handle()));

  // The next form, made the usual way, reads its resource again.
  EXPECT_THROW(Construct<TEditForm>(Application), EResNotFound);
}

TEST_F(EditTest, ShowMessageShowsTheTextUnderTheApplicationsTitle) {
  ShowMessage("Saved ÀÉÎ");
  const platform::testing::MessageBoxInfo box = platform::testing::LastMessageBox();
  EXPECT_EQ(box.text, L"Saved ÀÉÎ");
  // The box holds a wide caption and the title is UTF-8, so one is converted before comparing.
  EXPECT_EQ(platform::WideToUtf8(box.caption), Application->Title());
  EXPECT_FALSE(box.stopIcon);
  // The low four bits of the type hold the choice of buttons; the icon and other flags lie above
  // them.
  EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_OK));
}

}  // namespace
