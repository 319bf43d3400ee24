#pragma once
// Invalid areas, the paint cycle through WM_NCPAINT / WM_ERASEBKGND / WM_PAINT, device
// contexts clipped to what a window shows, and presenting whole frames.

#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "base/RectSet.h"

namespace platform {

class DeviceContext;

class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void Invalidate(HWND hwnd, const RECT* clientRect, bool erase);
  void InvalidateFrame(HWND hwnd);
  // The whole window, frame included, and all its descendants.
  void InvalidateTree(HWND hwnd);
  // Every window of `top` that shows part of the screen rectangle.
  void InvalidateScreenArea(HWND top, const RECT& screen);
  bool Pending() const;
  void PaintAll();
  void PaintTree(HWND hwnd);
  void PresentAll();
  void Present(HWND top);

  HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
  bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
  HDC GetDC(HWND hwnd, bool wholeWindow);
  int ReleaseDC(HWND hwnd, HDC dc);
  void Reset();

 private:
  struct OpenDC {
    std::unique_ptr<DeviceContext> dc;
    HWND top = nullptr;
    RectSet bounds;  // surface coordinates: what drawing through it may have changed
  };
  // `limit`: in the window's coordinates, the only part drawing may reach.
  HDC Open(HWND hwnd, bool wholeWindow, const RectSet* limit);
  void PaintOne(HWND hwnd);
  bool Paintable(HWND hwnd) const;
  bool PendingIn(HWND hwnd) const;
  void Collect(HWND hwnd, std::vector<HWND>& out) const;

  std::vector<OpenDC> open_;
};

}  // namespace platform
