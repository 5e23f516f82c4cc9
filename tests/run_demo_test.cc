#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "display/present.h"
#include "driver/demo.h"
#include "machine/virtual_pc.h"
#include "map/build.h"
#include "render/plane.h"
#include "tests/support/built_map.h"
#include "tests/support/error_report.h"

namespace cloudplane {
namespace {

// Counts the frames shown (refreshes in mode 13h after video memory was
// written), keeps the first and the last, and can queue a key at the
// refresh that shows a given frame, as a host would.
class FrameWatcher final : public PcObserver {
 public:
  explicit FrameWatcher(VirtualPc& pc, int keyAtFrame = 0) : pc_(pc), keyAtFrame_(keyAtFrame) {}

  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!videoWritten || pc.Mode() != kModeGraphics) return;
    if (++frames == 1) first = pc.Video();
    last = pc.Video();
    if (frames == keyAtFrame_) pc_.QueueKey(0x1C0D);
  }
  void OnConsole(std::string_view text) override { console += text; }

  int frames = 0;
  VideoMemory first{};
  VideoMemory last{};
  std::string console;

 private:
  VirtualPc& pc_;
  int keyAtFrame_;
};

// The services with the keyboard polls counted, and the frame shown at the
// latest of them.
class PollCounter final : public Services {
 public:
  PollCounter(VirtualPc& pc, const FrameWatcher& watcher) : pc_(pc), watcher_(watcher) {}
  Block* ObtainBlock() override { return pc_.ObtainBlock(); }
  void SetVideoMode(std::uint8_t mode) override { pc_.SetVideoMode(mode); }
  void OutPort(std::uint16_t port, std::uint8_t value) override { pc_.OutPort(port, value); }
  void WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) override {
    pc_.WriteVideo(offset, bytes, count);
  }
  bool KeyWaiting() override {
    const bool waiting = pc_.KeyWaiting();
    ++polls;
    framesAtLastPoll = watcher_.frames;
    return waiting;
  }
  void WriteConsole(std::string_view text) override { pc_.WriteConsole(text); }
  void WriteStandardOutput(std::string_view text) override { pc_.WriteStandardOutput(text); }

  int polls = 0;
  int framesAtLastPoll = 0;

 private:
  VirtualPc& pc_;
  const FrameWatcher& watcher_;
};

// The screen as it stands after the frame with this FrameCounter is shown,
// over the program's map or another.
VideoMemory ScreenFor(std::int32_t frameCounter, const Block& map = testing::BuiltMap()) {
  VirtualPc pc;
  pc.SetVideoMode(kModeGraphics);
  Block frame{};
  const EyeValues eye = EyeFor(frameCounter);
  RenderPlane(map, frame, eye.x, eye.y, eye.height);
  PresentFrame(frame, kPresentedRows, pc);
  return pc.Video();
}

TEST(EyeForTest, FirstMiddleAndLastFrames) {
  struct Case {
    std::int32_t frameCounter;
    Fixed y, height;
  };
  constexpr Case kCases[] = {{-1499, -24559616, 50774016}, {0, 0, 26214400}, {1551, 25411584, 802816}};
  for (const Case& c : kCases) {
    const EyeValues eye = EyeFor(c.frameCounter);
    EXPECT_EQ(eye.x, 0) << c.frameCounter;
    EXPECT_EQ(eye.y, c.y) << c.frameCounter;
    EXPECT_EQ(eye.height, c.height) << c.frameCounter;
  }
}

TEST(RunDemoTest, WithoutAKeyShowsAllFramesAndEndsInTextMode) {
  for (const std::uint8_t startMode : {kModeText, kModeMono}) {
    SCOPED_TRACE(int{startMode});
    VirtualPc pc(VirtualPc::kDefaultFreeMemory, startMode);
    FrameWatcher watcher(pc);
    pc.AddObserver(&watcher);
    PollCounter services(pc, watcher);

    EXPECT_EQ(RunDemo(services), 0);
    EXPECT_EQ(watcher.frames, 3051);
    EXPECT_EQ(watcher.console, "Generating map...\r\n");
    // One poll after each frame but the last, which the final mode set shows.
    EXPECT_EQ(services.polls, 3050);
    EXPECT_EQ(services.framesAtLastPoll, 3050);
    EXPECT_EQ(pc.Refreshes(), 3052u);
    EXPECT_EQ(pc.Mode(), kModeText);
    EXPECT_EQ(pc.Video(), VideoMemory{});
    EXPECT_EQ(pc.StandardOutput(), "");
    EXPECT_TRUE(watcher.first == ScreenFor(kFirstFrame)) << "first frame is not FrameCounter -1499";
    EXPECT_TRUE(watcher.last == ScreenFor(kLastFrame)) << "last frame is not FrameCounter 1551";
    EXPECT_FALSE(watcher.last == ScreenFor(kLastFrame - 1));
  }
}

// Another noise seed builds another map; the flight over it is the same
// run: every frame, the console line, the end.
TEST(RunDemoTest, AnotherSeedFliesOverAnotherMap) {
  Block map{};
  BuildMapFromSeed(map, 77);
  VirtualPc pc;
  FrameWatcher watcher(pc);
  pc.AddObserver(&watcher);
  EXPECT_EQ(RunDemo(pc, 77), 0);
  EXPECT_EQ(watcher.frames, kFrameCount);
  EXPECT_EQ(watcher.console, "Generating map...\r\n");
  EXPECT_EQ(pc.Mode(), kModeText);
  EXPECT_TRUE(watcher.first == ScreenFor(kFirstFrame, map));
  EXPECT_TRUE(watcher.last == ScreenFor(kLastFrame, map));
  EXPECT_FALSE(watcher.first == ScreenFor(kFirstFrame)) << "the same screen as the program's own map";
}

TEST(RunDemoTest, AWaitingKeyEndsTheRunAfterTheCurrentFrameAndStaysQueued) {
  struct Case {
    int keyAtFrame;  // -1: queued before the program starts
    int frames;
  };
  constexpr Case kCases[] = {{-1, 1}, {1, 1}, {100, 100}, {3050, 3050}, {3051, 3051}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keyAtFrame);
    VirtualPc pc;
    FrameWatcher watcher(pc, c.keyAtFrame);
    pc.AddObserver(&watcher);
    if (c.keyAtFrame < 0) pc.QueueKey(0x1E61);
    PollCounter services(pc, watcher);

    EXPECT_EQ(RunDemo(services), 0);
    EXPECT_EQ(watcher.frames, c.frames);
    EXPECT_EQ(services.polls, std::min(c.frames, 3050));
    EXPECT_EQ(pc.KeysQueued(), 1u);
    EXPECT_EQ(pc.Mode(), kModeText);
    if (c.frames == 1) {
      EXPECT_TRUE(watcher.last == ScreenFor(kFirstFrame));
    }
  }
}

TEST(RunDemoTest, NoRoomForABlockGivesTheRuntimeErrorAndChangesNothing) {
  struct Case {
    std::uint32_t freeMemory;
    int exitCode;
  };
  constexpr Case kCases[] = {{0, 203}, {65535, 203}, {65536, 203}, {131071, 203}, {131072, 0}};
  std::optional<std::string> firstSite;
  std::optional<std::string> secondSite;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.freeMemory);
    VirtualPc pc(c.freeMemory, kModeMono);
    FrameWatcher watcher(pc);
    pc.AddObserver(&watcher);
    pc.QueueKey(0x1C0D);  // a successful run stops after one frame

    EXPECT_EQ(RunDemo(pc), c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_EQ(pc.StandardOutput(), "");
      EXPECT_EQ(pc.Mode(), kModeText);
      continue;
    }
    EXPECT_TRUE(testing::IsRuntimeErrorReport(pc.StandardOutput())) << pc.StandardOutput();
    EXPECT_EQ(watcher.console, "");
    EXPECT_EQ(pc.TextRow(0), std::string(kTextColumns, ' '));
    EXPECT_EQ(pc.Mode(), kModeMono);
    EXPECT_EQ(pc.Refreshes(), 0u);
    auto& site = c.freeMemory < 65536 ? firstSite : secondSite;
    if (site) {
      EXPECT_EQ(pc.StandardOutput(), *site);
    }
    site = pc.StandardOutput();
  }
  // Each request reports its own location.
  ASSERT_TRUE(firstSite && secondSite);
  EXPECT_NE(*firstSite, *secondSite);
}

}  // namespace
}  // namespace cloudplane
