// Frames: the kept copy of each surface's last frame (in memory shared with the server
// where it can be) and putting it on the window.
#include "presenters/x11/X11Presenter.h"

#include "platform/WinUser.h"

#include <algorithm>

namespace platform {

void X11Presenter::Present(HWND top, const PixelBuffer& frame, const RECT& dirty) {
  Surface* s = Find(top);
  if (!s || !s->window || !frame.data || frame.width <= 0 || frame.height <= 0) return;
  RECT area{dirty.left - frame.x, dirty.top - frame.y, dirty.right - frame.x, dirty.bottom - frame.y};
  if (s->frameWidth != frame.width || s->frameHeight != frame.height || s->frameX != frame.x || s->frameY != frame.y) {
    s->frameX = frame.x;
    s->frameY = frame.y;
    s->frameWidth = frame.width;
    s->frameHeight = frame.height;
    s->shm.reset();
    s->shm = ShmImage::Create(display_, visual_, depth_, frame.width, frame.height, format_->BytesPerPixel() * 8);
    if (s->shm) {
      s->rowBytes = s->shm->RowBytes();
      std::vector<std::uint8_t>().swap(s->pixels);
    } else {
      s->rowBytes = format_->RowBytes(frame.width);
      // A fresh vector, so that a smaller frame gives the memory back.
      std::vector<std::uint8_t>(s->rowBytes * static_cast<std::size_t>(frame.height)).swap(s->pixels);
    }
    area = {0, 0, frame.width, frame.height};
  }
  area.left = std::max<LONG>(0, area.left);
  area.top = std::max<LONG>(0, area.top);
  area.right = std::min<LONG>(frame.width, area.right);
  area.bottom = std::min<LONG>(frame.height, area.bottom);
  if (area.right <= area.left || area.bottom <= area.top) return;
  std::uint8_t* const pixels = s->shm ? s->shm->Data() : s->pixels.data();
  format_->Convert(frame.data + static_cast<std::ptrdiff_t>(area.top) * frame.stride + area.left * 4, frame.stride,
                   area.right - area.left, area.bottom - area.top,
                   pixels + static_cast<std::size_t>(area.top) * s->rowBytes +
                       static_cast<std::size_t>(area.left) * static_cast<std::size_t>(format_->BytesPerPixel()),
                   s->rowBytes);
  PutPixels(*s, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void X11Presenter::PutPixels(Surface& s, int x, int y, int width, int height) {
  if (s.pixels.empty() && !s.shm) return;
  const int right = std::min(x + width, s.frameWidth);
  const int bottom = std::min(y + height, s.frameHeight);
  x = std::max(0, x);
  y = std::max(0, y);
  width = right - x;
  height = bottom - y;
  if (width <= 0 || height <= 0) return;
  if (s.shm) {
    s.shm->Put(s.window, gc_, x, y, x + s.frameX, y + s.frameY, width, height);
    XFlush(display_);
    ExitIfFirstFrameShown(s);
    return;
  }
  XImage* image =
      XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                   reinterpret_cast<char*>(s.pixels.data()), static_cast<unsigned>(s.frameWidth),
                   static_cast<unsigned>(s.frameHeight), format_->Format().scanlinePad, static_cast<int>(s.rowBytes));
  if (!image) return;
  XPutImage(display_, s.window, gc_, image, x, y, x + s.frameX, y + s.frameY, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display_);
  ExitIfFirstFrameShown(s);
}

void X11Presenter::ExitIfFirstFrameShown(Surface& s) {
  if (!exitAfterFirstFrame_ || !s.mapped) return;
  XSync(display_, False);
  // Ends the message loop rather than the process, so that the program shuts down
  // exactly as when its window is closed.
  exitAfterFirstFrame_ = false;
  PostQuitMessage(0);
}

}  // namespace platform
