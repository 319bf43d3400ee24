/*
 * Checks when the program counts as themed: the theme must be on, and a manifest, found as a
 * resource or replaced by an override, must ask for version 6 of the common controls. The manifest
 * reader is tested on short XML texts and on the demo program's own manifest. A last test follows
 * the theme name set on one window and the message that announces it. The theme switch is an
 * environment variable, so the fixture clears it, and the override, around the tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Headless.h"
#include "platform/Resources.h"
#include "platform/UxTheme.h"
#include "platform/WinUser.h"
#include "platform/Testing.h"

namespace {

TEST(ThemeManifestTest, FindsTheCommonControlsDependency) {
  struct Case {
    const char* name;
    const char* xml;
    bool wanted;
  };
  // The name and the version have to stand in the same identity, and that identity inside a
  // dependency. The rejected cases each break one of these conditions, down to an attribute whose
  // name only ends in "name".
  const Case cases[] = {
      {"version 6",
       R"(<assembly><dependency><dependentAssembly><assemblyIdentity type="win32"
          name="Microsoft.Windows.Common-Controls" version="6.0.0.0" language="*"/></dependentAssembly></dependency></assembly>)",
       true},
      {"single quotes and spaces",
       "<dependency><dependentAssembly><assemblyIdentity version = '6.0.0.0' name='Microsoft.Windows.Common-Controls'/>"
       "</dependentAssembly></dependency>",
       true},
      {"an older version",
       R"(<dependency><assemblyIdentity name="Microsoft.Windows.Common-Controls" version="5.82.0.0"/></dependency>)",
       false},
      {"another assembly",
       R"(<dependency><assemblyIdentity name="Microsoft.VC90.CRT" version="6.0.0.0"/></dependency>)", false},
      {"the program's own identity, not a dependency",
       R"(<assembly><assemblyIdentity name="Microsoft.Windows.Common-Controls" version="6.0.0.0"/></assembly>)", false},
      {"an attribute merely ending in name",
       R"(<dependency><assemblyIdentity typename="Microsoft.Windows.Common-Controls" version="6.0.0.0"/></dependency>)",
       false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::testing::Theme::ManifestRequestsVersion6(c.xml), c.wanted) << c.name;
}

TEST(ThemeManifestTest, TheProgramsManifestAsksForVersion6) {
  std::ifstream file(std::string(SX_SOURCE_DIR) + "/app/sxdemo.manifest");
  // A file that cannot be opened stops the test here and is not mistaken for a manifest that asks
  // for nothing.
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_TRUE(platform::testing::Theme::ManifestRequestsVersion6(text.str()));
}

class ThemeTest : public ::testing::Test {
 protected:
  // The variable may come from the shell that runs the tests, so it is cleared before a test as
  // well as after.
  void SetUp() override { unsetenv("SX_THEME"); }
  void TearDown() override {
    unsetenv("SX_THEME");
    platform::testing::Theme::SetManifestOverride(std::nullopt);
  }
};

TEST_F(ThemeTest, AppThemedNeedsTheThemeAndTheManifest) {
  EXPECT_TRUE(IsThemeActive());
  EXPECT_FALSE(IsAppThemed()) << "no manifest in a test";

  static const unsigned char kManifest[] =
      R"(<dependency><assemblyIdentity name="Microsoft.Windows.Common-Controls" version="6.0.0.0"/></dependency>)";
  // The literal's closing null is not part of the XML, hence one byte less.
  static const platform::EmbeddedResource kTable[] = {{L"1", RT_MANIFEST, kManifest, sizeof kManifest - 1}};
  {
    platform::ResourceRegistration registration(kTable, 1);
    EXPECT_TRUE(IsAppThemed());
    setenv("SX_THEME", "classic", 1);
    EXPECT_FALSE(IsThemeActive());
    EXPECT_FALSE(IsAppThemed());
    // The theme and the manifest are separate conditions: an override can replace the manifest but
    // cannot turn the theme on.
    platform::testing::Theme::SetManifestOverride(true);
    EXPECT_FALSE(IsAppThemed()) << "the theme is off whatever the manifest says";
    unsetenv("SX_THEME");
    // An override of false wins over the manifest that is still registered.
    platform::testing::Theme::SetManifestOverride(false);
    EXPECT_FALSE(IsAppThemed());
  }
  // With neither an override nor a registration left the answer is false again, so the manifest
  // found earlier has not been remembered.
  platform::testing::Theme::SetManifestOverride(std::nullopt);
  EXPECT_FALSE(IsAppThemed());
}

// A window procedure is a plain function with no object behind it, so it counts in a global.
int g_themeChanged = 0;
LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_THEMECHANGED) ++g_themeChanged;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(ThemeTest, SetWindowThemeRemembersTheSubAppAndTellsTheWindow) {
  platform::headless::Use();
  WNDCLASSW wc;
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = L"ThemeTestWindow";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"ThemeTestWindow", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // Reset after the window is made, so messages from its creation do not count.
  g_themeChanged = 0;
  EXPECT_EQ(platform::testing::Theme::WindowTheme(hwnd), L"");
  // The result is an HRESULT: 0 is success, and a failure is negative, as for the destroyed window
  // below.
  EXPECT_EQ(SetWindowTheme(hwnd, L"explorer", nullptr), 0);
  EXPECT_EQ(platform::testing::Theme::WindowTheme(hwnd), L"explorer");
  EXPECT_EQ(g_themeChanged, 1);
  // A null name takes the window back to the default, which reads as an empty name.
  EXPECT_EQ(SetWindowTheme(hwnd, nullptr, nullptr), 0);
  EXPECT_EQ(platform::testing::Theme::WindowTheme(hwnd), L"");
  DestroyWindow(hwnd);
  EXPECT_LT(SetWindowTheme(hwnd, L"explorer", nullptr), 0) << "a stale handle fails";
  platform::headless::Use();
}

}  // namespace
