#pragma once
// The headless presenter: the whole window system in memory, for tests.  Input is
// injected as a person would give it, time is a virtual clock, frames are read back.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"

namespace platform::headless {

// Screen, frame and the pixels below are the desktop's device pixels; at `scale` 1 they
// are the logical pixels the windows have.
struct Options {
  int screenWidth = 1280;
  int screenHeight = 1024;
  FrameExtents frame;  // what a desktop window manager would add; none by default
  double scale = 1.0;  // device pixels per logical pixel, as the desktop's Xft.dpi / 96
  DesktopSettings settings;
};

// Installs a fresh headless presenter.  Destroys every window left from before, so each
// test starts from an empty desktop.
void Use(const Options& options = {});

// Input, in device pixels of the top-level window `top`'s surface (its client area), as
// a person points at the screen.  Each call is processed at once, as Pump() would, unless
// it comes from inside a window procedure or the modal hook: there the loop that is
// running takes it.
void MouseMove(HWND top, int x, int y);
void MouseDown(HWND top, int x, int y, MouseButton button = MouseButton::Left, unsigned modifiers = 0);
void MouseUp(HWND top, int x, int y, MouseButton button = MouseButton::Left, unsigned modifiers = 0);
void Click(HWND top, int x, int y, MouseButton button = MouseButton::Left, unsigned modifiers = 0);
void DoubleClick(HWND top, int x, int y);
void Wheel(HWND top, int x, int y, int notches, unsigned modifiers = 0);  // positive: away from the user
void HWheel(HWND top, int x, int y, int notches);                         // the tilt wheel; positive: to the right
void KeyDown(HWND top, UINT vk, unsigned modifiers = 0, const std::string& text = {});
void KeyUp(HWND top, UINT vk, unsigned modifiers = 0);
void Key(HWND top, UINT vk, unsigned modifiers = 0);  // down and up, with the text a US keyboard gives
void Type(HWND top, const std::string& utf8);         // a key press per character, US main keyboard
// As a drag of the frame: a resizable surface stops at its minimum size.
void ResizeSurface(HWND top, int clientWidth, int clientHeight);
void RequestClose(HWND top);  // the desktop's close button
// As a window manager that tells its frame only once the window exists and shows (a
// slow one): every surface has this frame from now on (device pixels), and `top` hears
// of it with its client area where it was.
void TellFrameExtents(HWND top, const FrameExtents& frame);
void SetSurfaceFocus(HWND top, bool focused);
// As a settings daemon publishing new settings: the window system hears of them at once.
void ChangeDesktopSettings(const DesktopSettings& settings);

// The pointer's shape the window system last gave `top`'s surface (Arrow if none yet).
PointerShape PointerShapeOf(HWND top);
// How often the desktop's bell was rung.
int Bells();

// As an input method composing `utf8` (the caret `caret` characters into it) for the
// focused window of `top`; empty ends the composition.  What it commits comes as typed
// text: KeyDown with the text and no key.
void Preedit(HWND top, const std::string& utf8, int caret);
// Where `top` last said text is typed (its caret), in device pixels of its surface.
RECT TextCaretOf(HWND top);

// The desktop's shared texts as another program sees them: what it would paste now, and
// taking one over with its own text (nothing: its owner went away).
std::optional<std::string> SelectionText(Selection which);
void SetSelectionText(Selection which, std::optional<std::string> utf8);
bool ProgramOwnsSelection(Selection which);

// Processes posted messages, due timers and pending paints until nothing is left.
void Pump();
// Advances the virtual clock by ms, firing due timers on the way, then pumps.
void Advance(int ms);
DWORD Now();

// Called whenever a modal loop (a message box) has nothing left to do, with the modal
// window; the callback gives input (for example Key(box, VK_RETURN)).  Without one, a
// modal loop under the headless presenter closes its window with IDOK at once.
void SetModalHook(std::function<void(HWND modal)> hook);

// The last frame presented for `top`, in device pixels, as 0x00RRGGBB; 0xFF000000 bit set
// if nothing there.
std::uint32_t Pixel(HWND top, int x, int y);
COLORREF PixelColor(HWND top, int x, int y);  // as COLORREF (RGB macro order)
int FramesPresented(HWND top);
// The parts of `top`'s surface its last frame changed, in device pixels.
std::vector<RECT> LastFrameAreas(HWND top);
// The width in pixels of the image the window's icon gave the desktop; 0 if none.
int IconWidth(HWND top);

// The window tree under `hwnd` (every window if null), one line a window:
// indent, class, text, window rect relative to parent client, client size, style bits.
std::string DumpWindowTree(HWND hwnd = nullptr);
// Number of live windows in the handle table.
int LiveWindowCount();

}  // namespace platform::headless
