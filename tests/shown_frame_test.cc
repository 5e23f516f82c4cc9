// FrameFeed: every observer of a run is told the same frames as one that
// works them out on its own, and gets the one conversion of the screen.
#include "screen/shown_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "screen/screen_pixels.h"
#include "tests/support/capture_support.h"

namespace cloudplane {
namespace {

std::size_t HashOf(const std::uint32_t* pixels) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(pixels), kScreenPixels * sizeof(std::uint32_t)));
}

// What one observer was told at each refresh; the pixels by their hash
// then (the feed converts each refresh's into the same buffer).
struct Told {
  bool isNew;
  int framesShown;
  std::int32_t counter;
  const std::uint32_t* pixels;
  std::size_t hash;
  bool operator==(const Told& other) const {
    return isNew == other.isNew && framesShown == other.framesShown && counter == other.counter && hash == other.hash;
  }
};

class Log final : public FrameObserver {
 public:
  // Asks for the pixels of every new frame (or of none).
  explicit Log(bool pixels) : pixels_(pixels) {}
  void OnFrame(const ShownFrame& frame) override {
    Told now{frame.IsNew(), frame.FramesShown(), frame.FramesShown() > 0 ? frame.FrameCounter() : 0, nullptr, 0};
    if (pixels_ && frame.IsNew()) {
      now.pixels = frame.Xrgb();
      now.hash = HashOf(now.pixels);
    }
    told_.push_back(now);
  }
  const std::vector<Told>& told() const { return told_; }

 private:
  bool pixels_;
  std::vector<Told> told_;
};

TEST(FrameFeedTest, EveryObserverIsToldTheFramesOnceWorkedOut) {
  // Two observers on one feed, and one on its own as the reference.
  Log first(true);
  Log second(true);
  Log blind(false);
  Log alone(true);
  FrameFeed feed;
  feed.Add(&first);
  feed.Add(&blind);
  feed.Add(&second);
  std::vector<std::vector<std::uint32_t>> screens;
  testing::RunInProcess(30,
                        [&](int /*k*/, const VirtualPc& pc) {
                          screens.emplace_back(kScreenPixels);
                          ScreenToXrgb(pc.Video(), pc.Dac(), screens.back().data());
                        },
                        {&feed, &alone});
  ASSERT_EQ(first.told().size(), alone.told().size());
  EXPECT_TRUE(first.told() == alone.told());
  EXPECT_TRUE(second.told() == alone.told());
  std::size_t newFrames = 0;
  for (std::size_t i = 0; i < alone.told().size(); ++i) {
    const Told& told = first.told()[i];
    EXPECT_EQ(blind.told()[i].framesShown, told.framesShown);
    if (!told.isNew) continue;
    // One conversion a refresh, handed to both, of the screen as it is.
    EXPECT_EQ(second.told()[i].pixels, told.pixels);
    ASSERT_LT(newFrames, screens.size());
    EXPECT_EQ(told.hash, HashOf(screens[newFrames].data()));
    EXPECT_EQ(told.counter, -1499 + static_cast<int>(newFrames));
    ++newFrames;
  }
  EXPECT_EQ(newFrames, 30u);
}

}  // namespace
}  // namespace cloudplane
