#pragma once
// The frame the window system draws around a Wayland window where the compositor draws
// none (weston offers no server-side decorations): a border and a caption with the
// title and the boxes the window's styles allow (close always, maximise and minimise
// when asked for), in the look of the rest of the window system, themed or classic.
// Logical pixels throughout; Paint draws for the surface's device scale.

#include <cairo.h>

#include <cstdint>
#include <string>

#include "platform/Presenter.h"

namespace platform {

class WaylandFrame {
 public:
  enum class Part {
    Client,
    Caption,
    Close,
    Maximize,
    Minimize,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
  };

  WaylandFrame() = default;
  WaylandFrame(const SurfaceInfo& info, bool themed);

  FrameExtents Extents() const { return extents_; }
  // `p` in the window's coordinates (its outer top-left is 0,0), `outer` its size.
  Part HitTest(POINT p, SIZE outer) const;
  // The whole frame on `target`, whose (0,0) is the window's outer top-left and whose
  // device scale maps logical pixels to its own; the client area is left as it was.
  void Paint(cairo_surface_t* target, SIZE outer, const std::string& title, bool active, Part hot, Part pressed) const;

  // The pointer's picture over a part (a themed cursor's name).
  static const char* CursorName(Part part);
  // The xdg_toplevel resize edge of a border part; 0 for any other.
  static std::uint32_t ResizeEdge(Part part);
  static bool IsBox(Part part) { return part == Part::Close || part == Part::Maximize || part == Part::Minimize; }

 private:
  RECT BoxRect(Part box, SIZE outer) const;

  bool themed_ = true;
  bool resizable_ = false;
  bool maximizeBox_ = false;
  bool minimizeBox_ = false;
  int border_ = 0;
  int caption_ = 0;
  FrameExtents extents_;
};

}  // namespace platform
