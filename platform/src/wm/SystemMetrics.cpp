// System metrics, colours and parameters.

#include <array>

#include "platform/WinUser.h"
#include "gdi/GdiHandles.h"
#include "base/RectMath.h"
#include "wm/WindowManager.h"

namespace {

// GetSysColor searches by index, so the order of the table's rows does not matter.
struct SysColor {
  int index;
  COLORREF color;
};

// The classic default scheme.
constexpr std::array<SysColor, 27> kSysColors{{
    {COLOR_SCROLLBAR, RGB(200, 200, 200)},
    {COLOR_BACKGROUND, RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, RGB(153, 180, 209)},
    {COLOR_INACTIVECAPTION, RGB(191, 205, 219)},
    {COLOR_MENU, RGB(240, 240, 240)},
    {COLOR_WINDOW, RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, RGB(100, 100, 100)},
    {COLOR_MENUTEXT, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_CAPTIONTEXT, RGB(0, 0, 0)},
    {COLOR_ACTIVEBORDER, RGB(180, 180, 180)},
    {COLOR_INACTIVEBORDER, RGB(244, 247, 252)},
    {COLOR_APPWORKSPACE, RGB(171, 171, 171)},
    {COLOR_HIGHLIGHT, RGB(0, 120, 215)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(240, 240, 240)},
    {COLOR_BTNSHADOW, RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, RGB(109, 109, 109)},
    {COLOR_BTNTEXT, RGB(0, 0, 0)},
    {COLOR_INACTIVECAPTIONTEXT, RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, RGB(105, 105, 105)},
    {COLOR_3DLIGHT, RGB(227, 227, 227)},
    {COLOR_INFOTEXT, RGB(0, 0, 0)},
    {COLOR_INFOBK, RGB(255, 255, 225)},
    {25, RGB(0, 0, 0)},
    {COLOR_HOTLIGHT, RGB(0, 102, 204)},
}};

}  // namespace

// An index not in the table gives 0, which is also the value of real black entries such as
// COLOR_BTNTEXT, so callers cannot tell the two apart.
COLORREF GetSysColor(int index) {
  for (const SysColor& c : kSysColors) {
    if (c.index == index) return c.color;
  }
  return 0;
}

// Takes its colour from the same table, so an unknown index yields a black brush.
HBRUSH GetSysColorBrush(int index) { return platform::MakeBrushHandle(GetSysColor(index)); }

// Screen sizes are asked of the display on each call; the rest are fixed pixel values, and an
// unknown index gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return platform::Width(platform::Wm().Display().PrimaryMonitorRect());
    case SM_CYSCREEN: return platform::Height(platform::Wm().Display().PrimaryMonitorRect());
    // The virtual screen need not start at 0. With a left edge of -1920 and a width of 3840, x
    // runs from -1920 up to 1920.
    case SM_XVIRTUALSCREEN: return platform::Wm().Display().VirtualScreenRect().left;
    case SM_YVIRTUALSCREEN: return platform::Wm().Display().VirtualScreenRect().top;
    case SM_CXVIRTUALSCREEN: return platform::Width(platform::Wm().Display().VirtualScreenRect());
    case SM_CYVIRTUALSCREEN: return platform::Height(platform::Wm().Display().VirtualScreenRect());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    // Equals kArrowSize in ScrollBar.cpp, which is a separate constant; changing only one would
    // make the arrows no longer square.
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 136;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    default: return 0;
  }
}

// The action decides what data must point to: a RECT for the work area, a UINT for the wheel
// settings. The two unnamed parameters are ignored.
BOOL SystemParametersInfoW(UINT action, UINT, void* data, UINT) {
  if (!data) return FALSE;
  switch (action) {
    // The work area is the whole primary monitor, with nothing set aside for desktop panels.
    case SPI_GETWORKAREA: *static_cast<RECT*>(data) = platform::Wm().Display().PrimaryMonitorRect(); return TRUE;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS: *static_cast<UINT*>(data) = 3; return TRUE;
    // Unsupported actions fail and leave the caller's buffer untouched.
    default: return FALSE;
  }
}
