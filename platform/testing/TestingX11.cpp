// The X11 parts of platform/Testing.h, apart: Xlib's macros and its Window type clash
// with the window manager's names.
#include "platform/Testing.h"

#include "presenters/x11/X11PixelFormat.h"
#include "presenters/x11/X11Presenter.h"
#include "presenters/x11/XResourceSettings.h"

namespace platform::testing {

DesktopSettings SettingsFromResources(const std::string& database, const DesktopSettings& base) {
  DesktopSettings s = base;
  // Unlike SettingsFromXSettings, this cannot report unreadable text; the caller gets the copy of
  // `base` as ApplyTo leaves it.
  XResourceSettings::ApplyTo(database, s);
  return s;
}

unsigned long X11WindowOf(Presenter& x11Presenter, HWND top) {
  // Casting the pointer instead of the reference gives null for another kind of presenter, where a
  // reference cast would throw; the result is then 0.
  auto* x11 = dynamic_cast<X11Presenter*>(&x11Presenter);
  return x11 ? x11->WindowOf(top) : 0;
}

unsigned long X11RefusedRequests() { return X11Presenter::RefusedRequests(); }

unsigned long X11LastRefusedResource() { return X11Presenter::LastRefusedResource(); }

void X11Sync(Presenter& x11Presenter) {
  if (auto* x11 = dynamic_cast<X11Presenter*>(&x11Presenter)) x11->Sync();
}

std::vector<std::uint8_t> X11ImageRow(const X11Visual& visual, const std::vector<std::uint32_t>& rgb) {
  X11PixelFormat::Layout layout;
  layout.redMask = visual.redMask;
  layout.greenMask = visual.greenMask;
  layout.blueMask = visual.blueMask;
  layout.depth = visual.depth;
  layout.bitsPerPixel = visual.bitsPerPixel;
  layout.msbFirst = visual.msbFirst;
  const X11PixelFormat format(layout);
  // The format decides the length, padding included: three pixels of 24 bits fill 9 bytes, padded
  // to 12.
  std::vector<std::uint8_t> row(format.RowBytes(static_cast<int>(rgb.size())));
  // The pixels are read as bytes in the host's order, so on a little-endian machine 0x00RRGGBB
  // lies in memory as BB, GG, RR, 00.
  format.Convert(reinterpret_cast<const std::uint8_t*>(rgb.data()), 0, static_cast<int>(rgb.size()), 1, row.data(),
                 row.size());
  return row;
}

}  // namespace platform::testing
