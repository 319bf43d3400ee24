#include "presenters/wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height) : width_(width), height_(height), stride_(width * 4) {
  size_ = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height);
  const int fd = memfd_create("sx-frame", MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot make memory for a frame: ") + std::strerror(errno));
  if (ftruncate(fd, static_cast<off_t>(size_)) != 0) {
    const int error = errno;
    close(fd);
    throw std::runtime_error("cannot make " + std::to_string(size_ >> 20) +
                             " MiB for a frame: " + std::strerror(error));
  }
  void* map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    const int error = errno;
    close(fd);
    throw std::runtime_error(std::string("cannot map memory for a frame: ") + std::strerror(error));
  }
  data_ = static_cast<std::uint8_t*>(map);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size_));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride_, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory; the pool and our descriptor are not needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener = {&ShmBuffer::OnRelease};
  wl_buffer_add_listener(buffer_, &listener, this);
}

ShmBuffer::~ShmBuffer() {
  // A buffer still held may be destroyed: the compositor keeps the pool's memory mapped
  // until it is done with it.
  if (buffer_) wl_buffer_destroy(buffer_);
  if (data_) munmap(data_, size_);
}

void ShmBuffer::OnRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

}  // namespace platform
