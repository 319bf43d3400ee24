#pragma once
// Where the benchmarks show their windows: the headless presenter, or the real X11
// presenter on a private Xvfb (started once, kept for the process) so that server round
// trips count.  On X11 a second connection plays the person: it moves the pointer and
// sends keys, as the server would deliver them from a real keyboard and mouse.  The
// Wayland presenter runs on a private weston (started once too) whose test seat moves
// the pointer; it takes no keys here.

#include <string>

#include "platform/WinTypes.h"

class BenchDisplay {
 public:
  enum class Kind { Headless, X11, Wayland };

  // Installs a fresh presenter of this kind for a desktop of the given scale; throws
  // std::runtime_error when no X server or compositor could be started.
  static void Use(Kind Display, double Scale = 1.0);
  static Kind Current();
  // From now on the X11 kind uses the server of $DISPLAY instead of starting its own, and
  // the Wayland kind the compositor of $WAYLAND_DISPLAY (input then comes from elsewhere).
  static void UseDisplayOfEnvironment();
  // Frames presented so far for Window's top-level window.
  static long Frames(HWND Window);
  // Handles everything pending: messages, input, painting, presenting.
  static void Pump();
  // Pumps until Window's top-level window presented a frame more than Before; false
  // after a few seconds without one.
  static bool PumpUntilFrame(HWND Window, long Before);

  // Input as a person gives it, in client coordinates of Window.
  static void MouseMove(HWND Window, int X, int Y);
  static void Key(HWND Control, UINT Vk);
};
