// cloudplane_screen_crcs: the native reference the browser tests compare with.
//
// Runs the program unpaced on a VirtualPc with no key and prints one JSON
// object: "crcs" maps each FrameCounter to zlib's CRC-32 of the 320x200
// screen after that frame's refresh, "palette" lists the DAC's 256 colours
// widened to 8 bits, and "exitCode" is the program's.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>

#include "driver/demo.h"
#include "screen/dac_colours.h"
#include "screen/frame_tracker.h"
#include "machine/virtual_pc.h"

namespace {

using cloudplane::VirtualPc;

class CrcRecorder final : public cloudplane::PcObserver {
 public:
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten)) return;
    const uLong crc = crc32(0L, pc.Video().data(), cloudplane::kScreenWidth * cloudplane::kScreenHeight);
    crcs[tracker_.FrameCounter()] = static_cast<std::uint32_t>(crc);
  }

  std::map<std::int32_t, std::uint32_t> crcs;

 private:
  cloudplane::FrameTracker tracker_;
};

}  // namespace

int main() {
  VirtualPc pc;
  CrcRecorder recorder;
  pc.AddObserver(&recorder);
  const int exitCode = cloudplane::RunDemo(pc);

  std::printf("{\"exitCode\": %d,\n \"palette\": [", exitCode);
  const cloudplane::Palette8 palette = cloudplane::ExpandDac(pc.Dac());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    std::printf("%s[%d, %d, %d]", i == 0 ? "" : ", ", palette[i].red, palette[i].green, palette[i].blue);
  }
  std::printf("],\n \"crcs\": {");
  const char* separator = "";
  for (const auto& [frameCounter, crc] : recorder.crcs) {
    std::printf("%s\"%d\": %u", separator, frameCounter, crc);
    separator = ", ";
  }
  std::printf("}}\n");
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
