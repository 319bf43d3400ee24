/*
 * Checks the global Application object: the title it derives from a file name, the error box it
 * makes of an escaped exception, and the life of its forms from creation through Run to
 * destruction. The headless window system stands in for a desktop, and its record of the last
 * message box is what the error tests read. That record outlasts a box, so a marker box goes up
 * first where an old text could mislead. Application is shared by the tests, hence the fixture
 * destroys its components after each one. Failures that end the program run in a child process
 * through EXPECT_EXIT.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <new>
#include <stdexcept>

#include "classlib/controls/Application.h"
#include "classlib/controls/Form.h"
#include "platform/Headless.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"
#include "tests/classlib/TestFormResource.h"

namespace hl = platform::headless;

namespace {

// Destroying Application's components also removes the forms a test made through CreateForm, since
// Application owns them. Other state of Application, such as its title, is not reset here.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { hl::Use(); }
  void TearDown() override { Application->DestroyComponents(); }

  // The text of the box shown while handling the exception, or "(none)".
  template <class E>
  static std::wstring BoxFor(const E& Error) {
    // Overwrites the record of the last box. If HandleException shows nothing, this text is what
    // comes back, so silence can be told from a box left by an earlier test.
    MessageBoxW(nullptr, L"(none)", L"", MB_OK);
    try {
      throw Error;
    } catch (...) {
      // HandleException is not given the exception, only a null sender, so it has to be called
      // inside the catch block, while the exception is still the current one.
      Application->HandleException(nullptr);
    }
    return platform::testing::LastMessageBox().text;
  }
};

// Both strings are UTF-8, so a character may take several bytes.
struct TitleCase {
  const char* path;
  const char* title;
};

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, FileNameWithoutPathAndExtensionLowerCasedAfterItsFirstCharacter) {
  EXPECT_EQ(TApplication::TitleFromFileName(GetParam().path), GetParam().title);
}

// The name is cut at its first dot, not its last: "my.app.bin" gives "my", and ".hidden" leaves
// nothing. Slash and backslash both end a path. The first character keeps the case it had, so
// "SXDEMO.EXE" becomes "Sxdemo" while "sxdemo" gains no capital. The last three cases start with a
// two-byte character, which has to count as one character, and the letters after it are lowered
// beyond ASCII too.
INSTANTIATE_TEST_SUITE_P(Names, TitleTest,
                         ::testing::Values(TitleCase{"sxdemo", "sxdemo"}, TitleCase{"SXDEMO.EXE", "Sxdemo"},
                                           TitleCase{"sxDemo", "sxdemo"}, TitleCase{"my.app.bin", "my"},
                                           TitleCase{"/usr/local/bin/sxdemo", "sxdemo"},
                                           TitleCase{"C:\\Apps\\Project1.exe", "Project1"},
                                           TitleCase{"sx_Demo2", "sx_demo2"}, TitleCase{".hidden", ""},
                                           TitleCase{"x", "x"}, TitleCase{"X", "X"},
                                           TitleCase{"\xc3\x89MILE", "\xc3\x89mile"},
                                           TitleCase{"\xc3\x80\xc3\x89\xc3\x8e", "\xc3\x80\xc3\xa9\xc3\xae"},
                                           TitleCase{"\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91.exe",
                                                     "\xce\xa3\xce\xbf\xcf\x86\xce\xb9\xce\xb1"}));

struct BoxTextCase {
  const char* message;
  const char* text;
};

class BoxTextTest : public ::testing::TestWithParam<BoxTextCase> {};

TEST_P(BoxTextTest, FullStopUnlessTheLastCharacterIsOneOrSortsBelowIt) {
  EXPECT_EQ(TApplication::ExceptionBoxText(GetParam().message), GetParam().text);
}

// In ASCII the space, '!', '%' and '-' sort below '.', so those endings stay as they are; '/'
// comes directly after '.', so "n/" becomes "n/.". The last message ends in byte 0xA9, which would
// be negative as a signed char and sort below the full stop; it gets its full stop only if it is
// compared as unsigned or as a whole character. An empty message stays empty.
INSTANTIATE_TEST_SUITE_P(Messages, BoxTextTest,
                         ::testing::Values(BoxTextCase{"abc", "abc."}, BoxTextCase{"abc.", "abc."},
                                           BoxTextCase{"abc!", "abc!"}, BoxTextCase{"x-", "x-"},
                                           BoxTextCase{"a b", "a b."}, BoxTextCase{"", ""},
                                           BoxTextCase{"ends in space ", "ends in space "}, BoxTextCase{"n/", "n/."},
                                           BoxTextCase{"100%", "100%"}, BoxTextCase{"caf\xc3\xa9", "caf\xc3\xa9."}));

TEST_F(ApplicationTest, TitleComesFromTheTestProgramsName) {
  EXPECT_EQ(Application->Title(), TApplication::TitleFromFileName(TApplication::ExeName()));
  // The literal ties this test to the name of the test executable; renaming that program means
  // changing it here and in the error box test below.
  EXPECT_EQ(Application->Title(), "test_classlib");
}

TEST_F(ApplicationTest, ATitleSetByTheProgramIsKept) {
  const String fromFile = Application->Title();
  Application->SetTitle("Explorer of trees");
  EXPECT_EQ(Application->Title(), "Explorer of trees");
  // Puts the derived title back, because the fixture does not reset it and other tests compare
  // against it.
  Application->SetTitle(fromFile);
}

TEST_F(ApplicationTest, EscapedExceptionIsShownInAStopBoxWithTheTitle) {
  EXPECT_EQ(BoxFor(EInvalidOperation("Something went wrong")), L"Something went wrong.");
  const platform::testing::MessageBoxInfo box = platform::testing::LastMessageBox();
  EXPECT_EQ(box.caption, platform::Utf8ToWide(Application->Title()));
  EXPECT_TRUE(box.stopIcon);
  // Compares the whole type, so an additional button or icon flag would fail here, not just a
  // missing stop icon.
  EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP);
}

// The marker text coming back shows that no box was put up for EAbort.
TEST_F(ApplicationTest, AbortIsDroppedSilently) { EXPECT_EQ(BoxFor(EAbort()), L"(none)"); }

TEST_F(ApplicationTest, ExceptionsFromOutsideTheFamilyAreShownToo) {
  EXPECT_EQ(BoxFor(std::runtime_error("disk full")), L"disk full.");
}

// The box has a fixed text here instead of one built from what(), unlike the runtime_error above.
TEST_F(ApplicationTest, AllocationFailureIsShownAsOutOfMemory) {
  EXPECT_EQ(BoxFor(std::bad_alloc()), L"Out of memory: the last operation was abandoned.");
}

// A window procedure outside the class library, as the window system's own work is:
// what it throws leaves DispatchMessageW itself.
LRESULT ThrowingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The exception passes through no class library code on its way out of the window procedure, so
  // the message loop itself has to catch it.
  if (msg == WM_USER + 1) throw std::bad_alloc();
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(ApplicationTest, AllocationFailureAnywhereInTheLoopIsReportedAndTheLoopGoesOn) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ThrowingProc;
  wc.lpszClassName = L"SxThrowingWindow";
  RegisterClassW(&wc);
  TForm* form = nullptr;
  Application->CreateForm(ClassOf<TForm>(), form);
  HWND plain = CreateWindowExW(0, L"SxThrowingWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  // Replaces the box of an earlier test, so the expected text can only come from this run.
  MessageBoxW(nullptr, L"(none)", L"", MB_OK);
  // The second is dispatched by the first one's error box.
  PostMessageW(plain, WM_USER + 1, 0, 0);
  // Posted before Run starts, so it is already waiting when the first message fails. Its exception
  // is therefore raised while the report of the first one is still on screen.
  PostMessageW(plain, WM_USER + 1, 0, 0);
  Application->Run();
  const platform::testing::MessageBoxInfo box = platform::testing::LastMessageBox();
  EXPECT_EQ(box.text, L"Out of memory: the last operation was abandoned.");
  EXPECT_TRUE(box.stopIcon);
  EXPECT_EQ(Application->ComponentCount(), 0);  // Run carried on to its normal end
  // This window belongs to no component, so the fixture's DestroyComponents would leave it behind.
  DestroyWindow(plain);
}

TEST_F(ApplicationTest, BoxBelongsToTheMainFormWhenNothingIsActive) {
  TForm* form = nullptr;
  Application->CreateForm(ClassOf<TForm>(), form);
  // Gives the form a window without showing it, so that there is a handle for the box to take as
  // owner.
  form->HandleNeeded();
  BoxFor(EInvalidOperation("x"));
  EXPECT_EQ(platform::testing::LastMessageBox().owner, form->Handle());
}

TEST_F(ApplicationTest, FirstFormIsTheMainFormAndTheVariableIsSet) {
  TForm* first = nullptr;
  TForm* second = nullptr;
  Application->CreateForm(ClassOf<TForm>(), first);
  Application->CreateForm(ClassOf<TForm>(), second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Creating the second form must not replace the first as main form, though Application owns
  // both.
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_EQ(first->Owner(), Application);
  EXPECT_EQ(second->Owner(), Application);
}

TEST_F(ApplicationTest, MainFormGetsItsOwnTaskbarButton) {
  // Set before the forms are created, so that the main form's window is made with the taskbar
  // style. Only the main form gets WS_EX_APPWINDOW, and its window has no owner window.
  Application->SetMainFormOnTaskBar(true);
  TForm* main = nullptr;
  TForm* other = nullptr;
  Application->CreateForm(ClassOf<TForm>(), main);
  Application->CreateForm(ClassOf<TForm>(), other);
  EXPECT_TRUE(GetWindowLongW(main->Handle(), GWL_EXSTYLE) & static_cast<LONG>(WS_EX_APPWINDOW));
  EXPECT_FALSE(GetWindowLongW(other->Handle(), GWL_EXSTYLE) & static_cast<LONG>(WS_EX_APPWINDOW));
  EXPECT_EQ(GetWindow(main->Handle(), GW_OWNER), nullptr);
}

TEST_F(ApplicationTest, RunShowsTheMainFormAndDestroysTheFormsAtTheEnd) {
  TForm* form = nullptr;
  Application->CreateForm(ClassOf<TForm>(), form);
  form->SetCaption("Main");
  // Notes, at the moment OnDestroy runs, whether the form's window is still there and visible.
  // That shows both that Run had shown the form and that the event comes before the window is
  // taken down.
  struct Watch : TObject {
    bool visibleWhenDestroyed = false;
    TForm* form = nullptr;
    void Destroyed(TObject* /*Sender*/) { visibleWhenDestroyed = IsWindowVisible(form->Handle()) != FALSE; }
  } watch;
  watch.form = form;
  form->OnDestroy = MakeEvent<&Watch::Destroyed>(&watch);
  Application->Run();  // headless: the loop ends once nothing is left to do
  EXPECT_TRUE(watch.visibleWhenDestroyed);
  EXPECT_EQ(Application->ComponentCount(), 0);
  // Destroying the main form has to clear the reference to it as well, or Application would keep a
  // dangling pointer.
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(hl::LiveWindowCount(), 0);
}

// Has no form resource, so creating it through Application fails on the lookup. The resource is
// looked up under the class name in capitals, as the expected message below shows.
class TMissingForm : public TForm {
  SX_DECLARE_CLASS(TMissingForm, TForm)
 public:
  using TForm::TForm;
};
SX_IMPLEMENT_CLASS(TMissingForm) {}

// The tests supply its resource themselves, under the name TBROKENFORM, with content that cannot
// be read into a form.
class TBrokenForm : public TForm {
  SX_DECLARE_CLASS(TBrokenForm, TForm)
 public:
  using TForm::TForm;
};
SX_IMPLEMENT_CLASS(TBrokenForm) {}

using ApplicationDeathTest = ApplicationTest;

// EXPECT_EXIT runs the statement in a child process, so the exit with code 1 ends the child and
// the test program carries on.
TEST_F(ApplicationDeathTest, MissingFormResourceEndsTheProgramWithExitCode1) {
  TMissingForm* form = nullptr;
  EXPECT_EXIT(Application->CreateForm(ClassOf<TMissingForm>(), form), ::testing::ExitedWithCode(1), "");
}

TEST_F(ApplicationDeathTest, ErrorBoxNamesTheExceptionAndTheModule) {
  // The box is shown before exit; watch it through the modal hook.
  EXPECT_EXIT(
      {
        hl::SetModalHook([](HWND /*modal*/) {
          const platform::testing::MessageBoxInfo box = platform::testing::LastMessageBox();
          std::fprintf(stderr, "[%s|%s]\n", platform::WideToUtf8(box.caption).c_str(),
                       platform::WideToUtf8(box.text).c_str());
          std::fflush(stderr);
          hl::SetModalHook(nullptr);
        });
        TMissingForm* form = nullptr;
        Application->CreateForm(ClassOf<TMissingForm>(), form);
      },
      ::testing::ExitedWithCode(1),
      "\\[test_classlib\\|Exception EResNotFound in module test_classlib: Resource TMISSINGFORM not found\\.\\]");
}

TEST_F(ApplicationDeathTest, CorruptFormResourceEndsTheProgramWithExitCode1) {
  const TestFormResource resource(L"TBROKENFORM", "TPF0\x06TBrokenForm", true);
  TBrokenForm* form = nullptr;
  EXPECT_EXIT(Application->CreateForm(ClassOf<TBrokenForm>(), form), ::testing::ExitedWithCode(1), "");
}

// A run nobody watches has the error on stderr too, naming the form's text file and,
// while that file still gives the resource's bytes, the line.
TEST_F(ApplicationDeathTest, AFormResourceErrorNamesTheFormFileAndLineOnStderr) {
  const std::string text =
      "object BrokenForm: TBrokenForm\n"
      "  Caption = 'Fine'\n"
      "  Captoin = 'Misspelt'\n"
      "end\n";
  const std::string path = ::testing::TempDir() + "Broken.form";
  struct Case {
    const char* name;
    std::string written;  // what the file holds at run time
    const char* expected;
  };
  const Case cases[] = {
      {"file as built", text, "from .*Broken\\.form, line 3\\.\n"},
      {"file changed since", "object BrokenForm: TBrokenForm\n  Caption = 'Edited'\n  Captoin = 'Misspelt'\nend\n",
       "from .*Broken\\.form\\.\n"},
      {"file gone", "", "from .*Broken\\.form\\.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file of the previous case, since an empty text means that nothing is written and
    // the file is to be absent.
    std::remove(path.c_str());
    if (!c.written.empty()) std::ofstream(path, std::ios::binary) << c.written;
    const TestFormResource resource(L"TBROKENFORM", text, false, path.c_str());
    TBrokenForm* form = nullptr;
    EXPECT_EXIT(Application->CreateForm(ClassOf<TBrokenForm>(), form), ::testing::ExitedWithCode(1),
                std::string("Exception EReadError in module test_classlib: .*Captoin.* in form resource TBROKENFORM ") +
                    c.expected);
  }
  std::remove(path.c_str());
}

}  // namespace
