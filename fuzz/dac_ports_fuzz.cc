// Fuzz target: the palette DAC of VirtualPc driven through OutPort by any
// sequence of port writes, against a small model of the DAC kept here.
//
// Input: a list of operations, each a kind byte and its operands:
//   kind % 8 == 0      write the next byte to the index port 3C8h
//   kind % 8 in 1-5    write the next byte to the data port 3C9h
//   kind % 8 == 6      write the byte after a 16-bit port number to that port
//   kind % 8 == 7      LoadPalette, whose writes the model sees too; the DAC
//                      must then hold the program's palette
// After each operation the DAC must agree with the model (six-bit values, the
// index advancing after every third data value and wrapping after 255), and
// port writes must not refresh the display or touch the mode or video memory.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/palette.h"
#include "display/services.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "machine/virtual_pc.h"

namespace cloudplane::fuzz {
namespace {

struct DacModel {
  std::array<std::uint8_t, 768> values{};
  std::uint8_t index = 0;
  int component = 0;

  void Out(std::uint16_t port, std::uint8_t value) {
    if (port == 0x3C8) {
      index = value;
      component = 0;
    } else if (port == 0x3C9) {
      values[index * 3u + static_cast<unsigned>(component)] = value & 0x3F;
      if (++component == 3) {
        component = 0;
        ++index;
      }
    }
  }
};

// Passes the program's port writes to both the PC and the model.
class PortTap final : public Services {
 public:
  PortTap(VirtualPc& pc, DacModel& model) : pc_(pc), model_(model) {}
  void OutPort(std::uint16_t port, std::uint8_t value) override {
    pc_.OutPort(port, value);
    model_.Out(port, value);
  }
  Block* ObtainBlock() override { return pc_.ObtainBlock(); }
  void SetVideoMode(std::uint8_t mode) override { pc_.SetVideoMode(mode); }
  void WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) override {
    pc_.WriteVideo(offset, bytes, count);
  }
  bool KeyWaiting() override { return pc_.KeyWaiting(); }
  void WriteConsole(std::string_view text) override { pc_.WriteConsole(text); }
  void WriteStandardOutput(std::string_view text) override { pc_.WriteStandardOutput(text); }

 private:
  VirtualPc& pc_;
  DacModel& model_;
};

void CheckEntry(const VirtualPc& pc, const DacModel& model, unsigned entry, std::size_t operation) {
  const DacEntry& dac = pc.Dac()[entry];
  const std::uint8_t* want = &model.values[entry * 3];
  FUZZ_CHECK(dac.red < 64 && dac.green < 64 && dac.blue < 64, "after operation %zu entry %u is (%u, %u, %u)", operation,
             entry, dac.red, dac.green, dac.blue);
  FUZZ_CHECK(dac.red == want[0] && dac.green == want[1] && dac.blue == want[2],
             "after operation %zu entry %u is (%u, %u, %u), the model has (%u, %u, %u)", operation, entry, dac.red,
             dac.green, dac.blue, want[0], want[1], want[2]);
}

void CheckDac(const VirtualPc& pc, const DacModel& model, std::size_t operation) {
  for (unsigned entry = 0; entry < 256; ++entry) CheckEntry(pc, model, entry, operation);
}

}  // namespace
}  // namespace cloudplane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cloudplane;
  using namespace cloudplane::fuzz;
  VirtualPc pc(VirtualPc::kDefaultFreeMemory, kModeGraphics);
  DacModel model;
  PortTap tap(pc, model);
  const PaletteTable palette = PaletteValues();

  FuzzInput input(data, size);
  for (std::size_t operation = 0; !input.Empty(); ++operation) {
    const unsigned kind = input.TakeByte() % 8;
    if (kind == 7) {
      LoadPalette(tap);
      CheckDac(pc, model, operation);
      FUZZ_CHECK(std::equal(palette.begin(), palette.end(), model.values.begin()),
                 "after operation %zu the palette is not the program's", operation);
      continue;
    }
    std::uint16_t port = kDacDataPort;
    if (kind == 0) port = kDacWriteIndexPort;
    if (kind == 6) port = input.Take16();
    // Only the entry under the index can change; the whole table is
    // compared at the end.
    const std::uint8_t entry = model.index;
    tap.OutPort(port, input.TakeByte());
    CheckEntry(pc, model, entry, operation);
  }
  CheckDac(pc, model, size);
  FUZZ_CHECK(pc.Refreshes() == 0, "port writes refreshed the display %llu times",
             static_cast<unsigned long long>(pc.Refreshes()));
  FUZZ_CHECK(pc.Mode() == kModeGraphics, "port writes changed the mode to %02Xh", pc.Mode());
  FUZZ_CHECK(std::all_of(pc.Video().begin(), pc.Video().end(), [](std::uint8_t b) { return b == 0; }),
             "port writes changed video memory");
  return 0;
}
