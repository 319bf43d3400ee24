#pragma once
// One frame's worth of memory shared with the compositor: a memfd mapped here, handed
// over as a wl_shm pool with a single XRGB8888 buffer.  Its bytes are cairo's ARGB32
// (wl_shm's formats are in the machine's byte order, as cairo's are); a window is
// opaque, so the compositor is told to take no alpha from it and blend nothing, as an
// X server of depth 24 takes none.

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class ShmBuffer {
 public:
  // Throws std::runtime_error when the memory cannot be had.
  ShmBuffer(wl_shm* shm, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Buffer() const { return buffer_; }
  std::uint8_t* Data() const { return data_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  // Between the commit that hands it over and the compositor's release, the buffer is
  // the compositor's: nothing may be written into it.
  bool Busy() const { return busy_; }
  void SetBusy() { busy_ = true; }

 private:
  static void OnRelease(void* data, wl_buffer* buffer);

  wl_buffer* buffer_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  bool busy_ = false;
};

}  // namespace platform
