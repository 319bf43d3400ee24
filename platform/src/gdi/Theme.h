#pragma once
// The two looks of the system controls.  The themed look is in effect when the system
// theme is active (SX_THEME is not "classic") and the program's manifest asks for the
// common controls of version 6; otherwise the controls draw the classic look.

#include <optional>
#include <string_view>

#include "platform/ThemeColors.h"
#include "platform/WinTypes.h"

namespace platform::Theme {

// Read afresh on each call, so a change of SX_THEME shows at the next paint.
bool Active();
// Active() and the manifest's request (or the override below).
bool AppThemed();
// Tests have no manifest: a value stands in for the manifest's answer, nullopt restores it.
void SetManifestOverride(std::optional<bool> requestsVersion6);
// True when the manifest text depends on Microsoft.Windows.Common-Controls 6.0.0.0.
bool ManifestRequestsVersion6(std::string_view manifestXml);
// The sub-app name given by SetWindowTheme ("explorer"), empty if none.
std::wstring_view WindowTheme(HWND hwnd);

struct PushButtonState {
  bool hot = false;
  bool pressed = false;
  bool focused = false;
  bool isDefault = false;
  bool disabled = false;
};

// Paints a push button's whole face and frame on `rect`; returns the rectangle for the
// caption (moved by a pixel when the classic button is pressed).
RECT DrawPushButtonFace(HDC dc, const RECT& rect, const PushButtonState& state, bool themed);
// The colour of a push button's caption.
COLORREF PushButtonTextColor(const PushButtonState& state, bool themed);

struct CheckBoxState {
  bool hot = false;
  bool pressed = false;
  bool checked = false;
  bool disabled = false;
};

// The side of a check box's box, in logical pixels.
inline constexpr int kCheckBoxSize = 13;
// Paints a check box's box, and its mark when checked, with its top left corner at `at`.
void DrawCheckBox(HDC dc, POINT at, const CheckBoxState& state, bool themed);

}  // namespace platform::Theme
