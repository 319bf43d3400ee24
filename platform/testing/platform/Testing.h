#pragma once
// What white-box tests may see of the window system's inside.  Only they and the
// benchmarks link it (sx::platform_testing); the class library and the program never see it.

#include <atk/atk.h>
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Presenter.h"
#include "platform/ThemeColors.h"
#include "platform/WinTypes.h"

namespace platform {
class DeviceContext;
class ModalScope;
}  // namespace platform

namespace platform::testing {

// What the most recent message box showed; `hwnd` is set only while it is open.
struct MessageBoxInfo {
  std::wstring caption;
  std::wstring text;
  UINT type = 0;
  bool stopIcon = false;
  int result = 0;
  HWND hwnd = nullptr;
  HWND owner = nullptr;
};
MessageBoxInfo LastMessageBox();

// Sent to a popup menu's window: the index of its hot item, -1 when none is.
inline constexpr UINT kPopupMenuHotItem = WM_USER + 0x500;

// A device context on a plain image surface, the window's (0,0) at `origin`, or one
// that only measures.
class TestDeviceContext {
 public:
  TestDeviceContext(cairo_surface_t* surface, POINT origin, const RECT& clip);
  static std::unique_ptr<TestDeviceContext> Measuring();
  ~TestDeviceContext();
  TestDeviceContext(const TestDeviceContext&) = delete;
  TestDeviceContext& operator=(const TestDeviceContext&) = delete;

  HDC Handle() const;
  void Select(HGDIOBJ object);
  SIZE MeasureUtf8(std::string_view text) const;
  void DottedLine(POINT from, POINT to, COLORREF color);
  POINT Origin() const;

 private:
  explicit TestDeviceContext(std::unique_ptr<DeviceContext> dc);
  std::unique_ptr<DeviceContext> dc_;
};

// The family fontconfig will actually give for a requested face name.
std::string ResolveFace(std::string_view requested);
// Bytes the text-measurement cache holds, and bytes of text laid out so far.
std::size_t MeasureCacheBytes();
std::uint64_t LaidOutBytes();

// While it lives, `modal` is the modal window, as inside a modal loop.
class ModalWindowScope {
 public:
  explicit ModalWindowScope(HWND modal);
  ~ModalWindowScope();
  ModalWindowScope(const ModalWindowScope&) = delete;
  ModalWindowScope& operator=(const ModalWindowScope&) = delete;

 private:
  std::unique_ptr<ModalScope> scope_;
};

// Assistive technology's view in this process, without D-Bus: activates the accessible
// objects of the windows and returns ATK's root, the application.  Deactivate drops
// every object again.
AtkObject* ActivateAccessibility();
void DeactivateAccessibility();
// Accessible objects alive now.
long AccessibleObjectCount();
// Whether a program asks the session bus at this DBUS_SESSION_BUS_ADDRESS whether
// assistive technology is wanted (an address of a transport GIO can use).
bool BusAddressUsable(std::string_view address);

// The device scale's rule (the window system's DeviceScale) at `factor`: where a logical
// edge lies in device pixels, which logical pixel a device pixel belongs to, and the
// smallest logical length covering a device length.
int ScaleToDevice(double factor, int logical);
int ScaleToLogical(double factor, int device);
int ScaleToLogicalCovering(double factor, int device);
// The desktop's scale as the X11 presenter reads it from SX_SCALE (`setting`) and the
// Xft.dpi resource, and the warning it prints, if any.
double DesktopScale(const char* setting, const std::optional<std::string>& xftDpi, std::string* warning);

// Bytes of the back buffer of a top-level window (0 for another window).
std::size_t BackBufferBytes(HWND top);

// The pixel size of a loaded icon's own (smallest) image.
SIZE IconSize(HICON icon);

// Space between a tooltip's frame and its text, on every side.
extern const int kTooltipPadding;

// The Wayland presenter's keyboard fed as a compositor feeds it: the keymap xkbcommon
// builds for `layout` and `variant` (evdev rules), and after each key the modifiers as
// the compositor's own state of that keymap serialises them.  The compose table is the
// one of the locale in LC_ALL, LC_CTYPE or LANG when the feed is made.
class WaylandKeyboardFeed {
 public:
  explicit WaylandKeyboardFeed(const char* layout, const char* variant = "");
  ~WaylandKeyboardFeed();
  WaylandKeyboardFeed(const WaylandKeyboardFeed&) = delete;
  WaylandKeyboardFeed& operator=(const WaylandKeyboardFeed&) = delete;

  void SetRepeat(int rate, int delay);
  // A key (evdev code) down or up at `now`: what the window system hears of it.
  std::optional<KeyEvent> Key(std::uint32_t code, bool down, DWORD now);
  int MsUntilRepeat(DWORD now) const;
  std::vector<KeyEvent> TakeRepeats(DWORD now);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The Wayland presenter's wheel fed as a compositor's pointer events feed it (axis 0
// vertical, 1 horizontal): what each frame of them comes to, as (vertical, wheel delta)
// turns in WHEEL_DELTA units.
class WaylandWheelFeed {
 public:
  WaylandWheelFeed();
  ~WaylandWheelFeed();
  WaylandWheelFeed(const WaylandWheelFeed&) = delete;
  WaylandWheelFeed& operator=(const WaylandWheelFeed&) = delete;

  void Axis(std::uint32_t axis, double value);
  void Discrete(std::uint32_t axis, std::int32_t steps);
  void Value120(std::uint32_t axis, std::int32_t value120);
  void Stop(std::uint32_t axis);
  std::vector<std::pair<bool, int>> Frame();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The X window of a surface of the X11 presenter; 0 if there is none.
unsigned long X11WindowOf(Presenter& x11Presenter, HWND top);
// Requests the X server refused the X11 presenter since its connection opened.
unsigned long X11RefusedRequests();
// The resource the last request the X server refused named (0 when none was refused).
unsigned long X11LastRefusedResource();
// Waits until the server has answered every request the X11 presenter sent so far.
void X11Sync(Presenter& x11Presenter);

// An X visual's pixel layout as the server describes it.
struct X11Visual {
  unsigned long redMask = 0;
  unsigned long greenMask = 0;
  unsigned long blueMask = 0;
  int depth = 0;
  int bitsPerPixel = 0;
  bool msbFirst = false;
};
// The image row the X11 presenter sends for a row of opaque 0x00RRGGBB pixels (padded
// to 32 bits); throws std::runtime_error for a visual it refuses.
std::vector<std::uint8_t> X11ImageRow(const X11Visual& visual, const std::vector<std::uint32_t>& rgb);

// A key as the presenters translate it (keysyms are the same numbers in X11 and
// xkbcommon): its virtual key by the keysym of its first level and the one it produced
// (0 for none), and the text a window is given of what it typed.
UINT KeyVirtualKey(std::uint32_t levelOne, std::uint32_t produced);
std::string KeyTypedText(std::string text);

// What a settings daemon's list (the bytes of its _XSETTINGS_SETTINGS property) makes of
// `base`; nullopt when the bytes are no list.
std::optional<DesktopSettings> SettingsFromXSettings(const std::vector<std::uint8_t>& bytes,
                                                     const DesktopSettings& base = {});
// What an X resource database (its text, as xrdb loads it) makes of `base`.
DesktopSettings SettingsFromResources(const std::string& database, const DesktopSettings& base = {});
// The font rendering all text is drawn with now.
FontRendering CurrentFontRendering();

namespace Theme {
// Tests have no manifest: a value stands in for the manifest's answer, nullopt restores it.
void SetManifestOverride(std::optional<bool> requestsVersion6);
bool ManifestRequestsVersion6(std::string_view manifestXml);
std::wstring_view WindowTheme(HWND hwnd);

// The themed look's colours.
using namespace platform::Theme;
}  // namespace Theme

}  // namespace platform::testing
