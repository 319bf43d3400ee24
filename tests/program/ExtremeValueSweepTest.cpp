#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/controls/Application.h"
#include "classlib/rtl/TypInfo.h"
#include "main_window/Unit1.h"
#include "platform/Headless.h"
#include "platform/Testing.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"
#include "tests/classlib/TestFormResource.h"

namespace hl = platform::headless;

// Every integer, enumeration, set and string property that the main window's form
// resource can hold, of the form, the panel, the button and the tree view and of the
// objects nested in them (the fonts, the form's scroll bars), set in turn to the ends of
// its type in that resource.  The properties come from the classes' own type
// information, so one added later is swept too.  Each window is shown on a desktop of
// scale 2, toggled by Button1, resized and painted, and ends either whole or refused
// with a message a person can read; under ASan and UBSan nothing on the way may overflow
// or touch memory it should not.

namespace {

struct Case {
  std::string object;    // the object line the property goes under ("Form1", "Button1", ...)
  std::string property;  // as the text form names it ("Indent", "Font.Height")
  std::string value;     // as the text form writes it
};

std::string Describe(const Case& c) {
  return c.object + "." + c.property + " = " + (c.value.size() > 40 ? c.value.substr(0, 40) + "..." : c.value);
}

const std::string& LongText() {
  static const std::string text = "'" + std::string(70000, 'W') + "'";
  return text;
}

// The ends of a property's type, as values of the text form.
std::vector<std::string> Extremes(PTypeInfo type) {
  switch (type->Kind) {
    case tkInteger:
    case tkInt64: return {std::to_string(INT_MIN), std::to_string(INT_MAX), "0", "-1"};
    case tkEnumeration: return {type->EnumNames.front(), type->EnumNames.back()};
    case tkSet: {
      std::string all;
      for (const String& name : type->CompType->EnumNames) all += (all.empty() ? "" : ", ") + name;
      return {"[]", "[" + all + "]"};
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return {"''", LongText()};
    default: return {};
  }
}

// The cases for every property of `cls` under `object`, with nested objects' properties
// by their dotted names.  The tree's Items are its nodes, a stream of their own.
void AddCases(const std::string& object, TClass cls, const std::string& prefix, std::vector<Case>& cases) {
  TPropList list;
  GetPropList(cls->ClassInfo(), tkProperties, list, true);
  for (PPropInfo prop : list) {
    const PTypeInfo type = prop->TypeFn();
    if (type->Kind == tkClass) {
      if (prefix.empty() && prop->Name != "Items") AddCases(object, type->ClassType, prop->Name + ".", cases);
      continue;
    }
    for (const std::string& value : Extremes(type)) cases.push_back({object, prefix + prop->Name, value});
  }
}

std::string ProgramForm() {
  std::ifstream in(std::string(SX_SOURCE_DIR) + "/main_window/Unit1.form");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's form resource with one property of one object set: the line replaced
// when the resource has it, else added as the object's first.
std::string WithProperty(const std::string& form, const Case& c) {
  std::istringstream in(form);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find("object " + c.object + ":") == std::string::npos) ++at;
  EXPECT_LT(at, lines.size()) << c.object;
  const std::string indent = lines[at].substr(0, lines[at].find('o')) + "  ";
  const std::string assignment = indent + c.property + " = " + c.value;
  bool replaced = false;
  for (std::size_t i = at + 1; i < lines.size() && lines[i].rfind(indent, 0) == 0; ++i) {
    if (lines[i].size() > indent.size() && lines[i][indent.size()] == ' ') continue;  // deeper
    if (lines[i].rfind(indent + "object ", 0) == 0 || lines[i].rfind(indent + "end", 0) == 0) break;
    if (lines[i].rfind(indent + c.property + " = ", 0) == 0) {
      lines[i] = assignment;
      replaced = true;
      break;
    }
  }
  if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, assignment);
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TClass ClassOfObject(const std::string& object) {
  if (object == "Form1") return ClassOf<TForm1>();
  if (object == "Panel1") return ClassOf<TPanel>();
  if (object == "Button1") return ClassOf<TButton>();
  return ClassOf<TTreeView>();
}

class ExtremeValueSweepTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    Application->DestroyComponents();
    hl::Options options;
    options.scale = 2.0;
    hl::Use(options);
    hl::SetModalHook([this](HWND modal) {
      boxes_.push_back(platform::testing::LastMessageBox().text);
      hl::Key(modal, VK_RETURN);
    });
  }
  void TearDown() override {
    hl::SetModalHook(nullptr);
    Application->DestroyComponents();
    Form1 = nullptr;
    hl::Use();
  }

  // Shows, toggles, resizes and paints the window the resource makes; what it ends in.
  void Exercise(const Case& c, const std::string& form) {
    SCOPED_TRACE(Describe(c));
    boxes_.clear();
    {
      const TestFormResource resource(L"TFORM1", WithProperty(form, c));
      Application->CreateForm(ClassOf<TForm1>(), Form1);
    }
    hl::Pump();
    if (!Form1) {
      // Refused: said in a box, with nothing left on the screen.
      ASSERT_FALSE(boxes_.empty()) << "a refused resource says why";
      EXPECT_FALSE(boxes_.front().empty());
      EXPECT_EQ(hl::LiveWindowCount(), 0);
      ++refused_;
      return;
    }
    Form1->Show();
    hl::Pump();
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{400, 300}, std::pair{100000, 100000}}) {
      // Pressed as a person presses it, so that what the handler raises is reported as the
      // program reports it.
      if (Form1->Button1 && Form1->Button1->HandleAllocated()) SendMessageW(Form1->Button1->Handle(), BM_CLICK, 0, 0);
      hl::Pump();
      SetWindowPos(Form1->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
      hl::Pump();
      (void)hl::Pixel(Form1->Handle(), 0, 0);
    }
    for (const std::wstring& box : boxes_) EXPECT_FALSE(box.empty());
    ASSERT_TRUE(IsWindow(Form1->Handle())) << "the window is still there";
    if (Form1->TreeView1 && boxes_.empty()) {
      EXPECT_EQ(Form1->TreeView1->Items()->Count(), 21);
    }
    Application->DestroyComponents();
    Form1 = nullptr;
    hl::Pump();
    EXPECT_EQ(hl::LiveWindowCount(), 0) << "freeing the form takes every window with it";
  }

  std::vector<std::wstring> boxes_;
  int refused_ = 0;
};

TEST_P(ExtremeValueSweepTest, EachPropertyAtEachEndShowsWholeOrIsRefusedInWords) {
  const std::string object = GetParam();
  std::vector<Case> cases;
  AddCases(object, ClassOfObject(object), "", cases);
  ASSERT_GT(cases.size(), 20u);
  const std::string form = ProgramForm();
  for (const Case& c : cases) {
    Exercise(c, form);
    if (HasFatalFailure()) return;
  }
  std::printf("%zu cases, %d refused\n", cases.size(), refused_);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ExtremeValueSweepTest,
                         ::testing::Values("Form1", "Panel1", "Button1", "TreeView1"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

}  // namespace
