// The yardstick of the whole headless run: the program's work done the
// plainest way, with nothing of the emulated PC, the session or the host
// around it. The two 64 KiB blocks, the map built from the program's seed,
// then every frame of the run rendered with the same kernel and its 96 rows
// copied into a 64 KiB video memory as the program presents them; the last
// frame's checksum is the exit code, so that none of it can be left out.
#include <cstdint>
#include <cstring>
#include <memory>

#include "display/present.h"
#include "driver/demo.h"
#include "map/build.h"
#include "render/plane.h"

int main() {
  using namespace cloudplane;
  const auto frame = std::make_unique<Block>();
  const auto map = std::make_unique<Block>();
  static std::uint8_t video[kBlockSize];
  BuildMapFromSeed(*map, kMapSeed);
  for (std::int32_t counter = kFirstFrame; counter <= kLastFrame; ++counter) {
    const EyeValues eye = EyeFor(counter);
    RenderPlane(*map, *frame, eye.x, eye.y, eye.height);
    for (int row = 0; row < kPresentedRows; ++row) {
      std::memcpy(video + kPictureLeft + row * kScreenWidth, frame->data() + row * 256, 256);
    }
  }
  unsigned sum = 0;
  for (const std::uint8_t byte : video) sum += byte;
  return sum == 0 ? 1 : 0;
}
