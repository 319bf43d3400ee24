// Frames: the kept copy of each surface's last frame (in memory shared with the server
// where it can be) and putting it on the window.
#include "presenters/x11/X11Presenter.h"

#include "platform/WinUser.h"

#include <algorithm>
#include <span>
#include <vector>

namespace platform {

// Wraps the one rectangle as a span of length one, which PresentAreas reads only during the call,
// so pointing at the caller's object is enough.
void X11Presenter::Present(HWND top, const PixelBuffer& frame, const RECT& dirty) {
  PresentAreas(top, frame, std::span<const RECT>(&dirty, 1));
}

// Converts the changed areas into the surface's kept copy, then puts them on the window from
// there. Expose and MapNotify repaint from the same copy, so it must hold the whole frame, not
// just the latest areas.
void X11Presenter::PresentAreas(HWND top, const PixelBuffer& frame, std::span<const RECT> dirty) {
  Surface* s = Find(top);
  if (!s || !s->window || !frame.data || frame.width <= 0 || frame.height <= 0) return;
  const RECT whole{0, 0, frame.width, frame.height};
  std::vector<RECT> areas;
  // A new size or offset starts a new copy with nothing in it, so the whole frame is converted and
  // the dirty list is ignored.
  if (s->frameWidth != frame.width || s->frameHeight != frame.height || s->frameX != frame.x || s->frameY != frame.y) {
    s->frameX = frame.x;
    s->frameY = frame.y;
    s->frameWidth = frame.width;
    s->frameHeight = frame.height;
    s->shm.reset();
    s->shm = ShmImage::Create(display_, visual_, depth_, frame.width, frame.height, format_->BytesPerPixel() * 8);
    if (s->shm) {
      s->rowBytes = s->shm->RowBytes();
      // Swapping with an empty vector releases the memory, which clear() would keep.
      std::vector<std::uint8_t>().swap(s->pixels);
    } else {
      s->rowBytes = format_->RowBytes(frame.width);
      // A fresh vector, so that a smaller frame gives the memory back.
      std::vector<std::uint8_t>(s->rowBytes * static_cast<std::size_t>(frame.height)).swap(s->pixels);
    }
    areas.push_back(whole);
  } else {
    for (const RECT& d : dirty) {
      // Dirty rectangles share the frame's coordinates, the copy starts at its corner. With
      // frame.x 10 and width 100, a dirty span of 5 to 40 becomes 0 to 30.
      const RECT area{std::max<LONG>(0, d.left - frame.x), std::max<LONG>(0, d.top - frame.y),
                      std::min<LONG>(frame.width, d.right - frame.x), std::min<LONG>(frame.height, d.bottom - frame.y)};
      if (area.right > area.left && area.bottom > area.top) areas.push_back(area);
    }
  }
  if (areas.empty()) return;
  std::uint8_t* const pixels = s->shm ? s->shm->Data() : s->pixels.data();
  for (const RECT& area : areas) {
    // The source has 4 bytes per pixel, the copy as many as the display's format needs.
    format_->Convert(frame.data + static_cast<std::ptrdiff_t>(area.top) * frame.stride + area.left * 4, frame.stride,
                     area.right - area.left, area.bottom - area.top,
                     pixels + static_cast<std::size_t>(area.top) * s->rowBytes +
                         static_cast<std::size_t>(area.left) * static_cast<std::size_t>(format_->BytesPerPixel()),
                     s->rowBytes);
  }
  PutPixels(*s, areas);
}

void X11Presenter::PutPixels(Surface& s, int x, int y, int width, int height) {
  const RECT area{x, y, x + width, y + height};
  PutPixels(s, std::span<const RECT>(&area, 1));
}

void X11Presenter::PutPixels(Surface& s, std::span<const RECT> areas) {
  if (s.pixels.empty() && !s.shm) return;
  std::vector<RECT> clipped;
  for (const RECT& a : areas) {
    // Areas are relative to the frame and may reach outside it: with frameX 10, an exposed span of
    // 0 to 50 arrives as -10 to 40, is cut to 0 to 40 and lands at window x 10.
    const RECT c{std::max<LONG>(0, a.left), std::max<LONG>(0, a.top), std::min<LONG>(a.right, s.frameWidth),
                 std::min<LONG>(a.bottom, s.frameHeight)};
    if (c.right > c.left && c.bottom > c.top) clipped.push_back(c);
  }
  if (clipped.empty()) return;
  if (s.shm) {
    for (std::size_t i = 0; i < clipped.size(); ++i) {
      const RECT& c = clipped[i];
      // The last argument is true while more areas follow: three areas pass true, true, false.
      s.shm->Put(s.window, gc_, c.left, c.top, c.left + s.frameX, c.top + s.frameY, c.right - c.left, c.bottom - c.top,
                 i + 1 < clipped.size());
    }
    XFlush(display_);
    ExitIfFirstFrameShown(s);
    return;
  }
  XImage* image =
      XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                   reinterpret_cast<char*>(s.pixels.data()), static_cast<unsigned>(s.frameWidth),
                   static_cast<unsigned>(s.frameHeight), format_->Format().scanlinePad, static_cast<int>(s.rowBytes));
  if (!image) return;
  for (const RECT& c : clipped) {
    XPutImage(display_, s.window, gc_, image, c.left, c.top, c.left + s.frameX, c.top + s.frameY,
              static_cast<unsigned>(c.right - c.left), static_cast<unsigned>(c.bottom - c.top));
  }
  // XDestroyImage would free the data too, but the vector owns it.
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display_);
  ExitIfFirstFrameShown(s);
}

// Waits for a mapped surface, since a put before that shows nothing; OnMapNotify puts the frame
// again.
void X11Presenter::ExitIfFirstFrameShown(Surface& s) {
  if (!exitAfterFirstFrame_ || !s.mapped) return;
  XSync(display_, False);
  // Ends the message loop rather than the process, so that the program shuts down
  // exactly as when its window is closed.
  exitAfterFirstFrame_ = false;
  PostQuitMessage(0);
}

}  // namespace platform
