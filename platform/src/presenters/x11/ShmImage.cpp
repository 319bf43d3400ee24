#include "presenters/x11/ShmImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool g_attachFailed = false;

int CatchAttachError(Display*, XErrorEvent*) {
  g_attachFailed = true;
  return 0;
}

bool HostIsLittleEndian() {
  const std::uint32_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

struct CompletionWait {
  ShmSeg segment;
  int type;
};

Bool IsCompletionOf(Display*, XEvent* event, XPointer arg) {
  const auto* wait = reinterpret_cast<const CompletionWait*>(arg);
  return event->type == wait->type && reinterpret_cast<XShmCompletionEvent*>(event)->shmseg == wait->segment ? True
                                                                                                             : False;
}

}  // namespace

int ShmImage::CompletionType(Display* display) {
  return XShmQueryExtension(display) ? XShmGetEventBase(display) + ShmCompletion : 0;
}

std::unique_ptr<ShmImage> ShmImage::Create(Display* display, Visual* visual, int depth, int width, int height,
                                           int bitsPerPixel) {
  if (std::getenv("SX_NO_SHM") || !XShmQueryExtension(display) || width <= 0 || height <= 0) return nullptr;
  const bool serverLsb = ImageByteOrder(display) == LSBFirst;
  if (serverLsb != HostIsLittleEndian()) return nullptr;
  std::unique_ptr<ShmImage> shm(new ShmImage(display));
  // The image keeps a pointer to the segment's description: it must be the member's.
  XShmSegmentInfo& segment = shm->segment_;
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  shm->image_ = image;
  if (image->bits_per_pixel != bitsPerPixel) return nullptr;
  const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) return nullptr;
  void* address = shmat(segment.shmid, nullptr, 0);
  // Marked for removal at once: the segment goes when both sides have let go of it,
  // also if the program is killed.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return nullptr;
  segment.shmaddr = static_cast<char*>(address);
  image->data = segment.shmaddr;
  segment.readOnly = False;

  // The server reports a failed attach (another host, another IPC namespace) as an
  // error, which arrives only after a round trip.  An error of an earlier request
  // caught here too only costs the shared memory.
  g_attachFailed = false;
  auto* previous = XSetErrorHandler(CatchAttachError);
  const Bool attached = XShmAttach(display, &segment);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!attached || g_attachFailed) return nullptr;
  shm->attached_ = true;
  return shm;
}

ShmImage::ShmImage(Display* display) : display_(display) {}

// No waiting: the server handles the detach after every put before it, and keeps the
// segment (already marked for removal) until then.
ShmImage::~ShmImage() {
  if (attached_) XShmDetach(display_, &segment_);
  if (segment_.shmaddr) shmdt(segment_.shmaddr);
  if (image_) {
    image_->data = nullptr;
    XDestroyImage(image_);
  }
}

// Normally the completion came long ago; if not, one round trip makes sure the server
// has read the pixels (it reads them while it handles the request), also when the put
// failed and no completion will ever come.
void ShmImage::WaitIdle() {
  if (!busy_) return;
  CompletionWait wait{segment_.shmseg, CompletionType(display_)};
  XEvent event;
  if (!XCheckIfEvent(display_, &event, IsCompletionOf, reinterpret_cast<XPointer>(&wait))) {
    XSync(display_, False);
    XCheckIfEvent(display_, &event, IsCompletionOf, reinterpret_cast<XPointer>(&wait));
  }
  busy_ = false;
}

std::uint8_t* ShmImage::Data() {
  WaitIdle();
  return reinterpret_cast<std::uint8_t*>(image_->data);
}

// The server handles requests in order: the completion of the last put of a burst tells
// that it has read the pixels of all of them.
void ShmImage::Put(Drawable target, GC gc, int srcX, int srcY, int dstX, int dstY, int width, int height, bool more) {
  WaitIdle();
  XShmPutImage(display_, target, gc, image_, srcX, srcY, dstX, dstY, static_cast<unsigned>(width),
               static_cast<unsigned>(height), more ? False : True);
  busy_ = !more;
}

bool ShmImage::Completed(const XEvent& event) {
  if (reinterpret_cast<const XShmCompletionEvent&>(event).shmseg != segment_.shmseg) return false;
  busy_ = false;
  return true;
}

}  // namespace platform
