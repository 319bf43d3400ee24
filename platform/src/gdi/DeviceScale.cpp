#include "gdi/DeviceScale.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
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

std::optional<double> PositiveNumber(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  // Digits and at most one point: no signs, exponents, "inf" or "nan".
  int points = 0;
  for (char c : text) {
    if (c == '.') ++points;
    else if (c < '0' || c > '9') return std::nullopt;
  }
  if (points > 1 || text == ".") return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
    return std::nullopt;
  return value;
}

// The factor an Xft.dpi value stands for (96 = 1).
std::optional<double> FactorFromDpi(std::string_view text) {
  const std::optional<double> dpi = PositiveNumber(text);
  if (!dpi) return std::nullopt;
  return *dpi / kBaseDpi;
}

int ClampToInt(double v) {
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

DeviceScale::DeviceScale(double factor) : factor_(std::isfinite(factor) ? std::clamp(factor, kMin, kMax) : 1.0) {}

int DeviceScale::ToDevice(int logical) const {
  if (IsIdentity()) return logical;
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

RECT DeviceScale::ToDevicePlacement(const RECT& logical) const {
  return ToDeviceWithin(logical, POINT{logical.left, logical.top}, ToDevice(POINT{logical.left, logical.top}));
}

// The guesses are off by at most one; the steps settle them against ToDevice itself, so
// the two directions never disagree, whatever the rounding of the division.
int DeviceScale::ToLogical(int device) const {
  if (IsIdentity()) return device;
  int p = ClampToInt(std::floor((static_cast<double>(device) + 0.5) / factor_));
  for (int i = 0; i < 3 && p > INT_MIN && ToDevice(p) > device; ++i) --p;
  for (int i = 0; i < 3 && p < INT_MAX && ToDevice(p + 1) <= device; ++i) ++p;
  return p;
}

POINT DeviceScale::ToLogical(POINT device) const { return {ToLogical(device.x), ToLogical(device.y)}; }

int DeviceScale::ToLogicalCovering(int device) const {
  if (IsIdentity()) return device;
  int p = ClampToInt(std::ceil(static_cast<double>(device) / factor_));
  for (int i = 0; i < 3 && p < INT_MAX && ToDevice(p) < device; ++i) ++p;
  for (int i = 0; i < 3 && p > INT_MIN && ToDevice(p - 1) >= device; ++i) --p;
  return p;
}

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
    if (const std::optional<double> factor = PositiveNumber(setting)) {
      const DeviceScale scale(*factor);
      if (scale.Factor() != *factor && warning)
        *warning =
            "SX_SCALE=" + std::string(setting) + " is outside 1 to 4; using " + (scale.Factor() == kMin ? "1" : "4");
      return scale;
    }
    if (warning)
      *warning = "SX_SCALE=\"" + std::string(setting) +
                 "\" is not a scale (a number from 1 to 4, such as 1.5); using the desktop's";
  }
  if (xftDpi) {
    if (const std::optional<double> factor = FactorFromDpi(*xftDpi)) return DeviceScale(*factor);
  }
  return DeviceScale();
}

}  // namespace platform
