#pragma once
// A frame's pixels in memory shared with the X server (the MIT-SHM extension): putting
// them sends a request, not the pixels, through the socket.  Create answers null where
// the server lacks the extension or cannot attach the segment (a remote display, a
// server in another container, another byte order); the presenter then keeps its
// pixels in ordinary memory and puts them with XPutImage.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>

namespace platform {

class ShmImage {
 public:
  // An image of width x height pixels of `bitsPerPixel` in `visual`, or null.
  static std::unique_ptr<ShmImage> Create(Display* display, Visual* visual, int depth, int width, int height,
                                          int bitsPerPixel);
  // The event type of the server's notice that it has read a put image; 0 without MIT-SHM.
  static int CompletionType(Display* display);
  ~ShmImage();
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  // Waits for the server to have read the last put before giving the pixels out.
  std::uint8_t* Data();
  std::size_t RowBytes() const { return static_cast<std::size_t>(image_->bytes_per_line); }

  // The area at (srcX, srcY) of the image to (dstX, dstY) of `target`.  `more`: another
  // put of the same pixels follows at once, and only that one's completion is awaited.
  void Put(Drawable target, GC gc, int srcX, int srcY, int dstX, int dstY, int width, int height, bool more = false);
  // A completion event: true when it was this image's.
  bool Completed(const XEvent& event);

 private:
  explicit ShmImage(Display* display);
  void WaitIdle();

  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  bool busy_ = false;  // a put the server may not have read yet
};

}  // namespace platform
