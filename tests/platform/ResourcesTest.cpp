/*
 * Checks that byte arrays registered from a table can be found and read through the Win32 resource
 * calls for as long as the registration object lives, and that icons load from PNG data held in
 * them. The tables are local arrays declared ahead of their registration, so they are destroyed
 * after it. MakePng builds the images in memory with cairo, so the icon tests need no image files.
 * The last test covers the conversion between UTF-8 and wide strings and stands apart from the
 * rest.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

#include "platform/Testing.h"
#include "tests/platform/TestWindow.h"

namespace {

// Without a colour the image stays transparent, since cairo clears a new ARGB32 surface; that is
// enough where a test looks just at the size. Cairo takes channels from 0 to 1, hence the division
// by 255.0.
std::vector<unsigned char> MakePng(int w, int h, COLORREF color = CLR_INVALID) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (color != CLR_INVALID) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  std::vector<unsigned char> bytes;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        // The PNG may arrive in several pieces, so each one is appended.
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

const unsigned char kForm[] = {'T', 'P', 'F', '0'};

TEST(ResourcesTest, FindsByNameAndTypeIgnoringCase) {
  const platform::EmbeddedResource table[] = {{L"TFORM1", RT_RCDATA, kForm, sizeof kForm}};
  platform::ResourceRegistration registration(table, 1);
  HRSRC res = FindResourceW(nullptr, L"tForm1", RT_RCDATA);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, res), 4u);
  // The very pointer that was registered comes back, not a copy of the bytes.
  EXPECT_EQ(LockResource(LoadResource(nullptr, res)), kForm);
  EXPECT_EQ(FindResourceW(nullptr, L"TFORM1", RT_ICON_PNG), nullptr) << "other type";
  EXPECT_EQ(FindResourceW(nullptr, L"TFORM2", RT_RCDATA), nullptr);
}

TEST(ResourcesTest, RegistrationEndsWithItsObject) {
  {
    const platform::EmbeddedResource table[] = {{L"GONE", RT_RCDATA, kForm, sizeof kForm}};
    platform::ResourceRegistration registration(table, 1);
    EXPECT_NE(FindResourceW(nullptr, L"GONE", RT_RCDATA), nullptr);
  }
  EXPECT_EQ(FindResourceW(nullptr, L"GONE", RT_RCDATA), nullptr);
}

class IconTest : public sxtest::WindowTest {};

TEST_F(IconTest, LoadsFromAPngResourceAndGoesToTheSurface) {
  const std::vector<unsigned char> png = MakePng(16, 12);
  const unsigned char junk[] = {1, 2, 3};
  const platform::EmbeddedResource table[] = {{L"MAINICON", RT_ICON_PNG, png.data(), png.size()},
                                              {L"BROKEN", RT_ICON_PNG, junk, sizeof junk}};
  platform::ResourceRegistration registration(table, 2);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"mainicon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(platform::testing::IconSize(icon).cx, 16);
  EXPECT_EQ(LoadIconW(nullptr, L"BROKEN"), nullptr);
  EXPECT_EQ(LoadIconW(nullptr, L"MISSING"), nullptr);
  HWND top = sxtest::MakeTop(100, 100);
  // WM_SETICON answers with the icon set before, here none.
  EXPECT_EQ(SendMessageW(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageW(top, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  DestroyWindow(top);
  // The window does not take the icon with it: the caller still has to destroy it, and a second
  // call on the same handle must fail.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
}

// An icon resource holds its images one PNG after the other; the desktop and DrawIconEx
// get the one that suits the scale, the larger for a scale above 1.
TEST_F(IconTest, SeveralImagesTheLargerOneAtAHigherScale) {
  // The larger image comes first, so simply taking the first one would fail the check for a size
  // of 16 below.
  std::vector<unsigned char> both = MakePng(32, 32, RGB(0, 0, 255));
  const std::vector<unsigned char> small = MakePng(16, 16, RGB(255, 0, 0));
  both.insert(both.end(), small.begin(), small.end());
  std::vector<unsigned char> junkAfter = small;
  // 0x89 is the first byte of a PNG signature, so this is a second image that breaks off at once;
  // the good one before it does not save the resource.
  junkAfter.push_back(0x89);
  // A PNG ends with the four-byte checksum of its IEND chunk, which is what goes missing here.
  const std::vector<unsigned char> cut(small.begin(), small.end() - 4);
  const platform::EmbeddedResource table[] = {{L"TWO", RT_ICON_PNG, both.data(), both.size()},
                                              {L"JUNKAFTER", RT_ICON_PNG, junkAfter.data(), junkAfter.size()},
                                              {L"CUT", RT_ICON_PNG, cut.data(), cut.size()}};
  platform::ResourceRegistration registration(table, 3);
  EXPECT_EQ(LoadIconW(nullptr, L"JUNKAFTER"), nullptr);
  EXPECT_EQ(LoadIconW(nullptr, L"CUT"), nullptr);

  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    platform::headless::Options options;
    options.scale = scale;
    sxtest::Fresh(options);
    HICON icon = LoadIconW(nullptr, L"TWO");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(platform::testing::IconSize(icon).cx, 16) << "the icon's own size is its smallest image's";
    HWND top = sxtest::MakeTop(100, 100, WS_POPUP | WS_VISIBLE);
    SendMessageW(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    EXPECT_EQ(platform::headless::IconWidth(top), scale > 1 ? 32 : 16);
    platform::headless::Pump();
    HDC dc = GetDC(top);
    DrawIconEx(dc, 10, 10, icon, 16, 16, 0, nullptr, 0);
    ReleaseDC(top, dc);
    platform::headless::Pump();
    // The icon covers 10 to 26 in window units, so 17 lies inside it at every scale. At 1.5 it
    // covers 15 to 39 in surface pixels, and 17 * 1.5 = 25.5 is cut to 25.
    const int x = static_cast<int>(17 * scale), y = static_cast<int>(17 * scale);
    EXPECT_EQ(platform::headless::PixelColor(top, x, y), scale > 1 ? RGB(0, 0, 255) : RGB(255, 0, 0));
    DestroyWindow(top);
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

TEST(TextConvTest, RoundTripsAndReplacesInvalidBytes) {
  // Each byte of a broken sequence becomes its own U+FFFD, so the two bytes of a cut-off euro sign
  // give two. The emoji is one wchar_t, which takes a 32-bit wchar_t. The literal with 0xff is
  // split because the escape would otherwise swallow the b as a hex digit.
  struct Case {
    const char* utf8;
    std::wstring wide;
  } cases[] = {
      {"plain", L"plain"},
      {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", std::wstring{L'\u00e4', L'\u20ac', static_cast<wchar_t>(0x1F600)}},
      {"a\xff"
       "b",
       L"a\uFFFDb"},
      {"\xe2\x82", L"\uFFFD\uFFFD"},
      {"\xc0\xaf", L"\uFFFD\uFFFD"},  // overlong
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8ToWide(c.utf8), c.wide) << c.utf8;
  // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, the emoji from the table above.
  EXPECT_EQ(platform::WideToUtf8(std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}),
            "\xf0\x9f\x98\x80")
      << "a UTF-16 pair combines";
  // Half a pair has no UTF-8 form and becomes U+FFFD, whose bytes are EF BF BD.
  EXPECT_EQ(platform::WideToUtf8(std::wstring{static_cast<wchar_t>(0xD800)}), "\xef\xbf\xbd");
}

}  // namespace
