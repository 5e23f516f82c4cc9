#include "host/wallpaper/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace cloudplane {

ShmBuffer::~ShmBuffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (pixels_ != nullptr) munmap(pixels_, bytes_);
}

void ShmBuffer::Released(void* data, wl_buffer* /*buffer*/) { static_cast<ShmBuffer*>(data)->busy_ = false; }

bool ShmBuffer::Make(wl_shm* shm, int width, int height) {
  static const wl_buffer_listener kListener{Released};
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  const int fd = memfd_create("cloudplane-wallpaper", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory; the pool and the file are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer_, &kListener, this);
  pixels_ = static_cast<std::uint32_t*>(pixels);
  bytes_ = bytes;
  width_ = width;
  height_ = height;
  return true;
}

}  // namespace cloudplane
