/*
 * Exercises GDI-style drawing calls by painting onto a small in-memory cairo image and reading the
 * pixels back. The fixture owns the surface and a test device context over it; tests draw through
 * the context's handle and compare single pixels, the bounding box of changed pixels, or their
 * count with exact values. Calling SetUp again inside a test gives a fresh surface and a context
 * in its default state, so pens, colours and modes have to be set again afterwards. The final test
 * uses a context that measures text but has no readable pixels.
 */
#include "platform/Testing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/WinGdi.h"
#include "platform/WinUser.h"

namespace {

// Three different channel values, so red and blue swapped in drawing or in At would show as a
// mismatch. Ink has to differ from the background, because Ink and InkCount see only pixels that
// are not kBack.
constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kInk = RGB(200, 100, 50);

// A device context on a plain image surface, the window's (0,0) at `origin`.
class DeviceContextTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 60;

  // Window origin on the surface's (0,0) and a clip as large as the surface, so logical and
  // surface coordinates agree. Tests also call this directly to start over.
  void SetUp() override { Make({0, 0}, {0, 0, kWidth, kHeight}); }
  // The context goes before the surface it was built on.
  void TearDown() override {
    dc_.reset();
    cairo_surface_destroy(surface_);
  }

  // Replaces surface and context together. The old context is dropped before its surface, and the
  // background is painted through a short-lived cairo_t before the new context exists, so the
  // context under test starts with untouched state.
  void Make(POINT origin, RECT clip) {
    dc_.reset();
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, GetRValue(kBack) / 255.0, GetGValue(kBack) / 255.0, GetBValue(kBack) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    dc_ = std::make_unique<platform::testing::TestDeviceContext>(surface_, origin, clip);
  }

  // Surface pixel as COLORREF; the surface stays opaque, so no un-premultiplying.
  COLORREF At(int x, int y) {
    // Cairo may hold back drawing, so it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(surface_);
    // Rows are a stride apart, which cairo may make larger than width * 4. There is no bounds
    // check: x and y must lie on the surface.
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t px;
    std::memcpy(&px, row + x * 4, 4);
    // An ARGB32 pixel is a native-endian 32-bit word with red in bits 16 to 23 and blue in the
    // lowest byte, while COLORREF keeps red lowest, hence the reordering through RGB.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
  }

  // Bounding box of every pixel that differs from the background.
  RECT Ink() {
    // Starts inside out, so the first differing pixel sets all four sides. With no ink it stays
    // {120, 60, 0, 0}, whose left is greater than its right.
    RECT box{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (At(x, y) != kBack) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          // The + 1 makes right and bottom exclusive, so the box can be compared directly with a
          // RECT given to a drawing call.
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

  // Complements Ink: a shape with a hole can have the right bounding box, but not the right count
  // too.
  int InkCount() {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += At(x, y) != kBack;
    return n;
  }

  // The handle is good only as long as the current dc_; Make replaces that, so tests ask for the
  // handle anew instead of keeping it.
  HDC dc() { return dc_->Handle(); }

  cairo_surface_t* surface_ = nullptr;
  std::unique_ptr<platform::testing::TestDeviceContext> dc_;
};

TEST_F(DeviceContextTest, FillRectCoversExactlyLeftTopInclusiveRightBottomExclusive) {
  // A single pixel, an ordinary rect, a column one pixel wide, and a rect ending exactly at the
  // surface's bottom-right corner.
  const RECT cases[] = {{0, 0, 1, 1}, {3, 4, 9, 7}, {10, 10, 11, 30}, {kWidth - 2, kHeight - 3, kWidth, kHeight}};
  for (const RECT& r : cases) {
    // A fresh surface for each case, since Ink would otherwise include the earlier rects.
    SetUp();
    FillRect(dc(), &r, CreateSolidBrush(kInk));
    EXPECT_EQ(Ink(), r) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(InkCount(), (r.right - r.left) * (r.bottom - r.top));
  }
}

TEST_F(DeviceContextTest, FillRectWithEmptyOrInvertedRectDrawsNothing) {
  // No width, no height, and both axes inverted. An inverted rect must not be normalised into {5,
  // 5, 9, 9}.
  const RECT cases[] = {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 9, 5, 5}};
  for (const RECT& r : cases) FillRect(dc(), &r, CreateSolidBrush(kInk));
  EXPECT_EQ(InkCount(), 0);
}

TEST_F(DeviceContextTest, FillRectHonoursOriginAndInitialClip) {
  // Origin (5,7) puts the logical rect 0..4 at surface x 5..9 and y 7..11. The clip is in surface
  // coordinates and cuts that to x 6..9 and y 7..9.
  Make({5, 7}, {6, 0, 100, 9});
  const RECT r{0, 0, 4, 4};
  FillRect(dc(), &r, CreateSolidBrush(kInk));
  EXPECT_EQ(Ink(), (RECT{6, 7, 9, 9}));
}

TEST_F(DeviceContextTest, SystemColourBrushShorthandUsesSysColor) {
  const RECT r{0, 0, 3, 3};
  // A system colour index plus one may stand in for a brush handle; the plus one keeps index 0
  // distinct from a null handle.
  FillRect(dc(), &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNSHADOW + 1)));
  EXPECT_EQ(At(1, 1), GetSysColor(COLOR_BTNSHADOW));
  // A null brush paints nothing, so the shadow colour from the fill before must still be there.
  FillRect(dc(), &r, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(At(1, 1), GetSysColor(COLOR_BTNSHADOW));
}

struct EdgeCase {
  const char* name;
  UINT edge;
  // System colour indices, not colours; the test resolves them with GetSysColor.
  int outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};

// DeviceContextTest already derives from ::testing::Test, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class DrawEdgeTest : public DeviceContextTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(DrawEdgeTest, RingsHaveTheClassicColoursAndCornersBelongToTheBottomRight) {
  const EdgeCase& c = GetParam();
  // The outer ring lies on columns 2 and 11 and rows 2 and 9, the inner one on columns 3 and 10
  // and rows 3 and 8. Where a light and a dark side meet at the top right or bottom left, the
  // bottom-right colour wins, so the top line of the outer ring ends at x = 10.
  RECT r{2, 2, 12, 10};
  DrawEdge(dc(), &r, c.edge, BF_RECT | BF_ADJUST);
  const COLORREF otl = GetSysColor(c.outerTopLeft), obr = GetSysColor(c.outerBottomRight);
  const COLORREF itl = GetSysColor(c.innerTopLeft), ibr = GetSysColor(c.innerBottomRight);
  EXPECT_EQ(At(2, 2), otl);
  EXPECT_EQ(At(10, 2), otl);
  EXPECT_EQ(At(2, 8), otl);
  EXPECT_EQ(At(11, 2), obr);  // top-right corner
  EXPECT_EQ(At(2, 9), obr);   // bottom-left corner
  EXPECT_EQ(At(11, 9), obr);
  EXPECT_EQ(At(3, 3), itl);
  EXPECT_EQ(At(9, 3), itl);
  EXPECT_EQ(At(10, 3), ibr);
  EXPECT_EQ(At(3, 8), ibr);
  EXPECT_EQ(At(10, 8), ibr);
  EXPECT_EQ(At(5, 5), kBack);  // no BF_MIDDLE
  EXPECT_EQ(At(12, 5), kBack);
  // BF_ADJUST shrinks the rect by the two rings on each side: 2 + 2 = 4, 12 - 2 = 10 and 10 - 2 =
  // 8.
  EXPECT_EQ(r, (RECT{4, 4, 10, 8}));
}

// The name given to each case becomes part of the test's name, so it has to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Edges, DrawEdgeTest,
                         ::testing::Values(EdgeCase{"Raised", EDGE_RAISED, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW,
                                                    COLOR_3DLIGHT, COLOR_BTNSHADOW},
                                           EdgeCase{"Sunken", EDGE_SUNKEN, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT,
                                                    COLOR_3DDKSHADOW, COLOR_3DLIGHT}),
                         [](const ::testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

TEST_F(DeviceContextTest, DrawEdgeMiddleAndPartialSides) {
  RECT r{0, 0, 10, 10};
  // An outer ring alone, one pixel thick. As the right and bottom sides are not asked for, the
  // middle fill has to reach (9,9).
  DrawEdge(dc(), &r, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_MIDDLE);
  EXPECT_EQ(At(0, 9), GetSysColor(COLOR_BTNSHADOW));  // left side runs to the bottom
  EXPECT_EQ(At(9, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(At(5, 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(At(9, 9), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(r, (RECT{0, 0, 10, 10}));  // no BF_ADJUST
}

TEST_F(DeviceContextTest, LineToLeavesOutTheEndPointInEitherDirection) {
  SelectObject(dc(), CreatePen(PS_SOLID, 1, kInk));
  // Pixels 2 to 7 are drawn and 8 is not, so the exclusive right side of the ink is 8.
  MoveToEx(dc(), 2, 3, nullptr);
  LineTo(dc(), 8, 3);
  EXPECT_EQ(Ink(), (RECT{2, 3, 8, 4}));
  SetUp();
  SelectObject(dc(), CreatePen(PS_SOLID, 1, kInk));
  // Drawn upwards, the start at y = 10 is inked and the end at y = 3 is not, giving rows 4 to 10.
  // Swapping the ends to draw downwards would fail here.
  MoveToEx(dc(), 8, 10, nullptr);
  LineTo(dc(), 8, 3);
  EXPECT_EQ(Ink(), (RECT{8, 4, 9, 11}));
  SetUp();
  SelectObject(dc(), CreatePen(PS_SOLID, 1, kInk));
  MoveToEx(dc(), 0, 0, nullptr);
  LineTo(dc(), 5, 5);
  EXPECT_EQ(InkCount(), 5);
  EXPECT_EQ(At(4, 4), kInk);
  EXPECT_EQ(At(5, 5), kBack);
  POINT last;
  // MoveToEx hands back the previous position, which shows that LineTo moved to its end point
  // although it left that pixel unpainted.
  MoveToEx(dc(), 1, 1, &last);
  EXPECT_EQ(last, (POINT{5, 5}));
}

TEST_F(DeviceContextTest, DottedPenDrawsEveryOtherPixelStartingOnTheFirst) {
  SelectObject(dc(), CreatePen(PS_DOT, 1, kInk));
  MoveToEx(dc(), 0, 5, nullptr);
  LineTo(dc(), 9, 5);
  // Ink is expected at 0, 2, 4, 6 and 8. Reading on to x = 11 catches a line that runs past its
  // end.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(At(x, 5), x % 2 == 0 && x < 9 ? kInk : kBack) << x;
  // The same pattern from the context's own method, which takes the colour directly instead of a
  // selected pen: rows 0, 2, 4 and 6.
  dc_->DottedLine({20, 0}, {20, 7}, kInk);
  for (int y = 0; y < 9; ++y) EXPECT_EQ(At(20, y), y % 2 == 0 && y < 7 ? kInk : kBack) << y;
}

TEST_F(DeviceContextTest, IntersectAndExcludeClipShapeTheDrawableArea) {
  const RECT all{0, 0, kWidth, kHeight};
  EXPECT_EQ(IntersectClipRect(dc(), 10, 10, 30, 20), SIMPLEREGION);
  // A hole inside the clip leaves an area that is no longer one rectangle.
  EXPECT_EQ(ExcludeClipRect(dc(), 15, 12, 20, 15), COMPLEXREGION);
  RECT box;
  // The box is the bounds of the clip, so the hole does not change it.
  EXPECT_EQ(GetClipBox(dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{10, 10, 30, 20}));
  FillRect(dc(), &all, CreateSolidBrush(kInk));
  EXPECT_EQ(Ink(), (RECT{10, 10, 30, 20}));
  EXPECT_EQ(At(15, 12), kBack);
  EXPECT_EQ(At(19, 14), kBack);
  EXPECT_EQ(At(20, 14), kInk);
  // 200 pixels of clip less the 15 of the hole leave 185.
  EXPECT_EQ(InkCount(), 20 * 10 - 5 * 3);
  // The new rect does not touch the present clip, so nothing is left to draw on.
  EXPECT_EQ(IntersectClipRect(dc(), 50, 50, 60, 60), NULLREGION);
}

TEST_F(DeviceContextTest, ClipRectsAreInLogicalCoordinatesAfterViewportMoves) {
  Make({4, 4}, {0, 0, kWidth, kHeight});
  POINT old;
  // The viewport origin adds to the window's: logical (0,0) now falls on surface (14,4). The old
  // value handed back is the viewport's own (0,0), without the window's (4,4).
  SetViewportOrgEx(dc(), 10, 0, &old);
  EXPECT_EQ(old, (POINT{0, 0}));
  IntersectClipRect(dc(), 0, 0, 5, 5);
  RECT box;
  GetClipBox(dc(), &box);
  EXPECT_EQ(box, (RECT{0, 0, 5, 5}));
  // Moves later coordinates but not the clip already set, which stays at surface x 14..19 and y
  // 4..9. The oversized fill then shows exactly that area.
  OffsetViewportOrgEx(dc(), 1, 1, nullptr);
  const RECT all{-100, -100, 100, 100};
  FillRect(dc(), &all, CreateSolidBrush(kInk));
  EXPECT_EQ(Ink(), (RECT{14, 4, 19, 9}));
}

TEST_F(DeviceContextTest, RestoreDCBringsBackClipOriginColoursAndObjects) {
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  const int level = SaveDC(dc());
  EXPECT_EQ(level, 1);
  IntersectClipRect(dc(), 0, 0, 2, 2);
  SetViewportOrgEx(dc(), 3, 3, nullptr);
  SetTextColor(dc(), kInk);
  // A second level, saved after the text colour changed. Restoring with -1 undoes only this level,
  // so the colour must still be kInk afterwards.
  SaveDC(dc());
  HFONT bold = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
  SelectObject(dc(), bold);
  EXPECT_TRUE(RestoreDC(dc(), -1));
  EXPECT_EQ(GetTextColor(dc()), kInk);
  // A positive argument names the level SaveDC returned and goes back to the state before that
  // save.
  EXPECT_TRUE(RestoreDC(dc(), level));
  EXPECT_EQ(GetTextColor(dc()), RGB(0, 0, 0));
  EXPECT_EQ(dc_->Origin(), (POINT{0, 0}));
  // SelectObject returns the object it replaces, so getting the default font back proves that the
  // bold one is no longer selected.
  EXPECT_EQ(SelectObject(dc(), font), font);
  RECT box;
  GetClipBox(dc(), &box);
  EXPECT_EQ(box, (RECT{0, 0, kWidth, kHeight}));
  // Both levels have been used up, so neither the absolute nor the relative form has anything to
  // restore.
  EXPECT_FALSE(RestoreDC(dc(), 1));
  EXPECT_FALSE(RestoreDC(dc(), -1));
  // Deleted only now, when no context has it selected any more.
  DeleteObject(bold);
}

TEST_F(DeviceContextTest, FocusRectInvertsAlternatePixelsAndUndoesItself) {
  const RECT r{4, 4, 14, 10};
  DrawFocusRect(dc(), &r);
  int changed = 0;
  for (int x = 4; x < 14; ++x) changed += At(x, 4) != kBack;
  // The top edge is 10 pixels long and every other one changes.
  EXPECT_EQ(changed, 5);
  EXPECT_NE(At(4, 4), At(5, 4));
  EXPECT_EQ(At(8, 7), kBack);
  // Inverting the same pixels twice gives the first colours back, which is how a focus rect is
  // erased.
  DrawFocusRect(dc(), &r);
  EXPECT_EQ(InkCount(), 0);
}

TEST_F(DeviceContextTest, SetPixelAndGetPixelRespectTheClip) {
  IntersectClipRect(dc(), 0, 0, 10, 10);
  EXPECT_EQ(SetPixel(dc(), 3, 4, kInk), kInk);
  EXPECT_EQ(GetPixel(dc(), 3, 4), kInk);
  EXPECT_EQ(At(3, 4), kInk);
  // (30,4) is on the surface but outside the clip, and still counts as a failure, just like the
  // negative coordinate below.
  EXPECT_EQ(SetPixel(dc(), 30, 4, kInk), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc(), 30, 4), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc(), -1, 0), CLR_INVALID);
}

TEST_F(DeviceContextTest, RectangleFramesWithPenAndFillsWithBrush) {
  SelectObject(dc(), CreatePen(PS_SOLID, 1, kInk));
  SelectObject(dc(), CreateSolidBrush(RGB(0, 255, 0)));
  // Right and bottom are exclusive and the frame lies inside them, so the last pen pixel is (7,5).
  Rectangle(dc(), 2, 2, 8, 6);
  EXPECT_EQ(Ink(), (RECT{2, 2, 8, 6}));
  EXPECT_EQ(At(2, 2), kInk);
  EXPECT_EQ(At(7, 5), kInk);
  EXPECT_EQ(At(4, 3), RGB(0, 255, 0));
}

TEST_F(DeviceContextTest, PolygonFillsInsideAndOutlinesIncludingCorners) {
  SelectObject(dc(), CreatePen(PS_SOLID, 1, kInk));
  SelectObject(dc(), CreateSolidBrush(RGB(0, 255, 0)));
  // The shape is closed without repeating the first point. Its slanted side runs along x + y = 30,
  // so (12,12) is inside, while (19,19) is outside although within the bounding box.
  const POINT triangle[] = {{10, 10}, {20, 10}, {10, 20}};
  Polygon(dc(), triangle, 3);
  // 21 and not 20, because the outline includes the corner points themselves.
  EXPECT_EQ(Ink(), (RECT{10, 10, 21, 21}));
  EXPECT_EQ(At(20, 10), kInk);
  EXPECT_EQ(At(12, 12), RGB(0, 255, 0));
  EXPECT_EQ(At(19, 19), kBack);
}

TEST_F(DeviceContextTest, StaleOrUnknownHandlesFail) {
  // Kept past the life of its context on purpose; each call below must report failure with its own
  // value instead of using the dead context.
  HDC stale = dc();
  dc_.reset();
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(FillRect(stale, &r, CreateSolidBrush(kInk)), 0);
  EXPECT_EQ(SelectObject(stale, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(GetTextColor(stale), CLR_INVALID);
  EXPECT_EQ(SaveDC(stale), 0);
  SIZE size;
  EXPECT_FALSE(GetTextExtentPoint32W(stale, L"x", 1, &size));
  // With a live context again, the failure can only come from the object, here the address of a
  // local RECT.
  Make({0, 0}, {0, 0, kWidth, kHeight});
  EXPECT_EQ(SelectObject(dc(), reinterpret_cast<HGDIOBJ>(&r)), nullptr);
}

// ---- text

TEST_F(DeviceContextTest, CentredSingleLineTextSitsInTheMiddleOfItsRect) {
  // Keeps the text cell unpainted, so only the glyphs count as ink.
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  RECT r{10, 5, 110, 55};
  DrawTextW(dc(), L"Hello", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const RECT ink = Ink();
  // This check must come first and stop the test: an empty box {120, 60, 0, 0} has its centre at
  // exactly (60, 30) and would pass both comparisons below.
  ASSERT_LT(ink.left, ink.right);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 60.0, 2.5);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30.0, 3.5);
}

TEST_F(DeviceContextTest, AlignmentFlagsPlaceTheTextBox) {
  // Painting the background in the ink colour turns the text cell into a solid block that Ink can
  // measure.
  SetBkMode(dc(), OPAQUE);
  SetBkColor(dc(), kInk);
  SIZE size;
  GetTextExtentPoint32W(dc(), L"Text", 4, &size);
  struct Case {
    UINT format;
    RECT expected;
  };
  const Case cases[] = {
      {DT_SINGLELINE, {10, 5, 10 + size.cx, 5 + size.cy}},
      {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {110 - size.cx, 55 - size.cy, 110, 55}},
  };
  for (const Case& c : cases) {
    // Drops the modes and colours along with the old context, so they are set again for each case.
    SetUp();
    SetBkMode(dc(), OPAQUE);
    SetBkColor(dc(), kInk);
    SetTextColor(dc(), kBack);  // glyphs overhanging the cell stay invisible
    RECT r{10, 5, 110, 55};
    DrawTextW(dc(), L"Text", -1, &r, c.format);
    EXPECT_EQ(Ink(), c.expected) << c.format;
  }
}

TEST_F(DeviceContextTest, CalcRectMeasuresWithoutDrawing) {
  SIZE size;
  GetTextExtentPoint32W(dc(), L"Some text", 9, &size);
  TEXTMETRICW tm;
  GetTextMetricsW(dc(), &tm);
  // A rect without size at (3,4): measuring has to keep left and top and move only right and
  // bottom.
  RECT r{3, 4, 3, 4};
  const int height = DrawTextW(dc(), L"Some text", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(height, tm.tmHeight);
  EXPECT_EQ(r, (RECT{3, 4, 3 + size.cx, 4 + tm.tmHeight}));
  EXPECT_EQ(InkCount(), 0);

  // When wrapping, the width passed in is the limit for a line, while the height is worked out.
  RECT narrow{0, 0, 60, 0};
  const int wrapped =
      DrawTextW(dc(), L"several words that cannot fit on one line", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(wrapped, 3 * tm.tmHeight);
  EXPECT_LE(narrow.right, 60);
  // Without DT_SINGLELINE a line feed breaks the line, even with no wrapping asked for.
  RECT twoLines{0, 0, 0, 0};
  EXPECT_EQ(DrawTextW(dc(), L"one\ntwo", -1, &twoLines, DT_CALCRECT), 2 * tm.tmHeight);
}

TEST_F(DeviceContextTest, AmpersandMarksAMnemonicUnlessNoPrefix) {
  const auto width = [&](LPCWSTR text, UINT format) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc(), text, -1, &r, format | DT_CALCRECT | DT_SINGLELINE);
    return r.right;
  };
  // A single ampersand takes no room, a doubled one counts as one, and with DT_NOPREFIX it is an
  // ordinary character that makes the text wider.
  EXPECT_EQ(width(L"&File", 0), width(L"File", 0));
  EXPECT_EQ(width(L"A&&B", 0), width(L"A&B", DT_NOPREFIX));
  EXPECT_GT(width(L"&File", DT_NOPREFIX), width(L"File", 0));

  // Drawn, the prefixed letter gains an underline below the baseline.
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  RECT r{0, 0, kWidth, kHeight};
  DrawTextW(dc(), L"File", -1, &r, DT_SINGLELINE);
  // The glyphs alone, as a baseline: the underline must add pixels to it, and DT_HIDEPREFIX must
  // come back to exactly this count.
  const int plain = InkCount();
  SetUp();
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  DrawTextW(dc(), L"&File", -1, &r, DT_SINGLELINE);
  EXPECT_GT(InkCount(), plain);
  SetUp();
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  DrawTextW(dc(), L"&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_EQ(InkCount(), plain);
}

TEST_F(DeviceContextTest, TextIsClippedToItsRectUnlessNoClip) {
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  RECT r{0, 0, 20, 30};
  DrawTextW(dc(), L"A rather long line of text", -1, &r, DT_SINGLELINE);
  EXPECT_LE(Ink().right, 20);
  SetUp();
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  // The same text without clipping reaches past x = 40, which shows that the limit of 20 above
  // came from the clip and not from a short text.
  DrawTextW(dc(), L"A rather long line of text", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(Ink().right, 40);
}

TEST_F(DeviceContextTest, EndEllipsisKeepsTheTextInsideItsRect) {
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  RECT r{0, 0, 50, 30};
  // DT_NOCLIP takes clipping out of play, so staying within 50 has to come from shortening the
  // text. The lower bound of 30 rejects a result that cut away too much.
  DrawTextW(dc(), L"A rather long line of text", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_LE(Ink().right, 50);
  EXPECT_GT(Ink().right, 30);
}

TEST_F(DeviceContextTest, OpaqueBackgroundFillsTheTextCellOnly) {
  SetBkColor(dc(), kInk);
  SetBkMode(dc(), OPAQUE);
  TextOutW(dc(), 5, 6, L"ab", 2);
  SIZE size;
  GetTextExtentPoint32W(dc(), L"ab", 2, &size);
  EXPECT_EQ(Ink(), (RECT{5, 6, 5 + size.cx, 6 + size.cy}));
  EXPECT_EQ(At(5, 6), kInk);

  SetUp();
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  TextOutW(dc(), 5, 6, L"ab", 2);
  EXPECT_EQ(At(5, 6), kBack);

  SetUp();
  SetBkColor(dc(), kInk);
  const RECT box{1, 1, 50, 30};
  // ETO_OPAQUE fills the whole box, even where there is no text, and ETO_CLIPPED cuts the overlong
  // text at its edge, so the ink equals the box.
  ExtTextOutW(dc(), 2, 2, ETO_OPAQUE | ETO_CLIPPED, &box, L"a very very long text", 21, nullptr);
  EXPECT_EQ(Ink(), box);
}

TEST_F(DeviceContextTest, TextBaselineSitsAtAscentBelowTheOrigin) {
  SetBkMode(dc(), TRANSPARENT);
  SetTextColor(dc(), RGB(255, 255, 255));
  TEXTMETRICW tm;
  GetTextMetricsW(dc(), &tm);
  // TextOutW takes the top of the cell, not the baseline, so the letters end tmAscent below y =
  // 10.
  TextOutW(dc(), 0, 10, L"HHH", 3);
  const RECT ink = Ink();
  EXPECT_EQ(ink.bottom, 10 + tm.tmAscent);  // 'H' rests on the baseline
  EXPECT_GE(ink.top, 10 + tm.tmInternalLeading - 1);
}

TEST(MeasuringDeviceContext, MeasuresTextAndIgnoresDrawing) {
  auto dc = platform::testing::TestDeviceContext::Measuring();
  const SIZE one = dc->MeasureUtf8("m");
  const SIZE many = dc->MeasureUtf8("mmmm");
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(many.cx, 3 * one.cx);
  const RECT r{0, 0, 10, 10};
  // Drawing on a measuring context reports success, so callers need no special case, yet no pixel
  // can be read back.
  EXPECT_EQ(FillRect(dc->Handle(), &r, CreateSolidBrush(kInk)), 1);
  EXPECT_EQ(GetPixel(dc->Handle(), 0, 0), CLR_INVALID);
  RECT calc{0, 0, 0, 0};
  EXPECT_GT(DrawTextW(dc->Handle(), L"abc", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 0);
  EXPECT_GT(calc.right, 0);
}

}  // namespace
