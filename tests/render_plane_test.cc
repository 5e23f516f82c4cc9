// RenderPlane: the row set-up, the cells that chosen pixels read, the frames
// of the built map, and byte-for-byte agreement with the per-pixel reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "driver/demo.h"
#include "render/plane.h"
#include "tests/support/built_map.h"
#include "tests/support/reference_plane.h"

namespace cloudplane {
namespace {

// Renders the plane from chosen eyes and checks which map cells the pixels came from. Maps whose
// bytes spell out their own coordinates turn a frame into a list of the cells read, and a map of
// random bytes serves where two frames are compared whole. A row starts at an offset, y * 256 + x
// above a 16-bit fraction, and advances by a fixed step, so a carry out of x moves on into y. Many
// of the expected values pin that carry and the half cell added to alternate pixels.
constexpr Fixed kCell = kFixedOne;

// The eye of the frame loop's frames -1499, 0 and 1551.
constexpr EyeValues kFirst = EyeFor(-1499);
constexpr EyeValues kMiddle = EyeFor(0);
constexpr EyeValues kLast = EyeFor(1551);

// Two maps that name the cell a read came from: one holds each cell's x, the
// other its y.
std::unique_ptr<Block> CoordinateMap(bool wantY) {
  auto map = std::make_unique<Block>();
  // Cell (8, 17) has offset 17 * 256 + 8 = 4360, so the low byte is x and the high byte y. The
  // counter is 32 bits wide because a 16-bit one would wrap before reaching kBlockSize.
  for (std::uint32_t offset = 0; offset < kBlockSize; ++offset) {
    (*map)[static_cast<std::uint16_t>(offset)] = static_cast<std::uint8_t>(wantY ? offset >> 8 : offset);
  }
  return map;
}

// A map whose neighbouring cells differ, so a read one cell off shows.
std::unique_ptr<Block> NoiseMap() {
  auto map = std::make_unique<Block>();
  // The fixed seed gives the same map on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& byte : map->bytes) byte = static_cast<std::uint8_t>(random());
  return map;
}

std::unique_ptr<Block> Render(const Block& map, Fixed eyeX, Fixed eyeY, Fixed eyeHeight, std::uint8_t fill = 0) {
  auto frame = std::make_unique<Block>();
  // RenderPlane leaves the lower rows alone; filling them first lets callers compare whole blocks.
  frame->bytes.fill(fill);
  RenderPlane(map, *frame, eyeX, eyeY, eyeHeight);
  return frame;
}

// In units of 1/65536 cell: a height of 400 cells is 26,214,400.
struct Eye {
  Fixed x;
  Fixed y;
  Fixed height;
};

struct SetupCase {
  const char* name;
  Eye eye;
  int row;
  int startX, startY;
  // Both in 65536ths of a cell; a step of 4096 moves a sixteenth of a cell per pixel.
  std::uint32_t fraction;
  std::uint32_t step;
  bool evenHalf;
};

TEST(RenderPlaneTest, RowSetUp) {
  const Eye first{kFirst.x, kFirst.y, kFirst.height};
  const Eye middle{kMiddle.x, kMiddle.y, kMiddle.height};
  const Eye last{kLast.x, kLast.y, kLast.height};
  const Eye topBit{0, 0, std::numeric_limits<Fixed>::min()};  // 2,147,483,648 read unsigned
  // In frame 0, row 0, half the row is 128 * 4096 / 65536 = 8 cells, so x starts at 0 - 8, wrapped
  // to 248 without borrowing from y. The start keeps more precision than the step: in frame 1551
  // it lies 16,056 units left of the eye (0xC148 is 65,536 - 16,056), where 128 of the truncated
  // steps of 125 would give 16,000.
  const SetupCase kCases[] = {
      {"frame 0 row 0", middle, 0, 248, 16, 0, 4096, true},
      {"frame 0 row 96", middle, 96, 56, 144, 0, 102400, true},
      {"frame -1499 row 0", first, 0, 240, 168, 0x8148, 7933, true},
      {"frame 1551 row 0", last, 0, 255, 132, 0xC148, 125, true},
      {"frame 0 row 1", middle, 1, 247, 16, 0xEB51, 4137, false},
      {"top bit row 0", topBit, 0, 112, 30, 0xA3D8, 335544, true},
      {"top bit row 96", topBit, 96, 0, 0, 0, 8388608, true},
  };
  for (const SetupCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const RowSetup setup = SetUpRow(c.row, c.eye.x, c.eye.y, c.eye.height);
    // The upper half is compared as one map offset: 16 * 256 + 248 = 4344 for frame 0, row 0.
    EXPECT_EQ(setup.start >> 16, static_cast<std::uint32_t>(c.startY * 256 + c.startX));
    EXPECT_EQ(setup.start & 0xFFFF, c.fraction);
    EXPECT_EQ(setup.step, c.step);
    EXPECT_EQ(setup.evenHalf, c.evenHalf);
  }
}

// Pixels first, first + stride, ... last of a row all read cell (x, y).
struct ReadCase {
  const char* name;
  Eye eye;
  int row;
  int first, last, stride;
  int x, y;
};

// The expected cells fit a sample at start + (p + 2) * step, plus half a cell on the even pixels
// of even rows and the odd pixels of odd ones. In frame 0, row 0, pixel 118 lands on 248 + 120 /
// 16 + 0.5 = 256, which carries to cell (0, 17); pixel 119 gets no half and stays at 255.56, in
// cell (255, 16).
TEST(RenderPlaneTest, PixelsReadTheirCells) {
  const Eye first{kFirst.x, kFirst.y, kFirst.height};
  const Eye middle{kMiddle.x, kMiddle.y, kMiddle.height};
  const Eye last{kLast.x, kLast.y, kLast.height};
  // The row lies 256 steps of 1/16 cell ahead, 16 cells, and 239 + 16 = 255. The carry out of x
  // then leaves the map's last row and must wrap to offset 0.
  const Eye wrap{0, 239 * kCell, 400 * kCell};  // row 0 starts in map row 255
  const ReadCase kCases[] = {
      {"frame 0 row 0 pixel 0", middle, 0, 0, 0, 1, 248, 16},
      {"frame 0 row 0 pixel 118", middle, 0, 118, 118, 1, 0, 17},
      {"frame 0 row 0 pixel 119", middle, 0, 119, 119, 1, 255, 16},
      {"frame 0 row 0 pixel 125", middle, 0, 125, 125, 1, 255, 16},
      {"frame 0 row 0 pixel 126", middle, 0, 126, 126, 1, 0, 17},
      {"frame 0 row 0 pixel 255", middle, 0, 255, 255, 1, 8, 17},
      {"frame 0 row 96 pixel 0", middle, 96, 0, 0, 1, 59, 144},
      {"frame 0 row 96 pixel 125", middle, 96, 125, 125, 1, 254, 144},
      {"frame 0 row 96 pixel 126", middle, 96, 126, 126, 1, 0, 145},
      {"frame 0 row 96 pixel 255", middle, 96, 255, 255, 1, 201, 145},
      {"frame -1499 row 0 pixel 0", first, 0, 0, 0, 1, 241, 168},
      {"frame -1499 row 0 pixel 1", first, 0, 1, 1, 1, 240, 168},
      {"frame -1499 row 0 pixel 125", first, 0, 125, 125, 1, 255, 168},
      {"frame -1499 row 0 pixel 126", first, 0, 126, 126, 1, 0, 169},
      {"frame -1499 row 0 pixel 255", first, 0, 255, 255, 1, 15, 169},
      {"frame -1499 row 95 pixel 0", first, 95, 0, 0, 1, 206, 245},
      {"frame -1499 row 95 pixel 255", first, 95, 255, 255, 1, 56, 248},
      {"frame 1551 row 0 even pixels", last, 0, 0, 254, 2, 0, 133},
      {"frame 1551 row 0 odd pixels 1-125", last, 0, 1, 125, 2, 255, 132},
      {"frame 1551 row 0 odd pixels 127-255", last, 0, 127, 255, 2, 0, 133},
      {"through 65,535: pixel 125", wrap, 0, 125, 125, 1, 255, 255},
      {"through 65,535: pixel 126", wrap, 0, 126, 126, 1, 0, 0},
      {"through 65,535: half cells 118-124", wrap, 0, 118, 124, 2, 0, 0},
  };
  const auto xMap = CoordinateMap(false);
  const auto yMap = CoordinateMap(true);
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A byte has room for one coordinate, so the same eye is rendered over both maps.
    const auto xs = Render(*xMap, c.eye.x, c.eye.y, c.eye.height);
    const auto ys = Render(*yMap, c.eye.x, c.eye.y, c.eye.height);
    for (int p = c.first; p <= c.last; p += c.stride) {
      const auto at = static_cast<std::uint16_t>(c.row * kFrameWidth + p);
      EXPECT_EQ((*xs)[at], c.x) << "pixel " << p;
      EXPECT_EQ((*ys)[at], c.y) << "pixel " << p;
    }
  }
}

// With no height every sample sits under the eye, the half-cell pixels half a
// cell further in x: a checkerboard of cells (1, 5) and (0, 5).
TEST(RenderPlaneTest, ZeroHeightIsACheckerboard) {
  const auto xMap = CoordinateMap(false);
  const auto yMap = CoordinateMap(true);
  // The eye is at x = 0.5, so the added half reaches exactly 1.0 and changes the cell; without it
  // the pixel would read cell 0.
  const auto xs = Render(*xMap, kCell / 2, 5 * kCell, 0);
  const auto ys = Render(*yMap, kCell / 2, 5 * kCell, 0);
  for (int k = 0; k < kRenderedRows; ++k) {
    for (int p = 0; p < kFrameWidth; ++p) {
      const auto at = static_cast<std::uint16_t>(k * kFrameWidth + p);
      // The parity includes the row, since the half cell swaps between even and odd pixels from
      // one row to the next.
      ASSERT_EQ((*xs)[at], (p + k) % 2 == 0 ? 1 : 0) << "row " << k << " pixel " << p;
      ASSERT_EQ((*ys)[at], 5) << "row " << k << " pixel " << p;
    }
  }
}

// Rows 0-96 are rewritten whole (every byte becomes a map value, 129-254, over
// a fill of 0); rows 97-255 keep what they held. The eyes include a height
// with its top bit set, which must be read unsigned and wrap without fault.
TEST(RenderPlaneTest, WritesRows0To96Only) {
  const Eye eyes[] = {{kMiddle.x, kMiddle.y, kMiddle.height},
                      {0, 0, std::numeric_limits<Fixed>::min()},
                      {std::numeric_limits<Fixed>::max(), std::numeric_limits<Fixed>::min(), -1}};
  for (const Eye& eye : eyes) {
    SCOPED_TRACE(eye.height);
    auto frame = std::make_unique<Block>();
    // 24832 is 97 rows of 256 bytes. Below them i * 7 runs through all 256 byte values in each
    // row, so a stray write of a constant would show.
    for (std::uint32_t i = 0; i < kBlockSize; ++i) frame->bytes[i] = static_cast<std::uint8_t>(i < 24832 ? 0 : i * 7);
    RenderPlane(testing::BuiltMap(), *frame, eye.x, eye.y, eye.height);
    for (std::uint32_t i = 0; i < kBlockSize; ++i) {
      if (i < kRenderedRows * kFrameWidth) {
        ASSERT_GE(frame->bytes[i], 129) << "byte " << i;
      } else {
        ASSERT_EQ(frame->bytes[i], static_cast<std::uint8_t>(i * 7)) << "byte " << i;
      }
    }
  }
}

// The map is 256 cells wide and high and repeats both ways, so a whole turn along either axis must
// reach the same cells.
TEST(RenderPlaneTest, ShiftBy256CellsChangesNothing) {
  const auto map = NoiseMap();
  constexpr Fixed kTurn = 256 * kCell;
  const Eye eyes[] = {{kFirst.x, kFirst.y, kFirst.height}, {kLast.x, kLast.y, kLast.height}, {-123457, 98765, 4321}};
  for (const Eye& eye : eyes) {
    SCOPED_TRACE(eye.y);
    const auto base = Render(*map, eye.x, eye.y, eye.height);
    // Added as unsigned, where passing the range of Fixed wraps instead of being undefined.
    const auto shiftedX =
        Render(*map, static_cast<Fixed>(static_cast<std::uint32_t>(eye.x) + kTurn), eye.y, eye.height);
    const auto shiftedY =
        Render(*map, eye.x, static_cast<Fixed>(static_cast<std::uint32_t>(eye.y) - kTurn), eye.height);
    EXPECT_EQ(base->bytes, shiftedX->bytes);
    EXPECT_EQ(base->bytes, shiftedY->bytes);
  }
}

TEST(RenderPlaneTest, FramesOfTheBuiltMap) {
  struct SumCase {
    std::int32_t frameCounter;
    std::uint64_t sum;
  };
  // Sums over the 24,832 rendered bytes. They would not notice pixels that changed places, hence
  // the eight single pixels checked in order further down.
  const SumCase kCases[] = {{-1499, 3601495}, {0, 3502616}, {1550, 3572745}, {1551, 3572933}};
  for (const SumCase& c : kCases) {
    SCOPED_TRACE(c.frameCounter);
    const EyeValues eye = EyeFor(c.frameCounter);
    const auto frame = Render(testing::BuiltMap(), eye.x, eye.y, eye.height);
    std::uint64_t sum = 0;
    for (int i = 0; i < kRenderedRows * kFrameWidth; ++i) sum += frame->bytes[static_cast<std::size_t>(i)];
    EXPECT_EQ(sum, c.sum);
  }

  const auto frame = Render(testing::BuiltMap(), kMiddle.x, kMiddle.y, kMiddle.height);
  const std::vector<int> row96(frame->bytes.begin() + 96 * kFrameWidth, frame->bytes.begin() + 96 * kFrameWidth + 8);
  EXPECT_EQ(row96, (std::vector<int>{153, 157, 163, 165, 166, 163, 157, 153}));
}

// Compares whole blocks, so a write below the rendered rows fails too. A failed ASSERT only
// returns from this function; callers need ASSERT_NO_FATAL_FAILURE to stop at the first bad eye.
void ExpectSameAsReference(const Block& map, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  auto fast = std::make_unique<Block>();
  auto plain = std::make_unique<Block>();
  fast->bytes.fill(0);
  plain->bytes.fill(0);
  RenderPlane(map, *fast, eyeX, eyeY, eyeHeight);
  testing::ReferenceRenderPlane(map, *plain, eyeX, eyeY, eyeHeight);
  ASSERT_EQ(fast->bytes, plain->bytes) << "eye " << eyeX << ", " << eyeY << ", height " << eyeHeight;
}

TEST(RenderPlaneTest, MatchesReferenceForEveryFrameOfTheRun) {
  const auto map = NoiseMap();
  for (std::int32_t frameCounter = kFirstFrame; frameCounter <= kLastFrame; ++frameCounter) {
    const EyeValues eye = EyeFor(frameCounter);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(*map, eye.x, eye.y, eye.height));
  }
}

TEST(RenderPlaneTest, MatchesReferenceForAnyEye) {
  const auto map = NoiseMap();
  constexpr Fixed kMin = std::numeric_limits<Fixed>::min();
  constexpr Fixed kMax = std::numeric_limits<Fixed>::max();
  // All 64 combinations are tried, so the wrapping of x, y and height is also tested together.
  const Fixed extremes[] = {0, kMin, kMax, -1};  // -1 is height 0xFFFFFFFF
  for (const Fixed x : extremes) {
    for (const Fixed y : extremes) {
      for (const Fixed height : extremes) ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(*map, x, y, height));
    }
  }
  std::mt19937 random(20240601);
  // Each value is drawn in its own statement, because the order in which call arguments are
  // evaluated is not fixed.
  for (int i = 0; i < 2000; ++i) {
    const auto x = static_cast<Fixed>(random());
    const auto y = static_cast<Fixed>(random());
    const auto height = static_cast<Fixed>(random());
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(*map, x, y, height));
  }
}

}  // namespace
}  // namespace cloudplane
