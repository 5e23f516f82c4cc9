// LoadPalette: what the DAC holds afterwards, and the port writes that put it
// there.
#include "display/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "machine/virtual_pc.h"

namespace cloudplane {
namespace {

DacTable LoadedDac() {
  VirtualPc pc;
  pc.SetVideoMode(kModeGraphics);
  LoadPalette(pc);
  return pc.Dac();
}

TEST(PaletteTest, Entries0To127AreBlack) {
  const DacTable dac = LoadedDac();
  for (int entry = 0; entry < 128; ++entry) EXPECT_EQ(dac[entry], (DacEntry{0, 0, 0})) << "entry " << entry;
}

// 151 and 198 are the two green values that fall on a half and go to the even
// neighbour (16 and 26); 223 and 224 are where the ramps meet.
TEST(PaletteTest, TellingEntries) {
  const DacTable dac = LoadedDac();
  struct Case {
    int entry;
    DacEntry expected;
  };
  const Case kCases[] = {
      {128, {10, 10, 32}}, {151, {15, 16, 32}}, {198, {26, 26, 32}},
      {223, {32, 32, 32}}, {224, {32, 32, 32}}, {255, {27, 27, 27}},
  };
  for (const Case& c : kCases) EXPECT_EQ(dac[c.entry], c.expected) << "entry " << c.entry;
}

// Each channel of each ramp: its value at the ramp's first entry and the
// entries at which it steps by one (up or down).
struct StepCase {
  const char* name;
  int first, last;
  std::uint8_t DacEntry::*channel;
  int start;
  int direction;
  std::vector<int> steps;
};

TEST(PaletteTest, RampsStepWhereExpected) {
  const StepCase kCases[] = {
      {"red, blue-to-grey", 128, 223, &DacEntry::red, 10, +1, {131, 135, 139, 143, 148, 152, 156, 161, 165, 169, 173,
                                                               178, 182, 186, 190, 195, 199, 203, 208, 212, 216, 220}},
      {"green, blue-to-grey", 128, 223, &DacEntry::green, 10, +1, {130, 134, 139, 143, 147, 151, 156, 160,
                                                                   164, 169, 173, 177, 181, 186, 190, 194,
                                                                   199, 203, 207, 211, 216, 220}},
      {"blue, blue-to-grey", 128, 223, &DacEntry::blue, 32, +1, {}},
      {"red, grey", 224, 255, &DacEntry::red, 32, -1, {228, 234, 240, 246, 252}},
      {"green, grey", 224, 255, &DacEntry::green, 32, -1, {227, 233, 239, 246, 252}},
      {"blue, grey", 224, 255, &DacEntry::blue, 32, -1, {227, 233, 239, 245, 251}},
  };
  const DacTable dac = LoadedDac();
  for (const StepCase& c : kCases) {
    SCOPED_TRACE(c.name);
    int expected = c.start;
    std::size_t next = 0;
    for (int entry = c.first; entry <= c.last; ++entry) {
      if (next < c.steps.size() && c.steps[next] == entry) {
        expected += c.direction;
        ++next;
      }
      EXPECT_EQ(dac[entry].*c.channel, expected) << "entry " << entry;
    }
  }
}

// Records every port write; the other services are never called.
class PortRecorder final : public Services {
 public:
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;

  void OutPort(std::uint16_t port, std::uint8_t value) override { writes.emplace_back(port, value); }
  Block* ObtainBlock() override { return Unexpected<Block*>(nullptr); }
  void SetVideoMode(std::uint8_t) override { Unexpected(0); }
  void WriteVideo(std::uint16_t, const std::uint8_t*, std::size_t) override { Unexpected(0); }
  bool KeyWaiting() override { return Unexpected(false); }
  void WriteConsole(std::string_view) override { Unexpected(0); }
  void WriteStandardOutput(std::string_view) override { Unexpected(0); }

 private:
  template <typename T>
  T Unexpected(T value) {
    ADD_FAILURE() << "LoadPalette called a service other than OutPort";
    return value;
  }
};

TEST(PaletteTest, OneIndexWriteThen768Values) {
  PortRecorder recorder;
  LoadPalette(recorder);
  ASSERT_EQ(recorder.writes.size(), 1u + 768u);
  EXPECT_EQ(recorder.writes[0], (std::pair<std::uint16_t, std::uint8_t>{kDacWriteIndexPort, 0}));
  for (std::size_t i = 1; i < recorder.writes.size(); ++i) {
    const auto [port, value] = recorder.writes[i];
    ASSERT_EQ(port, kDacDataPort) << "write " << i;
    // Every value the palette computes lies in 0-32; the DAC keeps only six
    // bits and would hide a stray high bit, so check the value as written.
    ASSERT_LE(value, 32) << "write " << i;
  }
}

}  // namespace
}  // namespace cloudplane
