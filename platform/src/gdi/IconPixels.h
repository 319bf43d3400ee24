#pragma once
// An icon's picture as the presenter takes it: non-premultiplied ARGB, of the image that
// suits the desktop's scale.

#include <cstdint>
#include <vector>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"

namespace platform {

class IconPixels {
 public:
  // The narrowest image at least `scale` times the icon's own size; empty for an unknown
  // icon.
  explicit IconPixels(HICON icon, double scale = 1.0);
  IconImage Image() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> argb_;
};

// True while `icon` is one that LoadIconW made and DestroyIcon has not destroyed.
bool IsLiveIcon(HICON icon);

}  // namespace platform
