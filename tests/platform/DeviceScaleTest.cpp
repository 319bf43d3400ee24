/*
 * Checks how the desktop scale factor is read and how it maps coordinates between logical and
 * device pixels. DesktopScale turns the SX_SCALE setting and the dpi resource into a factor from 1
 * to 4 and leaves a warning when the setting cannot be used as given. The mapping tests then run
 * factors from that range through the conversions in both directions and check that these agree
 * with each other, for negative coordinates and near the limits of int as well.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/Testing.h"

namespace pt = platform::testing;

namespace {

struct ReadCase {
  const char* name;
  const char* setting;  // SX_SCALE, null when unset
  // Read against 96 dpi, so "120" gives 120 / 96 = 1.25. Bad or out-of-range values are handled
  // without a warning; only the setting causes one.
  std::optional<std::string> xftDpi;
  double factor;
  bool warns;
};

class DesktopScaleTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DesktopScaleTest, ReadsTheSettingOverTheResourceAndFallsBackToOne) {
  std::string warning;
  EXPECT_DOUBLE_EQ(pt::DesktopScale(GetParam().setting, GetParam().xftDpi, &warning), GetParam().factor);
  EXPECT_EQ(!warning.empty(), GetParam().warns) << warning;
  if (GetParam().warns) {
    EXPECT_NE(warning.find("SX_SCALE"), std::string::npos) << warning;
  }
}

// A setting that is not a plain decimal number gives way to the resource: "2x" with 144 dpi yields
// 1.5. A number out of range is clamped instead and the resource ignored: "0.5" with 192 dpi
// yields 1, not 2. Numbers too large or too small for a double, such as 1e999, still count as
// numbers and are clamped, while "inf", "nan" and hex do not.
INSTANTIATE_TEST_SUITE_P(
    Readings, DesktopScaleTest,
    ::testing::Values(
        ReadCase{"nothing", nullptr, std::nullopt, 1.0, false}, ReadCase{"dpi96", nullptr, "96", 1.0, false},
        ReadCase{"dpi120", nullptr, "120", 1.25, false}, ReadCase{"dpi144", nullptr, "144", 1.5, false},
        ReadCase{"dpi192", nullptr, "192", 2.0, false},
        ReadCase{"dpiWithPointAndSpaces", nullptr, " 192.0 ", 2.0, false},
        ReadCase{"dpiBelow96", nullptr, "72", 1.0, false}, ReadCase{"dpiHuge", nullptr, "100000", 4.0, false},
        ReadCase{"dpiNotANumber", nullptr, "high", 1.0, false}, ReadCase{"dpiNegative", nullptr, "-192", 1.0, false},
        ReadCase{"dpiZero", nullptr, "0", 1.0, false}, ReadCase{"dpiEmpty", nullptr, "", 1.0, false},
        ReadCase{"dpiNan", nullptr, "nan", 1.0, false}, ReadCase{"settingWins", "1.5", "192", 1.5, false},
        ReadCase{"settingOneWins", "1", "192", 1.0, false}, ReadCase{"emptySettingIsUnset", "", "192", 2.0, false},
        ReadCase{"badSettingFallsBack", "2x", "144", 1.5, true},
        ReadCase{"badSettingNoResource", "inf", std::nullopt, 1.0, true},
        ReadCase{"settingTooLarge", "9", std::nullopt, 4.0, true}, ReadCase{"settingTooSmall", "0.5", "192", 1.0, true},
        ReadCase{"settingZero", "0", "192", 1.0, true}, ReadCase{"settingNegative", "-2", "192", 1.0, true},
        ReadCase{"settingSigned", "+2", "144", 2.0, false}, ReadCase{"settingExponent", "1.5e0", "192", 1.5, false},
        ReadCase{"settingExponentHuge", "1e308", std::nullopt, 4.0, true},
        ReadCase{"settingTwentyDigits", "99999999999999999999", std::nullopt, 4.0, true},
        ReadCase{"settingBeyondDouble", "1e999", std::nullopt, 4.0, true},
        ReadCase{"settingNegativeBeyondDouble", "-1e999", std::nullopt, 1.0, true},
        ReadCase{"settingBelowDouble", "1e-999", std::nullopt, 1.0, true},
        ReadCase{"settingHex", "0x2", "144", 1.5, true}, ReadCase{"settingNan", "nan", "144", 1.5, true}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// However long the setting, the warning quotes its start and says how long it is.
TEST(DesktopScaleWarningTest, QuotesALongSettingByItsStartAndLength) {
  // A hundred thousand sevens are still a number, hence "outside", while the same length of x is
  // not a scale at all. Short settings are quoted whole.
  const struct {
    std::string setting;
    const char* says;
  } cases[] = {
      {std::string(100000, '7'), "SX_SCALE=\"77777777777777777777777777777777...\" (100000 characters) is outside"},
      {std::string(100000, 'x'), "SX_SCALE=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (100000 characters) is not a scale"},
      {"big", "SX_SCALE=\"big\" is not a scale"},
      {"9", "SX_SCALE=\"9\" is outside 1 to 4; using 4"}};
  for (const auto& c : cases) {
    std::string warning;
    pt::DesktopScale(c.setting.c_str(), std::nullopt, &warning);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(warning.rfind(c.says, 0), 0u) << warning.substr(0, 200);
    EXPECT_LT(warning.size(), 160u);
  }
}

class DeviceScaleRuleTest : public ::testing::TestWithParam<double> {};

// Every device pixel belongs to exactly one logical pixel, and a logical pixel covers
// floor or ceil of the factor in device pixels: no gaps, overlaps or stray widths.
TEST_P(DeviceScaleRuleTest, LogicalPixelsTileTheDevice) {
  const double f = GetParam();
  // Starts below zero to catch rounding towards zero, which would make the pixels around 0 uneven.
  for (int p = -300; p < 300; ++p) {
    // Logical pixel p owns the device pixels from a up to but not including b. With f = 2 and p =
    // 3 that is 6 and 7, and both have to map back to 3.
    const int a = pt::ScaleToDevice(f, p), b = pt::ScaleToDevice(f, p + 1);
    const int width = b - a;
    EXPECT_TRUE(width == static_cast<int>(f) || width == static_cast<int>(f) + 1) << "p " << p;
    for (int d = a; d < b; ++d) ASSERT_EQ(pt::ScaleToLogical(f, d), p) << "device " << d;
    // The covering conversion rounds up: in the same example device 6 needs 3 logical pixels, and
    // device 7 already needs 4.
    EXPECT_EQ(pt::ScaleToLogicalCovering(f, a), p);
    EXPECT_EQ(pt::ScaleToLogicalCovering(f, a + 1), p + 1);
  }
}

TEST_P(DeviceScaleRuleTest, ExtremesDoNotOverflow) {
  const double f = GetParam();
  EXPECT_EQ(pt::ScaleToDevice(f, 0), 0);
  // At factor 4 the product is 2^31, one more than an int can hold, so the result has to be
  // clamped, not wrapped.
  EXPECT_GE(pt::ScaleToDevice(f, 1 << 29), 1 << 29);
  EXPECT_EQ(pt::ScaleToDevice(f, INT_MAX), INT_MAX);
  EXPECT_LE(pt::ScaleToLogical(f, INT_MAX), INT_MAX);
  EXPECT_GE(pt::ScaleToLogical(f, INT_MIN), INT_MIN);
  EXPECT_LE(pt::ScaleToLogicalCovering(f, INT_MAX), INT_MAX);
}

INSTANTIATE_TEST_SUITE_P(Factors, DeviceScaleRuleTest, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 4.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                           // Test names cannot contain a dot, so 1.25 becomes x125.
                           return "x" + std::to_string(static_cast<int>(p.param * 100));
                         });

TEST(DeviceScaleTest, WholeFactorsGiveRoundFactorDevicePixelsPerLogicalPixel) {
  EXPECT_EQ(pt::ScaleToDevice(2.0, 203), 406);
  EXPECT_EQ(pt::ScaleToDevice(2.0, 259), 518);
  EXPECT_EQ(pt::ScaleToDevice(1.25, 203), 254);
  EXPECT_EQ(pt::ScaleToDevice(1.5, 259), 389);
  EXPECT_EQ(pt::ScaleToLogical(2.0, 405), 202);
  // -0.5 has to go down to -1; cutting it to 0 would give logical pixel 0 an extra device pixel.
  EXPECT_EQ(pt::ScaleToLogical(2.0, -1), -1);
  // 203.5 goes up to 204, where the plain conversion would go down.
  EXPECT_EQ(pt::ScaleToLogicalCovering(2.0, 407), 204);
}

}  // namespace
