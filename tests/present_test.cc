// PresentFrame and the screen over a whole run: frame rows land at columns
// 32-287 of the top rows, and nothing else on the screen is ever written.
#include "display/present.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "driver/demo.h"
#include "machine/virtual_pc.h"
#include "render/plane.h"
#include "screen/frame_tracker.h"
#include "tests/support/built_map.h"
#include "tests/support/reference_plane.h"

namespace cloudplane {
namespace {

// Screen pixel (column, row) lies inside the presented picture of `rows` rows.
bool InPicture(int column, int row, int rows) {
  return row < rows && column >= kPictureLeft && column < kPictureLeft + kFrameWidth;
}

TEST(PresentFrameTest, RowsLandAtColumn32) {
  // Every byte of the frame differs from its neighbours in the row and in the
  // column, and none is 0, so a shifted, skipped or repeated row shows.
  auto frame = std::make_unique<Block>();
  for (std::uint32_t i = 0; i < kBlockSize; ++i)
    frame->bytes[i] = static_cast<std::uint8_t>(1 + (i * 3 + (i >> 8) * 5) % 255);

  for (const int rows : {1, kPresentedRows, kScreenHeight}) {
    SCOPED_TRACE(rows);
    VirtualPc pc;
    pc.SetVideoMode(kModeGraphics);
    PresentFrame(*frame, static_cast<std::uint16_t>(rows), pc);
    for (int r = 0; r < kScreenHeight; ++r) {
      for (int column = 0; column < kScreenWidth; ++column) {
        const std::uint8_t shown = pc.Video()[static_cast<std::size_t>(r * kScreenWidth + column)];
        const std::uint8_t expected =
            InPicture(column, r, rows) ? frame->bytes[static_cast<std::size_t>(r * 256 + column - kPictureLeft)] : 0;
        ASSERT_EQ(shown, expected) << "row " << r << " column " << column;
      }
    }
  }
}

// At every refresh that shows a frame, the picture is that frame's rows 0-95
// and every other pixel of the screen is still 0.
class ScreenChecker final : public PcObserver {
 public:
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten)) return;
    const EyeValues eye = EyeFor(tracker_.FrameCounter());
    testing::ReferenceRenderPlane(testing::BuiltMap(), frame_, eye.x, eye.y, eye.height);
    for (int r = 0; r < kScreenHeight; ++r) {
      for (int column = 0; column < kScreenWidth; ++column) {
        const std::uint8_t shown = pc.Video()[static_cast<std::size_t>(r * kScreenWidth + column)];
        const std::uint8_t expected = InPicture(column, r, kPresentedRows)
                                          ? frame_.bytes[static_cast<std::size_t>(r * 256 + column - kPictureLeft)]
                                          : 0;
        if (shown != expected) {
          ++wrong_;
          if (wrong_ == 1) {
            ADD_FAILURE() << "frame " << tracker_.FrameCounter() << " row " << r << " column " << column << ": "
                          << int{shown} << " instead of " << int{expected};
          }
        }
      }
    }
  }
  int FramesShown() const { return tracker_.FramesShown(); }
  int Wrong() const { return wrong_; }

 private:
  FrameTracker tracker_;
  Block frame_{};
  int wrong_ = 0;
};

TEST(PresentFrameTest, WholeRunKeepsTheRestOfTheScreenBlack) {
  VirtualPc pc;
  ScreenChecker checker;
  pc.AddObserver(&checker);
  EXPECT_EQ(RunDemo(pc), 0);
  EXPECT_EQ(checker.FramesShown(), kFrameCount);
  EXPECT_EQ(checker.Wrong(), 0);
}

}  // namespace
}  // namespace cloudplane
