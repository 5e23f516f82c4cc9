// ShmBuffer: one picture in memory the compositor shares, as a wl_buffer of
// 0x00RRGGBB words (WL_SHM_FORMAT_XRGB8888, which every compositor takes).
//
// Make() creates an anonymous file of width x height words, maps it and
// hands it to the compositor through `shm`; false when the system refuses
// the memory. The buffer is busy from Attached() until the compositor
// releases it, and must not be written then. Destroying one the compositor
// still shows is allowed: the compositor keeps what it already has.
//
//   ShmBuffer buffer;
//   if (buffer.Make(shm, 1920, 1080)) { write buffer.Pixels(); wl_surface_attach(s, buffer.Get(), 0, 0); ... }
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

namespace cloudplane {

class ShmBuffer {
 public:
  ShmBuffer() = default;
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  bool Make(wl_shm* shm, int width, int height);

  wl_buffer* Get() const { return buffer_; }
  std::uint32_t* Pixels() const { return pixels_; }
  std::size_t StrideWords() const { return static_cast<std::size_t>(width_); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Busy() const { return busy_; }
  void Attached() { busy_ = true; }

 private:
  static void Released(void* data, wl_buffer* buffer);

  wl_buffer* buffer_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool busy_ = false;
};

}  // namespace cloudplane
