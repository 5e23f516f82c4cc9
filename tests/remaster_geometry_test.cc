// The remastered view's plane against the exact renderer's samples, and its
// clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "driver/demo.h"
#include "remaster/plane_geometry.h"
#include "remaster/remaster_time.h"
#include "render/plane.h"
#include "render/rows.h"

namespace cloudplane {
namespace {

// How far apart two coordinates are on the 256-cell torus.
double TorusDistance(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 256.0);
  return std::min(d, 256.0 - d);
}

// At an integer counter, the plane point at the centre of exact pixel p of
// row k is that pixel's sample, as the exact renderer's row set-up and pixel
// rule give it (without the alternating half cell): in X its position to
// within the renderer's own fixed-point rounding, in Y the map row it reads
// (the renderer drops the fraction of Y, and its X carries into the row
// only by wrapping, which the torus ignores).
TEST(RemasterGeometryTest, PlanePointsAreTheExactSamples) {
  for (const std::int32_t counter : {-1499, -1, 0, 1, 777, 1551}) {
    SCOPED_TRACE(counter);
    const EyeValues eye = EyeFor(counter);
    const RemasterEye continuous = RemasterEyeAt(counter);
    double worstX = 0.0;
    int outsideRow = 0;
    for (int k = 0; k < static_cast<int>(kBandBottom); ++k) {
      const RowSetup setup = SetUpRow(k, eye.x, eye.y, eye.height);
      for (int p = 0; p < kFrameWidth; ++p) {
        const std::uint32_t position = PixelPosition(setup, p) - HalfFor(setup, p);
        const double sampleX = (position & 0xFFFFFF) / 65536.0;
        const auto sampleRow = static_cast<double>(setup.start >> 24);
        const PlanePoint point = PlanePointAt(continuous, kBandLeft + p + 0.5, k + 0.5);
        worstX = std::max(worstX, TorusDistance(point.x, sampleX));
        // Within the map row, but for the renderer's truncation of 2 D to
        // whole 65,536ths of a cell.
        if (TorusDistance(point.y, sampleRow + 0.5) > 0.5 + 1e-4) ++outsideRow;
      }
    }
    EXPECT_LT(worstX, 1.0 / 64);
    EXPECT_EQ(outsideRow, 0);
  }
}

// The eye sweeps the same path as the program's: a quarter cell along Y and
// a quarter cell closer per frame.
TEST(RemasterGeometryTest, EyeMatchesTheProgramsAtWholeFrames) {
  for (const std::int32_t counter : {-1499, 0, 1551}) {
    const EyeValues eye = EyeFor(counter);
    const RemasterEye continuous = RemasterEyeAt(counter);
    EXPECT_DOUBLE_EQ(continuous.y, eye.y / 65536.0);
    EXPECT_DOUBLE_EQ(continuous.height, eye.height / 65536.0);
  }
}

TEST(RemasterTimeTest, CounterAdvancesAtTheRefreshRate) {
  EXPECT_DOUBLE_EQ(RemasterCounterAt(0.0), -1499.0);
  EXPECT_NEAR(RemasterCounterAt(1.0), -1499.0 + 70.086303, 1e-6);
  EXPECT_DOUBLE_EQ(RemasterCounterAt(2.0, 100.0), -1299.0);
  // The run's 3,050 frame steps take 43.5 s, as the exact run's refreshes do.
  EXPECT_NEAR((kRemasterLastCounter - kRemasterFirstCounter) / kRemasterDefaultFps, 43.518, 1e-3);
}

TEST(RemasterTimeTest, RunEndsOncePastTheLastFrame) {
  EXPECT_FALSE(RemasterRunEnded(-1499.0));
  EXPECT_FALSE(RemasterRunEnded(1551.0));
  EXPECT_TRUE(RemasterRunEnded(1551.001));
  EXPECT_FALSE(RemasterRunEnded(RemasterCounterAt(43.5)));
  EXPECT_TRUE(RemasterRunEnded(RemasterCounterAt(43.52)));
}

}  // namespace
}  // namespace cloudplane
