/*
 * Decides whether the system controls take the themed or the classic look, and paints push buttons
 * and check boxes in either. The decision joins the SX_THEME environment variable with a manifest
 * answer, which is the override when one is set and otherwise comes from a text scan of the
 * program's manifest resource. The painting functions do not consult that decision: the caller
 * passes it in as `themed`. A window's sub-app name is kept as a window property that
 * SetWindowTheme writes and WindowTheme reads.
 */
#include "gdi/Theme.h"

#include <cstdlib>
#include <set>
#include <string>

#include "platform/Resources.h"
#include "platform/UxTheme.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"
#include "base/RectMath.h"

namespace platform::Theme {

constexpr LPCWSTR kSubAppProp = L"SxThemeSubApp";

namespace {

// A function-local static is built on first use, so a caller running during static initialization
// still finds it ready.
std::optional<bool>& ManifestOverride() {
  static std::optional<bool> value;
  return value;
}

// The value of attribute `name` inside one tag's text, or nullopt.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    // The name must follow white space: a search for "name" in `typename="a" name="b"` passes over
    // the tail of typename and yields b.
    bool startsWord =
        at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r');
    std::size_t eq = at + name.size();
    while (eq < tag.size() && (tag[eq] == ' ' || tag[eq] == '\t')) ++eq;
    if (!startsWord || eq >= tag.size() || tag[eq] != '=') continue;
    std::size_t q = eq + 1;
    while (q < tag.size() && (tag[q] == ' ' || tag[q] == '\t')) ++q;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    std::size_t close = tag.find(tag[q], q + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(q + 1, close - q - 1);
  }
  return std::nullopt;
}

bool ManifestFromResources() {
  static const void* cachedData = nullptr;
  static bool cachedAnswer = false;
  HRSRC res = FindResourceW(nullptr, L"1", RT_MANIFEST);
  if (!res) return false;
  const void* data = LockResource(LoadResource(nullptr, res));
  if (!data) return false;
  // The answer is cached by the address of the resource data, so the scan runs again only when
  // that address changes. A missing resource returns false above and leaves the cache as it was.
  if (data != cachedData) {
    std::string_view xml(static_cast<const char*>(data), SizeofResource(nullptr, res));
    cachedAnswer = ManifestRequestsVersion6(xml);
    cachedData = data;
  }
  return cachedAnswer;
}

// The brush is not deleted after use: DeleteObject releases nothing for a brush handle and just
// answers TRUE.
void Fill(HDC dc, const RECT& r, COLORREF color) { FillRect(dc, &r, CreateSolidBrush(color)); }
void Frame(HDC dc, const RECT& r, COLORREF color) { FrameRect(dc, &r, CreateSolidBrush(color)); }
RECT Inset(const RECT& r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

}  // namespace

bool Active() {
  // An unset variable counts as active, and the comparison is exact, so "Classic" also leaves the
  // theme on.
  const char* value = std::getenv("SX_THEME");
  return !(value && std::string_view(value) == "classic");
}

bool AppThemed() {
  if (!Active()) return false;
  // Asked only after Active(), so an override of true cannot bring the themed look back while
  // SX_THEME is "classic".
  if (ManifestOverride()) return *ManifestOverride();
  return ManifestFromResources();
}

void SetManifestOverride(std::optional<bool> requestsVersion6) { ManifestOverride() = requestsVersion6; }

bool ManifestRequestsVersion6(std::string_view xml) {
  constexpr std::string_view kOpen = "<dependency";
  constexpr std::string_view kClose = "</dependency";
  for (std::size_t at = xml.find(kOpen); at != std::string_view::npos; at = xml.find(kOpen, at + 1)) {
    std::size_t end = xml.find(kClose, at);
    // Without a closing tag the block runs to the end of the text.
    std::string_view block = xml.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    constexpr std::string_view kIdentity = "<assemblyIdentity";
    for (std::size_t id = block.find(kIdentity); id != std::string_view::npos; id = block.find(kIdentity, id + 1)) {
      std::size_t tagEnd = block.find('>', id);
      std::string_view tag = block.substr(id, tagEnd == std::string_view::npos ? std::string_view::npos : tagEnd - id);
      // Both attributes must stand in the same tag and match exactly. An absent attribute is
      // nullopt, which equals no string, so the tag is passed over.
      if (Attribute(tag, "name") == "Microsoft.Windows.Common-Controls" && Attribute(tag, "version") == "6.0.0.0")
        return true;
    }
  }
  return false;
}

std::wstring_view WindowTheme(HWND hwnd) {
  // The view returned points into the string that SetWindowTheme keeps, so nothing is copied.
  const auto* name = static_cast<const std::wstring*>(GetPropW(hwnd, kSubAppProp));
  return name ? std::wstring_view(*name) : std::wstring_view();
}

RECT DrawPushButtonFace(HDC dc, const RECT& rect, const PushButtonState& state, bool themed) {
  if (themed) {
    COLORREF face = kButtonFace;
    COLORREF border = kButtonBorder;
    // The order ranks the states: disabled beats pressed, pressed beats hot, and default or
    // focused counts only when none of them holds, changing the border but not the face.
    if (state.disabled) {
      face = kButtonDisabledFace;
      border = kButtonDisabledBorder;
    } else if (state.pressed) {
      face = kButtonPressedFace;
      border = kButtonPressedBorder;
    } else if (state.hot) {
      face = kButtonHotFace;
      border = kButtonHotBorder;
    } else if (state.isDefault || state.focused) {
      border = kButtonDefaultBorder;
    }
    Fill(dc, rect, face);
    Frame(dc, rect, border);
    return Inset(rect, 1);
  }

  RECT r = rect;
  Fill(dc, r, GetSysColor(COLOR_BTNFACE));
  if ((state.isDefault || state.focused || state.pressed) && !state.disabled) {
    Frame(dc, r, RGB(0, 0, 0));
    r = Inset(r, 1);
  }
  if (state.pressed) {
    Frame(dc, r, GetSysColor(COLOR_BTNSHADOW));
    // For {0, 0, 75, 23} the black frame leaves {1, 1, 74, 22}, the shadow frame {2, 2, 73, 21},
    // and the shift gives {3, 3, 74, 22}.
    return Offset(Inset(r, 1), 1, 1);
  }
  // BF_ADJUST shrinks r to what lies inside the edge, which is the caption's rectangle.
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  return r;
}

void DrawCheckBox(HDC dc, POINT at, const CheckBoxState& state, bool themed) {
  const RECT box{at.x, at.y, at.x + kCheckBoxSize, at.y + kCheckBoxSize};
  COLORREF mark = themed ? kCheckBoxMark : GetSysColor(COLOR_WINDOWTEXT);
  if (themed) {
    COLORREF face = state.pressed ? kCheckBoxPressedFace : kCheckBoxFace;
    COLORREF border = state.hot || state.pressed ? kCheckBoxHotBorder : kCheckBoxBorder;
    if (state.disabled) {
      face = kButtonDisabledFace;
      border = kButtonDisabledBorder;
      mark = kButtonDisabledText;
    }
    Fill(dc, box, face);
    Frame(dc, box, border);
  } else {
    RECT r = box;
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(dc, r, GetSysColor(state.pressed || state.disabled ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state.disabled) mark = GetSysColor(COLOR_GRAYTEXT);
  }
  if (!state.checked) return;
  // The mark: seven columns three pixels tall, down to the fourth and up again.
  static constexpr int kTops[] = {5, 6, 7, 6, 5, 4, 3};
  // With `at` at (10, 20) the first column covers x = 13, y = 25 to 27, and the last x = 19, y =
  // 23 to 25.
  for (int i = 0; i < 7; ++i) {
    const int x = at.x + 3 + i;
    const int y = at.y + kTops[i];
    Fill(dc, RECT{x, y, x + 1, y + 3}, mark);
  }
}

COLORREF PushButtonTextColor(const PushButtonState& state, bool themed) {
  if (state.disabled) return themed ? kButtonDisabledText : GetSysColor(COLOR_GRAYTEXT);
  return themed ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNTEXT);
}

}  // namespace platform::Theme

BOOL IsThemeActive() { return platform::Theme::Active() ? TRUE : FALSE; }

BOOL IsAppThemed() { return platform::Theme::AppThemed() ? TRUE : FALSE; }

LONG SetWindowTheme(HWND hwnd, LPCWSTR subAppName, LPCWSTR /*subIdList*/) {
  constexpr LONG kInvalidHandle = static_cast<LONG>(0x80070006u);
  if (!IsWindow(hwnd)) return kInvalidHandle;
  if (subAppName) {
    // Names live as long as the process so a property can point at them.
    static std::set<std::wstring> names;
    // Inserting into a std::set does not move its elements and nothing is erased, so pointers
    // already stored on other windows stay valid. A repeated name yields the element already
    // there.
    const std::wstring& name = *names.insert(subAppName).first;
    SetPropW(hwnd, platform::Theme::kSubAppProp, const_cast<std::wstring*>(&name));
  } else {
    RemovePropW(hwnd, platform::Theme::kSubAppProp);
  }
  // Sent after the property has changed, so that a handler calling WindowTheme sees the new name.
  SendMessageW(hwnd, WM_THEMECHANGED, 0, 0);
  return 0;
}
