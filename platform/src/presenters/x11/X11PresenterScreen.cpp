// The screen and its monitors, and where a surface is on it, in device and logical pixels.
#include "presenters/x11/X11Presenter.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace platform {

// The largest logical rectangle inside the device one.
RECT X11Presenter::ScreenToLogical(const RECT& d) const {
  return {scale_.ToLogicalCovering(d.left), scale_.ToLogicalCovering(d.top), scale_.ToLogical(d.right),
          scale_.ToLogical(d.bottom)};
}

RECT X11Presenter::VirtualScreenRect() { return ScreenToLogical(DeviceVirtualScreenRect()); }

RECT X11Presenter::PrimaryMonitorRect() { return ScreenToLogical(DevicePrimaryMonitorRect()); }

RECT X11Presenter::ToDeviceScreen(HWND top, const RECT& screen) {
  const Surface* s = Find(top);
  if (!s) return scale_.ToDevice(screen);
  return scale_.ToDeviceWithin(screen, s->logicalOrigin, POINT{s->device.left, s->device.top});
}

void X11Presenter::Place(Surface& s, POINT logicalOrigin, const RECT& device) {
  s.logicalOrigin = logicalOrigin;
  s.device = device;
  // The window's size as the server can take it; a larger surface shows its first
  // 32767 pixels each way.
  s.width = static_cast<int>(HeldSize(static_cast<long long>(device.right) - device.left));
  s.height = static_cast<int>(HeldSize(static_cast<long long>(device.bottom) - device.top));
}

RECT X11Presenter::DeviceVirtualScreenRect() {
  return {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

// Asked once and kept until the server announces a change of screens: each window
// made would otherwise wait for several round trips.
RECT X11Presenter::DevicePrimaryMonitorRect() {
  if (!monitor_) monitor_ = ReadPrimaryMonitor();
  return *monitor_;
}

RECT X11Presenter::ReadPrimaryMonitor() {
  if (randrEvents_ < 0) return DeviceVirtualScreenRect();
  // RandR 1.5 tells the monitors in one request; older servers need four.
  int monitors = 0;
  if (XRRMonitorInfo* info = XRRGetMonitors(display_, root_, True, &monitors)) {
    std::optional<RECT> primary;
    for (int i = 0; i < monitors; ++i)
      if (info[i].width > 0 && info[i].height > 0 && (info[i].primary || !primary))
        primary = RECT{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
    XRRFreeMonitors(info);
    if (primary) return *primary;
  }
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, root_);
  if (!res) return DeviceVirtualScreenRect();
  std::optional<RECT> found;
  const auto crtcRect = [&](RRCrtc crtc) -> std::optional<RECT> {
    if (!crtc) return std::nullopt;
    XRRCrtcInfo* ci = XRRGetCrtcInfo(display_, res, crtc);
    if (!ci) return std::nullopt;
    std::optional<RECT> r;
    if (ci->mode != None && ci->width > 0 && ci->height > 0)
      r = RECT{ci->x, ci->y, ci->x + static_cast<LONG>(ci->width), ci->y + static_cast<LONG>(ci->height)};
    XRRFreeCrtcInfo(ci);
    return r;
  };
  if (const RROutput primary = XRRGetOutputPrimary(display_, root_)) {
    if (XRROutputInfo* oi = XRRGetOutputInfo(display_, res, primary)) {
      found = crtcRect(oi->crtc);
      XRRFreeOutputInfo(oi);
    }
  }
  for (int i = 0; !found && i < res->ncrtc; ++i) found = crtcRect(res->crtcs[i]);
  XRRFreeScreenResources(res);
  return found ? *found : DeviceVirtualScreenRect();
}

}  // namespace platform
