/*
 * Checks fonts, brushes and pens through a measuring device context: which face a request gets,
 * what its height means, how handles are shared and freed, and how far the measurement cache and
 * font sizes may grow. Most font tests build a request, create the font, select it into the
 * fixture's context and read metrics or extents back. The context keeps the last font selected,
 * which matters as soon as that font is deleted, so several tests select the stock font first.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <limits>
#include <string>

#include "platform/WinGdi.h"
#include "platform/Testing.h"

namespace {

LOGFONTW Request(LONG height, LPCWSTR face, LONG weight = FW_NORMAL) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// A measuring context with `font` selected; the font stays selected for its life.
class FontTest : public ::testing::Test {
 protected:
  TEXTMETRICW MetricsOf(HFONT font) {
    SelectObject(dc_->Handle(), font);
    TEXTMETRICW tm;
    EXPECT_TRUE(GetTextMetricsW(dc_->Handle(), &tm));
    return tm;
  }
  SIZE Extent(HFONT font, const std::wstring& text) {
    SelectObject(dc_->Handle(), font);
    SIZE size;
    EXPECT_TRUE(GetTextExtentPoint32W(dc_->Handle(), text.c_str(), static_cast<int>(text.size()), &size));
    return size;
  }

  std::unique_ptr<platform::testing::TestDeviceContext> dc_ = platform::testing::TestDeviceContext::Measuring();
};

TEST_F(FontTest, MissingFacesMapToMetricCompatibleOnes) {
  // Known names go to a face of matching kind, sans, serif or mono; an unknown one falls back to
  // DejaVu Sans, and a face that is present maps to itself.
  const std::pair<const char*, const char*> cases[] = {
      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Tahoma", "DejaVu Sans"},
      {"MS Sans Serif", "DejaVu Sans"},
      {"Segoe UI", "DejaVu Sans"},
      {"No Such Face Anywhere", "DejaVu Sans"},
      {"", "DejaVu Sans"},
      {"Liberation Mono", "Liberation Mono"},
  };
  for (const auto& [requested, expected] : cases)
    EXPECT_EQ(platform::testing::ResolveFace(requested), expected) << requested;
}

TEST_F(FontTest, NegativeHeightIsTheCharacterHeight) {
  const LOGFONTW lf = Request(-13, L"Arial");
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  const TEXTMETRICW tm = MetricsOf(font);
  EXPECT_GE(tm.tmAscent + tm.tmDescent, 15);
  EXPECT_LE(tm.tmAscent + tm.tmDescent, 16);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // A negative height counts without the internal leading: -13 gives characters of 13 pixels in a
  // cell of 15 or 16.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13);
  // Deselects the font before deleting it, so that the context holds on to nothing.
  SelectObject(dc_->Handle(), GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(FontTest, PositiveHeightIsTheCellHeight) {
  for (LONG cell : {12, 16, 20, 31}) {
    const LOGFONTW lf = Request(cell, L"Arial");
    HFONT font = CreateFontIndirectW(&lf);
    const TEXTMETRICW tm = MetricsOf(font);
    // A positive height includes the leading. The cell may fall one pixel short but may not exceed
    // the request: 20 gives 19 or 20.
    EXPECT_LE(tm.tmHeight, cell);
    EXPECT_GE(tm.tmHeight, cell - 1);
  }
}

TEST_F(FontTest, StockGuiFontIsElevenPixelTahomaStandIn) {
  HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
  LOGFONTW lf;
  ASSERT_EQ(GetObjectW(stock, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Tahoma");
  const TEXTMETRICW tm = MetricsOf(stock);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
  // Deleting a stock object reports success but must leave it usable, as the next two checks show.
  EXPECT_TRUE(DeleteObject(stock));
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), stock);
  EXPECT_GT(Extent(stock, L"x").cx, 0);
}

TEST_F(FontTest, ExtentGrowsWithTextAndBoldIsWider) {
  const LOGFONTW regular = Request(-13, L"Arial");
  const LOGFONTW boldRequest = Request(-13, L"Arial", FW_BOLD);
  HFONT font = CreateFontIndirectW(&regular);
  HFONT bold = CreateFontIndirectW(&boldRequest);
  const SIZE a = Extent(font, L"a");
  const SIZE abc = Extent(font, L"abc");
  const SIZE longer = Extent(font, L"abc def ghi");
  EXPECT_GT(a.cx, 0);
  EXPECT_GT(abc.cx, a.cx);
  EXPECT_GT(longer.cx, abc.cx);
  EXPECT_EQ(Extent(font, L"").cx, 0);
  // The height of an extent is the font's cell height, not that of the letters measured.
  EXPECT_EQ(abc.cy, MetricsOf(font).tmHeight);
  EXPECT_GT(Extent(bold, L"abcdefgh").cx, Extent(font, L"abcdefgh").cx);
  EXPECT_EQ(Extent(font, L"abc").cx, abc.cx);  // a cached measurement agrees with the first
  SelectObject(dc_->Handle(), GetStockObject(DEFAULT_GUI_FONT));
  DeleteObject(font);
  DeleteObject(bold);
}

TEST_F(FontTest, EqualRequestsShareOneCountedFont) {
  const LOGFONTW lf = Request(-17, L"Courier New");
  HFONT first = CreateFontIndirectW(&lf);
  // The face differs only in case and must still match, so both calls return one handle with a
  // count of two. Each successful deletion takes one off; the third finds nothing and fails.
  HFONT second = CreateFontW(-17, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"courier new");
  EXPECT_EQ(first, second);
  LOGFONTW back;
  EXPECT_EQ(GetObjectW(first, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lfHeight, -17);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_FALSE(DeleteObject(first));
  EXPECT_EQ(GetObjectW(first, sizeof back, &back), 0);
}

TEST_F(FontTest, ASelectedFontOutlivesItsDeletion) {
  const LOGFONTW lf = Request(-19, L"Times New Roman", FW_NORMAL);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ previous = SelectObject(dc_->Handle(), font);
  // A fresh context starts with the stock GUI font, so that is what the first selection hands
  // back.
  EXPECT_EQ(previous, GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_TRUE(DeleteObject(font));
  TEXTMETRICW tm;
  // The deleted font still measures because the context holds it; selecting the previous font
  // returns the old handle and lets go of it.
  ASSERT_TRUE(GetTextMetricsW(dc_->Handle(), &tm));
  EXPECT_GE(tm.tmHeight, 19);
  EXPECT_EQ(SelectObject(dc_->Handle(), previous), font);
}

TEST_F(FontTest, BrushesAndPensAreValuesThatNeedNoDeleting) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // Equal colours give equal handles, so there is no count to keep as there is for fonts.
  EXPECT_EQ(brush, CreateSolidBrush(RGB(1, 2, 3)));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(CreatePen(PS_DOT, 1, RGB(4, 5, 6))));
  EXPECT_FALSE(DeleteObject(nullptr));
  // The context keeps one object of each kind, so selecting a brush returns the old brush and
  // selecting a pen the old pen. These are the defaults of a new context.
  EXPECT_EQ(SelectObject(dc_->Handle(), brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc_->Handle(), GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
}

}  // namespace

TEST_F(FontTest, TheMeasurementCacheIsBoundedInBytes) {
  auto dc = platform::testing::TestDeviceContext::Measuring();
  // Each string is new and over 100 bytes long, so together they pass two million bytes, about
  // twice the limit of 1,048,576. Entries must be dropped on the way.
  for (int i = 0; i < 20000; ++i) dc->MeasureUtf8(std::to_string(i) + std::string(100, 'w'));
  EXPECT_LE(platform::testing::MeasureCacheBytes(), 1u << 20);
  const std::size_t before = platform::testing::MeasureCacheBytes();
  dc->MeasureUtf8(std::string(20000, 'w'));
  EXPECT_LE(platform::testing::MeasureCacheBytes(), before + 64) << "a long text is not kept";
}

// A form's font height comes from its stream: any value builds a font of at most the
// largest size, and leaks nothing (cairo once kept the fonts it failed to scale).
TEST_F(FontTest, AbsurdHeightsGiveTheLargestFont) {
  for (LONG height :
       {LONG{4259916}, LONG{-4259916}, std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min()}) {
    SCOPED_TRACE(height);
    LOGFONTW lf{};
    lf.lfHeight = height;
    std::wcsncpy(lf.lfFaceName, L"Arial", LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    auto dc = platform::testing::TestDeviceContext::Measuring();
    dc->Select(font);
    const SIZE size = dc->MeasureUtf8("W");
    EXPECT_GT(size.cy, 0);
    // The bound is on the measured cell, which can be higher than the font size itself.
    EXPECT_LE(size.cy, 3000);
    // The context goes first, so that the font is no longer selected anywhere when it is deleted.
    dc.reset();
    DeleteObject(font);
  }
}
