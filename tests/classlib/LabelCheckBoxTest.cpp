// TLabel and TCheckBox read from a form resource: what a person sees of them in both
// looks, the check box under the mouse and the keyboard, and what assistive technology
// reads of them and of a TEdit.

#include <gtest/gtest.h>

#include <atk/atk.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/controls/Application.h"
#include "classlib/controls/CheckBox.h"
#include "classlib/controls/Edit.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Label.h"
#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/WinUser.h"
#include "tests/classlib/TestFormResource.h"

namespace hl = platform::headless;

namespace {

// Gives the form resource something to bind to: reading kForm fills the three pointers and ties
// OnClick to CheckBox1Click, by the names registered in SX_IMPLEMENT_CLASS below, which must match
// those in kForm.
class TOptionsForm : public TForm {
  SX_DECLARE_CLASS(TOptionsForm, TForm)
 public:
  using TForm::TForm;
  TLabel* Label1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  std::vector<bool> Clicks;  // Checked as each OnClick saw it
  void CheckBox1Click(TObject*) { Clicks.push_back(CheckBox1->Checked()); }
};

// Set by CreateForm in SetUp and cleared again in TearDown, because the form it points to dies
// with Application's components.
TOptionsForm* OptionsForm = nullptr;

}  // namespace

SX_IMPLEMENT_CLASS(TOptionsForm) {
  c.Field("Label1", &TOptionsForm::Label1);
  c.Field("CheckBox1", &TOptionsForm::CheckBox1);
  c.Field("Edit1", &TOptionsForm::Edit1);
  c.Method<&TOptionsForm::CheckBox1Click>("CheckBox1Click");
}

namespace {

const char kForm[] =
    "object OptionsForm: TOptionsForm\n"
    "  ClientHeight = 100\n"
    "  ClientWidth = 220\n"
    "  object Label1: TLabel\n"
    "    Left = 10\n"
    "    Top = 8\n"
    "    Width = 200\n"
    "    Height = 20\n"
    "    Caption = 'Name of the list'\n"
    "    Color = clYellow\n"
    "  end\n"
    "  object CheckBox1: TCheckBox\n"
    "    Left = 10\n"
    "    Top = 34\n"
    "    Width = 150\n"
    "    Height = 20\n"
    "    Caption = 'Sorted'\n"
    "    Checked = True\n"
    "    TabOrder = 0\n"
    "    OnClick = CheckBox1Click\n"
    "  end\n"
    "  object Edit1: TEdit\n"
    "    Left = 10\n"
    "    Top = 64\n"
    "    TabOrder = 1\n"
    "    Text = 'Shopping'\n"
    "  end\n"
    "end\n";

class LabelCheckBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Use();
    Application->CreateForm(ClassOf<TOptionsForm>(), OptionsForm);
    ASSERT_NE(OptionsForm, nullptr);
    OptionsForm->Show();
    hl::SetSurfaceFocus(OptionsForm->Handle(), true);
    hl::Pump();
  }
  void TearDown() override {
    Application->DestroyComponents();
    OptionsForm = nullptr;
    // The look is chosen by an environment variable, which outlives the test; it is removed before
    // hl::Use runs again, or later tests could start in the classic look.
    unsetenv("SX_THEME");
    hl::Use();
  }
  HWND Top() { return OptionsForm->Handle(); }
  // Pixels of the check box's box darker than mid-grey: its frame, and its mark if ticked.
  int DarkInBox() {
    int dark = 0;
    // The box is looked for inside the control at Left 10, Top 34: columns 13 to 19 and rows 39 to
    // 48, 70 pixels in all, so the caption to its right is not counted.
    for (int y = 34 + 5; y < 34 + 15; ++y)
      for (int x = 10 + 3; x < 10 + 10; ++x) {
        const COLORREF c = hl::PixelColor(Top(), x, y);
        // Compares the sum of the channels with 384, so a pixel counts when their mean is below
        // 128.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++dark;
      }
    return dark;
  }
  // Pixels of the label's text, in the font's colour on its yellow.
  int LabelInk() {
    int ink = 0;
    // Covers the label's whole rectangle from kForm, 200 by 20 pixels at (10, 8); these numbers
    // have to follow any change there.
    for (int y = 8; y < 28; ++y)
      for (int x = 10; x < 210; ++x)
        if (hl::PixelColor(Top(), x, y) != RGB(255, 255, 0)) ++ink;
    return ink;
  }
  // A member, so it is registered before SetUp creates the form from it and stays until after
  // TearDown.
  const TestFormResource resource_{L"TOPTIONSFORM", kForm};
};

TEST_F(LabelCheckBoxTest, ReadAsTheFormSaysAndSeenInBothLooks) {
  EXPECT_EQ(OptionsForm->Label1->Caption(), "Name of the list");
  EXPECT_FALSE(OptionsForm->Label1->TabStop());
  EXPECT_TRUE(OptionsForm->CheckBox1->Checked());
  EXPECT_TRUE(OptionsForm->Clicks.empty()) << "reading Checked raises no click";
  // Themed has to come first: the variable set for classic stays set until TearDown.
  for (const char* look : {"themed", "classic"}) {
    SCOPED_TRACE(look);
    if (std::string(look) == "classic") setenv("SX_THEME", "classic", 1);
    // Setting the variable asks for no repaint, so the window is invalidated before the pixels are
    // read.
    InvalidateRect(Top(), nullptr, TRUE);
    hl::Pump();
    EXPECT_EQ(hl::PixelColor(Top(), 205, 24), RGB(255, 255, 0)) << "the label stands on its own colour";
    EXPECT_GT(LabelInk(), 40) << "and shows its caption";
    // The frame is dark in both counts, so only the difference tells the mark.
    const int ticked = DarkInBox();
    OptionsForm->CheckBox1->SetChecked(false);
    hl::Pump();
    const int cleared = DarkInBox();
    EXPECT_GE(ticked - cleared, 15) << "the mark goes when the box is cleared";
    OptionsForm->CheckBox1->SetChecked(true);
    hl::Pump();
    EXPECT_EQ(DarkInBox(), ticked);
  }
}

TEST_F(LabelCheckBoxTest, MouseAndSpaceTurnTheCheckOverAndItOutlivesTheWindow) {
  TCheckBox* box = OptionsForm->CheckBox1;
  hl::Click(Top(), 16, 44);
  hl::Pump();
  EXPECT_FALSE(box->Checked());
  EXPECT_TRUE(box->Focused()) << "a click focuses the box";
  hl::Key(Top(), VK_SPACE);
  hl::Pump();
  EXPECT_TRUE(box->Checked());
  hl::Click(Top(), 60, 44);  // on its caption
  hl::Pump();
  // From ticked, the click, the space key and the click on the caption each turn it over once, and
  // the handler sees the new value.
  EXPECT_EQ(OptionsForm->Clicks, (std::vector<bool>{false, true, false}));

  box->RecreateWnd();
  EXPECT_FALSE(box->Checked()) << "the new window shows what the old one held";
  box->SetChecked(true);
  box->SetParent(nullptr);
  EXPECT_TRUE(box->Checked()) << "without a window the control keeps it";
  // Three came from the user and one from SetChecked(true); recreating the window and taking the
  // parent away raised none.
  EXPECT_EQ(OptionsForm->Clicks.size(), 4u);
  box->SetParent(OptionsForm);
}

TEST_F(LabelCheckBoxTest, AssistiveTechnologyReadsTheLabelTheBoxAndTheField) {
  AtkObject* root = platform::testing::ActivateAccessibility();
  ASSERT_NE(root, nullptr);
  AtkObject* frame = nullptr;
  for (int i = 0; i < atk_object_get_n_accessible_children(root) && !frame; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(root, i);
    // The reference to the frame is kept and ends the loop; each other child is released at once.
    if (atk_object_get_role(child) == ATK_ROLE_FRAME) frame = child;
    else g_object_unref(child);
  }
  ASSERT_NE(frame, nullptr);
  struct Seen {
    AtkRole role;
    std::string name;
    bool checked;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < atk_object_get_n_accessible_children(frame); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(frame, i);
    AtkStateSet* states = atk_object_ref_state_set(child);
    const char* name = atk_object_get_name(child);
    // The name belongs to the accessible object, so it is copied into a std::string before the
    // child is released; a null name becomes an empty one.
    seen.push_back({atk_object_get_role(child), name ? name : "",
                    atk_state_set_contains_state(states, ATK_STATE_CHECKED) != FALSE});
    g_object_unref(states);
    g_object_unref(child);
  }
  g_object_unref(frame);
  platform::testing::DeactivateAccessibility();
  auto has = [&](AtkRole role, const std::string& name, bool checked) {
    for (const Seen& s : seen)
      if (s.role == role && s.name == name && s.checked == checked) return true;
    return false;
  };
  EXPECT_TRUE(has(ATK_ROLE_LABEL, "Name of the list", false));
  EXPECT_TRUE(has(ATK_ROLE_CHECK_BOX, "Sorted", true));
  // The edit has no name of its own: its text, Shopping, is not reported as one.
  EXPECT_TRUE(has(ATK_ROLE_ENTRY, "", false));
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
