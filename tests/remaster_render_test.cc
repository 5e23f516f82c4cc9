// RenderRemaster against the slow supersampled reference, in time, at the
// picture's edges, with every kernel and thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/process/thread_group.h"
#include "remaster/kernels.h"
#include "remaster/plane_geometry.h"
#include "remaster/remaster_scene.h"
#include "remaster/remaster_workers.h"
#include "remaster/render_remaster.h"
#include "screen/dac_colours.h"
#include "tests/support/built_map.h"
#include "tests/support/remaster_reference.h"

namespace cloudplane {
namespace {

using testing::BuiltMap;
using testing::FittedView;
using testing::ProgramDac;
using testing::RenderRemasterPicture;

const RemasterScene& Scene() {
  static const RemasterScene scene = RemasterScene::Build(BuiltMap(), ProgramDac());
  return scene;
}

int Channel(std::uint32_t pixel, int channel) { return static_cast<int>(pixel >> (16 - 8 * channel) & 0xFF); }

struct Difference {
  int largest = 0;    // of any channel of any pixel
  double mean = 0.0;  // over the channels of the pixels either picture draws
};

Difference Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  Difference difference;
  double sum = 0.0;
  int counted = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == 0 && b[i] == 0) continue;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(Channel(a[i], c) - Channel(b[i], c));
      difference.largest = std::max(difference.largest, d);
      sum += d;
      ++counted;
    }
  }
  difference.mean = counted > 0 ? sum / counted : 0.0;
  return difference;
}

std::string Name(const RemasterView& view) {
  return std::to_string(view.width) + "x" + std::to_string(view.height) + (view.widescreen ? " widescreen" : "");
}

// Small pictures, so that footprints are large and every path is taken:
// pixels wider than a cell and narrower, rows cut into many pieces, partly
// covered pixels at the band's edges, letterbox and pillarbox bars, and a
// picture of a few pixels.
struct Size {
  int width;
  int height;
  bool widescreen;
};

constexpr Size kSmallSizes[] = {
    {7, 5, false},     {64, 48, false},  {160, 90, true},   {200, 200, false},
    {300, 150, false}, {300, 150, true}, {400, 300, false},
};
constexpr double kCounters[] = {-1499.0, -700.3, 0.0, 250.25, 1000.5, 1551.0};

// Each pixel is the footprint average of the field, so the renderer and the
// reference may differ by the rounding of the last level only. A view half a
// classic row off, or colours not interpolated between cell centres, differ
// by many levels.
TEST(RemasterRenderTest, MatchesTheSupersampledReference) {
  for (const Size& size : kSmallSizes) {
    const RemasterView view = FittedView(size.width, size.height, size.widescreen);
    for (const double counter : kCounters) {
      const auto reference = testing::ReferenceRemaster(BuiltMap(), ProgramDac(), counter, view);
      for (const RemasterKernel& kernel : RemasterKernels()) {
        if (!RemasterCpuHas(kernel.need)) continue;
        SCOPED_TRACE(Name(view) + " at T = " + std::to_string(counter) + ", kernel " + std::string(kernel.name));
        const Difference difference = Compare(RenderRemasterPicture(kernel, Scene(), counter, view), reference);
        EXPECT_LE(difference.largest, 2);
        EXPECT_LE(difference.mean, 0.1);
      }
    }
  }
}

// The rows of a picture, as a copy with only them drawn.
std::vector<std::uint32_t> OnlyRows(const std::vector<std::uint32_t>& picture, int width, int first, int last) {
  std::vector<std::uint32_t> rows(picture.size(), 0);
  const auto from = static_cast<std::ptrdiff_t>(first) * width;
  const auto to = static_cast<std::ptrdiff_t>(last) * width;
  std::copy(picture.begin() + from, picture.begin() + to, rows.begin() + from);
  return rows;
}

// The first row of a filled picture whose footprint reaches past classic
// row 96 (c = 4.5), the band's last: from there down the rows look farther
// than any row of the band does, and the renderer's pieces drift by more.
int FirstFarRow(const RemasterView& view) { return static_cast<int>((kBandBottom - kFillTopRow) * view.height / 200); }

// The reference integrates a footprint too large for its grid exactly; where
// a fine grid is still affordable (the rows just above the last of a small
// filled picture, hundreds of cells deep) the two agree to well within the
// exact integration's own tolerance, on both sides of the band's middle, at
// three heights of the eye. A wrong weight along the rays, a wrong share
// or a misplaced edge moves these by far more.
TEST(RemasterReferenceTest, ExactFootprintsMatchAFineGrid) {
  const RemasterView view = testing::FilledView(160, 90);
  for (const double counter : {-1499.0, -700.3, 0.0}) {
    for (const int row : {87, 88}) {
      for (const int column : {0, 57, 159}) {
        SCOPED_TRACE("T = " + std::to_string(counter) + ", pixel " + std::to_string(column) + ", " +
                     std::to_string(row));
        const auto exact = testing::ReferencePixelLinear(BuiltMap(), ProgramDac(), counter, view, column, row);
        const auto grid = testing::ReferencePixelLinear(BuiltMap(), ProgramDac(), counter, view, column, row, 16.0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(exact[c], grid[c], 2e-5) << "channel " << c;
      }
    }
  }
}

// The filled picture from every kernel against the reference. A small one
// whole; of a large one (1920x1080) the rows that matter most, in a spread of
// columns: the two either side of the band's last, and the last four, where
// footprints reach ever farther. Rows above `farRow` are held to the band's
// tolerance; the rows from there down to `farBound`.
void ExpectFilledMatches(const RemasterView& view, double counter, int farRow, const Difference& farBound) {
  std::vector<std::uint32_t> reference;
  const bool large = farRow < view.height;
  if (large) {
    // Every 40th column and the last.
    std::vector<int> columns;
    for (int i = 0; i < view.width; i += 40) columns.push_back(i);
    columns.push_back(view.width - 1);
    reference = testing::ReferenceRemaster(BuiltMap(), ProgramDac(), counter, view, farRow - 2, farRow + 2, columns);
    const auto last = testing::ReferenceRemaster(BuiltMap(), ProgramDac(), counter, view, view.height - 4, -1, columns);
    const std::size_t from = static_cast<std::size_t>(view.height - 4) * view.width;
    std::copy(last.begin() + static_cast<std::ptrdiff_t>(from), last.end(),
              reference.begin() + static_cast<std::ptrdiff_t>(from));
  } else {
    reference = testing::ReferenceRemaster(BuiltMap(), ProgramDac(), counter, view);
  }
  for (const RemasterKernel& kernel : RemasterKernels()) {
    if (!RemasterCpuHas(kernel.need)) continue;
    SCOPED_TRACE(Name(view) + " filled at T = " + std::to_string(counter) + (view.endless ? " endless" : "") +
                 ", kernel " + std::string(kernel.name));
    std::vector<std::uint32_t> picture = RenderRemasterPicture(kernel, Scene(), counter, view);
    for (std::size_t i = 0; i < picture.size(); ++i) {
      if (reference[i] == 0) picture[i] = 0;
    }
    const Difference near =
        Compare(OnlyRows(picture, view.width, 0, farRow), OnlyRows(reference, view.width, 0, farRow));
    EXPECT_LE(near.largest, 2);
    EXPECT_LE(near.mean, 0.15);
    if (!large) continue;
    const Difference far = Compare(OnlyRows(picture, view.width, farRow, view.height),
                                   OnlyRows(reference, view.width, farRow, view.height));
    EXPECT_LE(far.largest, farBound.largest);
    EXPECT_LE(far.mean, farBound.mean);
  }
}

// Small filled pictures, on either clock, at several moments, far out on the
// endless one too: every row keeps the band's tolerance, down to the one next
// to the horizon, whose footprint reaches to infinity.
TEST(RemasterRenderTest, FilledPictureMatchesTheReference) {
  struct Case {
    RemasterView view;
    double counter = 0;
  };
  const Case cases[] = {
      {testing::FilledView(160, 90), -1499.0},         {testing::FilledView(160, 90), 1551.0},
      {testing::FilledView(120, 90), 250.25},          {testing::FilledView(90, 160), 0.0},
      {testing::FilledView(160, 90, true), 3000.5},    {testing::FilledView(160, 90, true), 123456.75},
      {testing::FilledView(160, 90, true), 1e9 + 0.5},
  };
  for (const Case& c : cases) ExpectFilledMatches(c.view, c.counter, c.view.height, {});
}

// 1920x1080, early and late in the flight and far out on the endless clock:
// down to the band's last row the band's tolerance; below it, where the
// footprints reach ever farther, the pixels keep to the reference's mean but
// single ones are several levels off (the renderer cuts those rows into at
// most 32 pieces, which drift sideways by many pixels' widths).
TEST(RemasterRenderTest, LargeFilledPictureMatchesTheReference) {
  for (const RemasterView view : {testing::FilledView(1920, 1080), testing::FilledView(1920, 1080, true)}) {
    for (const double counter : view.endless ? std::vector<double>{1e9 + 0.5} : std::vector<double>{-1499.0, 1551.0}) {
      ExpectFilledMatches(view, counter, FirstFarRow(view), Difference{12, 0.8});
    }
  }
}

// At the sizes the hosts use, every kernel draws what the portable one does,
// but for the last level (their fourth roots differ in precision).
TEST(RemasterRenderTest, KernelsAgreeAtFullSize) {
  const RemasterKernel& portable = RemasterKernels().back();
  for (const RemasterView view : {FittedView(1280, 720, true), FittedView(1024, 768, false)}) {
    for (const double counter : {-1499.0, 123.4, 1551.0}) {
      const auto expected = RenderRemasterPicture(portable, Scene(), counter, view);
      for (const RemasterKernel& kernel : RemasterKernels()) {
        if (!RemasterCpuHas(kernel.need)) continue;
        SCOPED_TRACE(Name(view) + " at T = " + std::to_string(counter) + ", kernel " + std::string(kernel.name));
        EXPECT_LE(Compare(RenderRemasterPicture(kernel, Scene(), counter, view), expected).largest, 1);
      }
    }
  }
}

// A hundredth of a frame moves the eye a four-hundredth of a cell: the
// picture barely changes, anywhere. (Eight frames later it has moved on.)
TEST(RemasterRenderTest, IsContinuousInTime) {
  for (const RemasterView view : {FittedView(320, 240, false), FittedView(480, 270, true)}) {
    for (const double counter : {-1499.0, -0.005, 250.25, 1550.99}) {
      SCOPED_TRACE(Name(view) + " at T = " + std::to_string(counter));
      const auto now = RenderRemasterPicture(ChosenRemasterKernel(), Scene(), counter, view);
      EXPECT_LE(Compare(RenderRemasterPicture(ChosenRemasterKernel(), Scene(), counter + 0.01, view), now).largest, 1);
      EXPECT_GE(Compare(RenderRemasterPicture(ChosenRemasterKernel(), Scene(), counter - 8, view), now).largest, 3);
    }
  }
}

// The classic rectangle a picture pixel covers.
struct ClassicBox {
  double left, right, top, bottom;
};

ClassicBox BoxOf(const RemasterRect& rect, int i, int j) {
  const double sx = kClassicWidth / rect.width;
  const double sy = kClassicHeight / rect.height;
  return {(i - rect.x) * sx, (i + 1 - rect.x) * sx, (j - rect.y) * sy, (j + 1 - rect.y) * sy};
}

// Outside the band (the margins, below it, the bars) every pixel is black;
// inside it none is.
TEST(RemasterRenderTest, BlackExactlyOutsideTheBand) {
  const Size sizes[] = {{640, 480, false}, {1000, 500, false}, {500, 1000, false},
                        {1000, 500, true}, {500, 1000, true},  {333, 251, false}};
  for (const Size& size : sizes) {
    const RemasterView view = FittedView(size.width, size.height, size.widescreen);
    SCOPED_TRACE(Name(view));
    const RemasterRect& rect = view.picture;
    const double left = view.widescreen ? -1e9 : kBandLeft;
    const double right = view.widescreen ? 1e9 : kBandRight;
    const auto picture = RenderRemasterPicture(ChosenRemasterKernel(), Scene(), 42.0, view);
    int wrong = 0;
    for (int j = 0; j < view.height; ++j) {
      for (int i = 0; i < view.width; ++i) {
        const ClassicBox box = BoxOf(rect, i, j);
        const std::uint32_t pixel = picture[static_cast<std::size_t>(j) * view.width + i];
        const bool outside = box.bottom <= 0 || box.top >= kBandBottom || box.right <= left || box.left >= right;
        const bool inside = box.top >= 0 && box.bottom <= kBandBottom && box.left >= left && box.right <= right;
        if ((outside && pixel != 0) || (inside && Channel(pixel, 2) < 0x40)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Interpolated in linear light and averaged, the band's colours are far
// more than the palette's 256 (about 45 distinct ones are drawn).
TEST(RemasterRenderTest, ManyColoursInTheBand) {
  const RemasterView view = FittedView(1920, 1440, false);
  const auto picture = RenderRemasterPicture(ChosenRemasterKernel(), Scene(), 250.25, view);
  const std::set<std::uint32_t> colours(picture.begin(), picture.end());
  EXPECT_GT(colours.size(), 512u);
}

// For a canvas the same picture comes as its bytes R, G, B, 255, from every
// kernel, black and band edges included.
TEST(RemasterRenderTest, WritesRgbaAsACanvasTakesIt) {
  for (RemasterView view : {FittedView(333, 251, false), testing::FilledView(480, 270, true)}) {
    for (const RemasterKernel& kernel : RemasterKernels()) {
      if (!RemasterCpuHas(kernel.need)) continue;
      SCOPED_TRACE(Name(view) + ", kernel " + std::string(kernel.name));
      view.rgba = false;
      const auto xrgb = RenderRemasterPicture(kernel, Scene(), 777.5, view);
      view.rgba = true;
      const auto rgba = RenderRemasterPicture(kernel, Scene(), 777.5, view);
      int wrong = 0;
      for (std::size_t i = 0; i < xrgb.size(); ++i) {
        const std::uint32_t v = xrgb[i];
        if (rgba[i] != (0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF))) ++wrong;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// In 10 bits (a 10-bit video's pictures) every kernel writes the same
// levels to within one, each the 8-bit picture's without its dither: a
// 10-bit level scaled to 8 bits is within the dither's step of the 8-bit one.
TEST(RemasterRenderTest, WritesTenBitsWithoutTheDither) {
  for (RemasterView view : {FittedView(333, 251, false), testing::FilledView(480, 270, true)}) {
    std::vector<std::uint32_t> first;
    for (const RemasterKernel& kernel : RemasterKernels()) {
      if (!RemasterCpuHas(kernel.need)) continue;
      SCOPED_TRACE(Name(view) + ", kernel " + std::string(kernel.name));
      view.deep = false;
      const auto xrgb = RenderRemasterPicture(kernel, Scene(), 777.5, view);
      view.deep = true;
      const auto deep = RenderRemasterPicture(kernel, Scene(), 777.5, view);
      if (first.empty()) first = deep;
      int apart = 0;
      int off = 0;
      for (std::size_t i = 0; i < deep.size(); ++i) {
        EXPECT_EQ(deep[i] >> 30, 0u);
        for (int c = 0; c < 3; ++c) {
          const int level = static_cast<int>(deep[i] >> (10 * c) & 0x3FF);
          const int other = static_cast<int>(first[i] >> (10 * c) & 0x3FF);
          const int eight = static_cast<int>(xrgb[i] >> (8 * c) & 0xFF);
          if (std::abs(level - other) > 1) ++apart;
          if (std::abs(level * 255.0 / 1023.0 - eight) > 1.15) ++off;
        }
      }
      EXPECT_EQ(apart, 0);
      EXPECT_EQ(off, 0);
    }
  }
}

// Rows are written whole and alone, so any split of them over threads draws
// the same picture.
TEST(RemasterRenderTest, RowsAndThreadsSplitTheSamePicture) {
  const RemasterView view = FittedView(333, 250, true);
  const auto whole = RenderRemasterPicture(ChosenRemasterKernel(), Scene(), -321.5, view);

  // Rows 100-119 into a picture with a wider stride: nothing else changes.
  constexpr std::size_t kStride = 340;
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  std::vector<std::uint32_t> strip(kStride * view.height, kUntouched);
  RenderRemaster(Scene(), -321.5, view, strip.data(), kStride, 100, 20);
  for (int j = 0; j < view.height; ++j) {
    for (std::size_t i = 0; i < kStride; ++i) {
      const std::uint32_t got = strip[j * kStride + i];
      const bool written = j >= 100 && j < 120 && i < static_cast<std::size_t>(view.width);
      ASSERT_EQ(got, written ? whole[static_cast<std::size_t>(j) * view.width + i] : kUntouched) << j << ", " << i;
    }
  }

  for (const int threads : {1, 3, 8}) {
    RemasterWorkers workers;
    std::string error;
    ASSERT_TRUE(workers.Start(threads, std::make_unique<ThreadGroup>(), error)) << error;
    EXPECT_EQ(workers.Threads(), threads);
    std::vector<std::uint32_t> picture(whole.size(), kUntouched);
    workers.Render(Scene(), -321.5, view, picture.data(), static_cast<std::size_t>(view.width));
    EXPECT_EQ(picture, whole) << threads << " threads";
    // A second picture on the same workers.
    workers.Render(Scene(), 1000.0, view, picture.data(), static_cast<std::size_t>(view.width));
    EXPECT_EQ(picture, RenderRemasterPicture(ChosenRemasterKernel(), Scene(), 1000.0, view)) << threads << " threads";
  }
}

// Gives `room` threads, then refuses; counts the threads still running.
class LimitedStarter final : public ThreadStarter {
 public:
  LimitedStarter(int room, std::atomic<int>& running) : room_(room), running_(running) {}
  bool Start(std::function<void()> body, std::string& error) override {
    if (room_-- <= 0) {
      error = "cannot start threads: no room";
      return false;
    }
    ++running_;
    return threads_.Start(
        [this, body = std::move(body)] {
          body();
          --running_;
        },
        error);
  }
  void JoinAll() override { threads_.JoinAll(); }

 private:
  int room_;
  std::atomic<int>& running_;
  ThreadGroup threads_;
};

// A thread refused part-way: the reason, and the workers that did start
// are ended (not left waiting for a picture); the pictures are then drawn
// on the caller alone.
TEST(RemasterWorkersTest, ThreadRefusedPartWay) {
  const RemasterView view = FittedView(64, 48, false);
  for (const int room : {0, 1, 3}) {
    SCOPED_TRACE(room);
    std::atomic<int> running = 0;
    RemasterWorkers workers;
    std::string error;
    EXPECT_FALSE(workers.Start(5, std::make_unique<LimitedStarter>(room, running), error));
    EXPECT_EQ(error, "cannot start threads: no room");
    EXPECT_EQ(running, 0);
    EXPECT_EQ(workers.Threads(), 1);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height);
    workers.Render(Scene(), 0.0, view, picture.data(), static_cast<std::size_t>(view.width));
    EXPECT_EQ(picture, RenderRemasterPicture(ChosenRemasterKernel(), Scene(), 0.0, view));
  }
}

// The scene widens the DAC's values by the screen's own rule, which its layer
// cannot include.
TEST(RemasterSceneTest, WidensTheDacAsTheScreenDoes) {
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(DacTo8Bits(static_cast<std::uint8_t>(v)), Expand6To8(static_cast<std::uint8_t>(v))) << v;
}

}  // namespace
}  // namespace cloudplane
