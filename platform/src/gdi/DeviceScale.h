#pragma once
// Device pixels per logical pixel, and the one rule that maps between them.  Everything
// above the presenters works in logical pixels; the back buffer, the drawing behind a
// device context and the presenters work in device pixels.
//
// An edge at logical coordinate v lies at device coordinate round(v * factor).  So a
// logical pixel covers round(factor) device pixels at whole factors and floor or ceil of
// it at fractional ones, shapes that meet at scale 1 meet at every scale (no gaps, no
// overlaps, no half-covered pixels), and a device pixel belongs to exactly one logical one.

#include <optional>
#include <string>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"

namespace platform {

class DeviceScale {
 public:
  static constexpr double kMin = 1.0;
  static constexpr double kMax = 4.0;

  DeviceScale() = default;
  // Clamped to [kMin, kMax]; anything that is not a finite number means 1.
  explicit DeviceScale(double factor);

  double Factor() const { return factor_; }
  bool IsIdentity() const { return factor_ == 1.0; }

  int ToDevice(int logical) const;
  // The device edge nearest a logical position between pixels (a text baseline).
  int Snap(double logical) const;
  POINT ToDevice(POINT logical) const;
  RECT ToDevice(const RECT& logical) const;
  // A rectangle of a surface whose logical origin lies at `deviceOrigin`: mapped relative
  // to the origin, so that its device size does not depend on where the surface lies.
  RECT ToDeviceWithin(const RECT& logical, POINT logicalOrigin, POINT deviceOrigin) const;
  // A surface's place: its origin mapped as a point and its size as a length, so that
  // its device size is its back buffer's.
  RECT ToDevicePlacement(const RECT& logical) const;
  // The logical pixel whose device pixels include `device`.
  int ToLogical(int device) const;
  POINT ToLogical(POINT device) const;
  // The smallest logical length whose device length is at least `device`.
  int ToLogicalCovering(int device) const;
  // The smallest logical rectangle whose device pixels include all of `device`.
  RECT ToLogicalCovering(const RECT& device) const;
  // Sizes the desktop gives in device pixels, to the nearest logical pixel.
  FrameExtents ToLogicalNearest(const FrameExtents& device) const;

  // The desktop's scale as read at start-up: `setting` (SX_SCALE) when it is given and
  // readable, else the Xft.dpi resource `xftDpi`, else 1.  `warning` receives a line for a
  // setting that could not be read.
  static DeviceScale FromDesktop(const char* setting, const std::optional<std::string>& xftDpi, std::string* warning);
  // Whether `setting` (SX_SCALE) decides the scale over the desktop's: given and a number.
  static bool SettingDecides(const char* setting);

 private:
  double factor_ = 1.0;
};

}  // namespace platform
