/*
 * Lets tests reach the window system's inner classes through plain functions and small wrappers,
 * so a test needs only the testing header. Many of the functions ask process-wide objects such as
 * the font cache, the window manager and the accessibility bridge, so their answers depend on what
 * has already run in the process. The two wrapper classes own a type that the header only
 * forward-declares, so their destructors are defined here, where that type is complete.
 */
#include "platform/Testing.h"

#include "a11y/AccessibilityBridge.h"
#include "a11y/AccessibleNode.h"
#include "a11y/BusAddress.h"
#include "controls/TooltipControl.h"
#include "gdi/DeviceContext.h"
#include "gdi/DeviceScale.h"
#include "gdi/FontCache.h"
#include "gdi/IconData.h"
#include "gdi/Theme.h"
#include "gdi/BackBuffer.h"
#include "presenters/KeysymMap.h"
#include "presenters/XSettings.h"
#include "wm/Modal.h"
#include "wm/Window.h"
#include "wm/WindowManager.h"

namespace platform::testing {

TestDeviceContext::TestDeviceContext(cairo_surface_t* surface, POINT origin, const RECT& clip)
    : dc_(std::make_unique<DeviceContext>(surface, origin, clip)) {}
TestDeviceContext::TestDeviceContext(std::unique_ptr<DeviceContext> dc) : dc_(std::move(dc)) {}
TestDeviceContext::~TestDeviceContext() = default;

std::unique_ptr<TestDeviceContext> TestDeviceContext::Measuring() {
  // The constructor that takes a finished context is private and std::make_unique cannot reach it,
  // hence the plain new.
  return std::unique_ptr<TestDeviceContext>(new TestDeviceContext(DeviceContext::Measuring()));
}

HDC TestDeviceContext::Handle() const { return dc_->Handle(); }
void TestDeviceContext::Select(HGDIOBJ object) { dc_->Select(object); }
SIZE TestDeviceContext::MeasureUtf8(std::string_view text) const { return dc_->MeasureUtf8(text); }
void TestDeviceContext::DottedLine(POINT from, POINT to, COLORREF color) { dc_->DottedLine(from, to, color); }
POINT TestDeviceContext::Origin() const { return dc_->Origin(); }

std::string ResolveFace(std::string_view requested) { return FontCache::Instance().ResolveFace(requested); }
std::size_t MeasureCacheBytes() { return FontCache::Instance().MeasureCacheBytes(); }
std::uint64_t LaidOutBytes() { return FontCache::Instance().LaidOut(); }

ModalWindowScope::ModalWindowScope(HWND modal) : scope_(std::make_unique<ModalScope>(modal)) {}
ModalWindowScope::~ModalWindowScope() = default;

int ScaleToDevice(double factor, int logical) { return DeviceScale(factor).ToDevice(logical); }
int ScaleToLogical(double factor, int device) { return DeviceScale(factor).ToLogical(device); }
int ScaleToLogicalCovering(double factor, int device) { return DeviceScale(factor).ToLogicalCovering(device); }

double DesktopScale(const char* setting, const std::optional<std::string>& xftDpi, std::string* warning) {
  return DeviceScale::FromDesktop(setting, xftDpi, warning).Factor();
}

std::size_t BackBufferBytes(HWND top) {
  const Window* w = Wm().Find(top);
  // Find, unlike FindLive, still returns a window whose destruction has begun, so its buffer is
  // counted for as long as it holds one.
  return w && w->buffer ? w->buffer->Bytes() : 0;
}

SIZE IconSize(HICON icon) {
  // The handle is cast straight to IconData with no check, so it must be a live icon and not null.
  cairo_surface_t* surface = reinterpret_cast<IconData*>(icon)->Base();
  return {cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

// A namespace-scope const is local to its file by default; the extern declaration in the included
// header is what lets tests link to this one.
const int kTooltipPadding = TooltipControl::kPadding;

UINT KeyVirtualKey(std::uint32_t levelOne, std::uint32_t produced) { return VirtualKeyOfKey(levelOne, produced); }

std::string KeyTypedText(std::string text) { return TypedText(std::move(text)); }

std::optional<DesktopSettings> SettingsFromXSettings(const std::vector<std::uint8_t>& bytes,
                                                     const DesktopSettings& base) {
  const std::optional<XSettings> list = XSettings::Parse(bytes);
  // Bytes that do not parse give nullopt instead of `base`, so a test can tell a refused list from
  // one that changes nothing.
  if (!list) return std::nullopt;
  DesktopSettings s = base;
  list->ApplyTo(s);
  return s;
}

FontRendering CurrentFontRendering() { return FontCache::Instance().Rendering(); }

namespace Theme {
void SetManifestOverride(std::optional<bool> requestsVersion6) {
  // The full qualification is needed: an unqualified call would find this wrapper first and
  // recurse without end.
  platform::Theme::SetManifestOverride(requestsVersion6);
}
bool ManifestRequestsVersion6(std::string_view manifestXml) {
  return platform::Theme::ManifestRequestsVersion6(manifestXml);
}
std::wstring_view WindowTheme(HWND hwnd) { return platform::Theme::WindowTheme(hwnd); }
}  // namespace Theme

AtkObject* ActivateAccessibility() {
  // Activation comes first because atk_get_root answers from the ATK implementation installed at
  // that moment. The root is borrowed, so the caller must not unref it.
  a11y::AccessibilityBridge::Instance().Activate(false);
  return atk_get_root();
}

void DeactivateAccessibility() { a11y::AccessibilityBridge::Instance().Deactivate(); }

long AccessibleObjectCount() { return a11y::AccessibleNode::Live(); }
bool BusAddressUsable(std::string_view address) { return a11y::BusAddressUsable(address); }

}  // namespace platform::testing
