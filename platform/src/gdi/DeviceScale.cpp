/*
 * Maps coordinates between logical and device pixels by one rounding rule, floor(v * factor +
 * 0.5), and chooses the factor from desktop settings. The mappings back to logical pixels start
 * from a division and, except for the nearest-size one, correct that guess against the forward
 * mapping. FromDesktop parses its texts with the helpers at the top and leaves the final range
 * check to the constructor.
 */
#include "gdi/DeviceScale.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

namespace platform {

namespace {

constexpr double kBaseDpi = 96.0;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A number as a person writes one, whole: an optional sign, digits with at most one
// point, an optional exponent.  No "inf", "nan" or hexadecimal.  One too large for a
// double is an infinity of its sign, one too small 0, so that every number is a number.
std::optional<double> Number(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (end != text.data() + text.size()) return std::nullopt;
  // Overflow and underflow both arrive here with value untouched, so the exponent's sign picks the
  // result: 1e-999 gives 0, -1e999 minus infinity.
  if (error == std::errc::result_out_of_range) {
    const std::size_t e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    if (tiny) return 0.0;
    return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  if (error != std::errc()) return std::nullopt;
  return value;
}

// An overflowed infinity or an underflowed 0 counts as unreadable here, whereas FromDesktop clamps
// the same numbers in a setting.
std::optional<double> PositiveNumber(std::string_view text) {
  const std::optional<double> value = Number(text);
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

// A setting as a warning quotes it: a long one only by its start and its length.
std::string Quoted(std::string_view setting) {
  constexpr std::size_t kShown = 32;
  std::string out(1, '"');
  out.append(setting.substr(0, kShown));
  if (setting.size() <= kShown) return out += '"';
  out.append("...\" (");
  out.append(std::to_string(setting.size()));
  out.append(" characters)");
  return out;
}

// The factor an Xft.dpi value stands for (96 = 1).
std::optional<double> FactorFromDpi(std::string_view text) {
  const std::optional<double> dpi = PositiveNumber(text);
  if (!dpi) return std::nullopt;
  return *dpi / kBaseDpi;
}

// Converting a double outside the int range is undefined behaviour, so such values, infinities
// included, saturate before the cast.
int ClampToInt(double v) {
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

DeviceScale::DeviceScale(double factor) : factor_(std::isfinite(factor) ? std::clamp(factor, kMin, kMax) : 1.0) {}

int DeviceScale::ToDevice(int logical) const {
  if (IsIdentity()) return logical;
  // At factor 1.5 the edges 0, 1, 2, 3 land on 0, 2, 3, 5; floor, unlike a cast, rounds halves
  // upwards for negative coordinates too.
  return ClampToInt(std::floor(static_cast<double>(logical) * factor_ + 0.5));
}

int DeviceScale::Snap(double logical) const { return ClampToInt(std::floor(logical * factor_ + 0.5)); }

POINT DeviceScale::ToDevice(POINT logical) const { return {ToDevice(logical.x), ToDevice(logical.y)}; }

RECT DeviceScale::ToDevice(const RECT& logical) const {
  return {ToDevice(logical.left), ToDevice(logical.top), ToDevice(logical.right), ToDevice(logical.bottom)};
}

RECT DeviceScale::ToDeviceWithin(const RECT& logical, POINT logicalOrigin, POINT deviceOrigin) const {
  return {deviceOrigin.x + ToDevice(logical.left - logicalOrigin.x),
          deviceOrigin.y + ToDevice(logical.top - logicalOrigin.y),
          deviceOrigin.x + ToDevice(logical.right - logicalOrigin.x),
          deviceOrigin.y + ToDevice(logical.bottom - logicalOrigin.y)};
}

// At 1.5 a rectangle from 1 to 2 becomes 2 to 4, as wide as it would be at 0; mapping each edge
// alone would give 2 to 3.
RECT DeviceScale::ToDevicePlacement(const RECT& logical) const {
  return ToDeviceWithin(logical, POINT{logical.left, logical.top}, ToDevice(POINT{logical.left, logical.top}));
}

// The guesses are off by at most one; the steps settle them against ToDevice itself, so
// the two directions never disagree, whatever the rounding of the division.
int DeviceScale::ToLogical(int device) const {
  if (IsIdentity()) return device;
  // At 1.5, device 4 guesses 4.5 / 1.5 = 3, but ToDevice(3) is 5, so the first loop steps back to
  // 2, which covers pixels 3 and 4.
  int p = ClampToInt(std::floor((static_cast<double>(device) + 0.5) / factor_));
  for (int i = 0; i < 3 && p > INT_MIN && ToDevice(p) > device; ++i) --p;
  for (int i = 0; i < 3 && p < INT_MAX && ToDevice(p + 1) <= device; ++i) ++p;
  return p;
}

POINT DeviceScale::ToLogical(POINT device) const { return {ToLogical(device.x), ToLogical(device.y)}; }

int DeviceScale::ToLogicalCovering(int device) const {
  if (IsIdentity()) return device;
  // At 1.5, device length 2 guesses 2, and the second loop lowers it to 1, because ToDevice(1)
  // already gives 2.
  int p = ClampToInt(std::ceil(static_cast<double>(device) / factor_));
  for (int i = 0; i < 3 && p < INT_MAX && ToDevice(p) < device; ++i) ++p;
  for (int i = 0; i < 3 && p > INT_MIN && ToDevice(p - 1) >= device; ++i) --p;
  return p;
}

// Left and top go to the pixel that holds them, while right and bottom are exclusive edges: at
// 1.5, 4 to 5 becomes 2 to 3.
RECT DeviceScale::ToLogicalCovering(const RECT& device) const {
  return {ToLogical(device.left), ToLogical(device.top), ToLogicalCovering(device.right),
          ToLogicalCovering(device.bottom)};
}

FrameExtents DeviceScale::ToLogicalNearest(const FrameExtents& e) const {
  const auto nearest = [this](int v) { return ClampToInt(std::floor(static_cast<double>(v) / factor_ + 0.5)); };
  return {nearest(e.left), nearest(e.top), nearest(e.right), nearest(e.bottom)};
}

DeviceScale DeviceScale::FromDesktop(const char* setting, const std::optional<std::string>& xftDpi,
                                     std::string* warning) {
  if (setting && *setting) {
    if (const std::optional<double> number = Number(setting)) {
      // Clamped before construction, since the constructor would turn an infinite value into 1
      // rather than kMax.
      const double factor = std::clamp(*number, kMin, kMax);
      if (factor != *number && warning)
        *warning = "SX_SCALE=" + Quoted(setting) + " is outside 1 to 4; using " + (factor == kMin ? "1" : "4");
      return DeviceScale(factor);
    }
    if (warning)
      *warning =
          "SX_SCALE=" + Quoted(setting) + " is not a scale (a number from 1 to 4, such as 1.5); using the desktop's";
  }
  if (xftDpi) {
    // 144 gives 1.5; 72 gives 0.75, which the constructor raises to 1 without a warning.
    if (const std::optional<double> factor = FactorFromDpi(*xftDpi)) return DeviceScale(*factor);
  }
  return DeviceScale();
}

// Must test the same conditions as FromDesktop; a number out of range still decides, because it is
// clamped and used.
bool DeviceScale::SettingDecides(const char* setting) { return setting && *setting && Number(setting).has_value(); }

}  // namespace platform
