// Every renderer kernel this processor supports against the plain per-pixel
// reference: all frames of the run on the real map, random and edge eye
// values on a map of random bytes (so a neighbouring cell never passes for
// the right one), and the kernel the program picks.
#include "render/kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "render/plane.h"
#include "tests/support/built_map.h"
#include "tests/support/reference_plane.h"

namespace cloudplane {

void PrintTo(const KernelInfo& kernel, std::ostream* out) { *out << kernel.name; }

namespace {

struct Eye {
  Fixed x;
  Fixed y;
  Fixed height;
};

Block RandomMap(std::uint32_t seed) {
  Block map{};
  std::mt19937 random(seed);
  for (auto& byte : map.bytes) byte = static_cast<std::uint8_t>(random());
  return map;
}

// Frames start out filled with a pattern, so rows 97-255 must keep it.
Block PatternFrame() {
  Block frame{};
  for (std::uint32_t i = 0; i < kBlockSize; ++i) frame.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return frame;
}

// Renders `eye` with both and returns the first differing byte, or -1.
int FirstDifference(PlaneKernel kernel, const Block& map, const Eye& eye) {
  static Block expected;
  static Block actual;
  expected = PatternFrame();
  actual = expected;
  testing::ReferenceRenderPlane(map, expected, eye.x, eye.y, eye.height);
  kernel(map, actual, eye.x, eye.y, eye.height);
  for (std::uint32_t i = 0; i < kBlockSize; ++i) {
    if (expected.bytes[i] != actual.bytes[i]) return static_cast<int>(i);
  }
  return -1;
}

std::string Describe(const Eye& eye, int offset) {
  return "eye (" + std::to_string(eye.x) + ", " + std::to_string(eye.y) + ", " + std::to_string(eye.height) +
         "): first difference at row " + std::to_string(offset / 256) + " pixel " + std::to_string(offset % 256);
}

// Eye values that reach the kernels' edges.
std::vector<Eye> EdgeEyes() {
  std::vector<Eye> eyes = {
      {32768, 327680, 0},                       // no step at all
      {0, 0, static_cast<Fixed>(0x80000000u)},  // height read as unsigned
      {0, 0, static_cast<Fixed>(0xFFFFFFFFu)},  // the largest height
      {0, 239 * 65536, 400 * 65536},            // passing offset 65,535
      {-1, -1, 1},                              // every position just below a wrap
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
      {static_cast<Fixed>(0x80000000u), static_cast<Fixed>(0x80000000u), 26214400},
  };
  // Steps around the widest that a 16-byte window holds for groups of 16, 8
  // and 4 pixels, on an even and an odd distance index (on odd ones the last
  // pixel of a group has the half cell, the widest span), with the first
  // group's lowest sample in the last few 65,536ths of its cell, anywhere in
  // the map and at its end.
  std::mt19937 random(7);
  for (const std::uint32_t widest : {63351u, 135753u, 316757u}) {
    for (const std::uint32_t c : {50u, 51u}) {
      for (std::uint32_t step = widest - 6; step <= widest + 6; ++step) {
        const std::uint32_t d = step * 128;
        const auto height = static_cast<Fixed>(c * 64 * step);  // 2 * height / c == d
        for (std::uint32_t below = 0; below < 16; ++below) {
          const auto x = static_cast<Fixed>(d - 2 * step + 65535 - below);
          eyes.push_back({x, static_cast<Fixed>(random()), height});
          eyes.push_back({x, static_cast<Fixed>(0xFF000000u | (random() & 0xFFFFFF)), height});
        }
      }
    }
  }
  return eyes;
}

class KernelTest : public ::testing::TestWithParam<KernelInfo> {
 protected:
  void SetUp() override {
    if (!CpuHas(GetParam().need)) GTEST_SKIP() << GetParam().name << " needs a processor feature this one lacks";
  }
};

TEST_P(KernelTest, MatchesReferenceOnEveryFrameOfTheRun) {
  const Block& map = testing::BuiltMap();
  for (std::int32_t counter = kFirstFrame; counter <= kLastFrame; ++counter) {
    const EyeValues eye = EyeFor(counter);
    const int difference = FirstDifference(GetParam().render, map, {eye.x, eye.y, eye.height});
    ASSERT_EQ(difference, -1) << "FrameCounter " << counter << ", " << Describe({eye.x, eye.y, eye.height}, difference);
  }
}

TEST_P(KernelTest, MatchesReferenceOnRandomAndEdgeEyes) {
  const Block map = RandomMap(11);
  std::vector<Eye> eyes = EdgeEyes();
  std::mt19937 random(5);
  for (int i = 0; i < 3000; ++i) {
    // Half the heights over the whole 32-bit range, half in the run's range
    // where most rows step by less than a cell.
    const std::uint32_t height = i % 2 == 0 ? random() : random() % (800u << 16);
    eyes.push_back({static_cast<Fixed>(random()), static_cast<Fixed>(random()), static_cast<Fixed>(height)});
  }
  for (const Eye& eye : eyes) {
    const int difference = FirstDifference(GetParam().render, map, eye);
    ASSERT_EQ(difference, -1) << Describe(eye, difference);
  }
}

std::string KernelTestName(const ::testing::TestParamInfo<KernelInfo>& param) {
  std::string name(param.param.name);
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelTest, ::testing::ValuesIn(Kernels().begin(), Kernels().end()),
                         KernelTestName);

TEST(ChosenKernelTest, IsTheFirstSupportedKernelAndRenderPlaneUsesIt) {
  const KernelInfo& chosen = ChosenKernel();
  ASSERT_TRUE(CpuHas(chosen.need));
  for (const KernelInfo& kernel : Kernels()) {
    if (CpuHas(kernel.need)) {
      EXPECT_EQ(kernel.name, chosen.name);
      break;
    }
  }
  EXPECT_EQ(Kernels().back().need, CpuNeed::kNone) << "the list must end in a portable kernel";

  const Block map = RandomMap(3);
  for (const Eye& eye : EdgeEyes()) {
    const int difference = FirstDifference(RenderPlane, map, eye);
    ASSERT_EQ(difference, -1) << chosen.name << ", " << Describe(eye, difference);
  }
}

// Known sums of rows 0-96 on the real map pin down the reference itself.
TEST(ChosenKernelTest, FrameSumsOnTheRealMap) {
  struct Case {
    std::int32_t frameCounter;
    std::uint32_t sum;
  };
  const Case kCases[] = {{-1499, 3601495}, {0, 3502616}, {1550, 3572745}, {1551, 3572933}};
  for (const Case& c : kCases) {
    Block frame{};
    const EyeValues eye = EyeFor(c.frameCounter);
    RenderPlane(testing::BuiltMap(), frame, eye.x, eye.y, eye.height);
    std::uint32_t sum = 0;
    for (int i = 0; i < kRenderedRows * kFrameWidth; ++i) sum += frame.bytes[static_cast<std::size_t>(i)];
    EXPECT_EQ(sum, c.sum) << "FrameCounter " << c.frameCounter;
  }
}

}  // namespace
}  // namespace cloudplane
