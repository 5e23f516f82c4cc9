// The hand-over between the emulation thread and the window thread, and the
// screen's conversion to window pixels.
#include "host/window/window_mailbox.h"

#include <gtest/gtest.h>

#include <thread>

#include "screen/screen_pixels.h"

namespace cloudplane {
namespace {

TEST(WindowMailboxTest, TheWindowGetsTheNewestScreenOnceAndIsWokenForIt) {
  int wakes = 0;
  WindowMailbox mailbox([&] { ++wakes; });
  WindowMailbox::Picture emulation(4, 1);
  WindowMailbox::Picture window(4, 0);
  EXPECT_FALSE(mailbox.TakePicture(window));

  mailbox.PublishPicture(emulation);
  EXPECT_EQ(emulation.size(), 4u) << "the emulation gets a buffer to draw the next screen in";
  emulation.assign(4, 2);
  mailbox.PublishPicture(emulation);  // replaces the one not taken
  EXPECT_EQ(wakes, 1) << "one wake per screen waiting";
  EXPECT_TRUE(mailbox.PictureWaiting());
  ASSERT_TRUE(mailbox.TakePicture(window));
  EXPECT_EQ(window, WindowMailbox::Picture(4, 2));
  EXPECT_FALSE(mailbox.TakePicture(window)) << "no screen twice";
  EXPECT_EQ(window, WindowMailbox::Picture(4, 2));

  emulation.assign(4, 3);
  mailbox.PublishPicture(emulation);
  EXPECT_EQ(wakes, 2);
  ASSERT_TRUE(mailbox.TakePicture(window));
  EXPECT_EQ(window, WindowMailbox::Picture(4, 3));
}

TEST(WindowMailboxTest, RequestsAndKeysCrossOnceEach) {
  int wakes = 0;
  WindowMailbox mailbox([&] { ++wakes; });
  EXPECT_FALSE(mailbox.TakeShowRequest());
  mailbox.RequestShow();
  EXPECT_TRUE(mailbox.TakeShowRequest());
  EXPECT_FALSE(mailbox.TakeShowRequest());

  mailbox.PostKey(0x1E61);
  mailbox.PostKey(0x011B);
  EXPECT_EQ(mailbox.TakeKeys(), (std::vector<std::uint16_t>{0x1E61, 0x011B}));
  EXPECT_TRUE(mailbox.TakeKeys().empty());

  EXPECT_FALSE(mailbox.Finished());
  mailbox.Finish(203);
  EXPECT_EQ(mailbox.Finished(), 203);
  EXPECT_EQ(wakes, 2);
}

// Two threads at full speed: every screen the window takes is whole (one
// value throughout) and newer than the last.
TEST(WindowMailboxTest, ScreensStayWholeAcrossThreads) {
  WindowMailbox mailbox(nullptr);
  constexpr std::uint32_t kScreens = 20000;
  std::thread emulation([&] {
    WindowMailbox::Picture screen(1000);
    for (std::uint32_t n = 1; n <= kScreens; ++n) {
      screen.assign(1000, n);
      mailbox.PublishPicture(screen);
    }
    mailbox.Finish(0);
  });
  WindowMailbox::Picture window(1000, 0);
  std::uint32_t last = 0;
  bool whole = true;
  bool newer = true;
  while (!mailbox.Finished() || mailbox.PictureWaiting()) {
    if (!mailbox.TakePicture(window)) continue;
    whole = whole && std::all_of(window.begin(), window.end(), [&](std::uint32_t v) { return v == window[0]; });
    newer = newer && window[0] > last;
    last = window[0];
  }
  emulation.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(newer);
  EXPECT_EQ(last, kScreens);
}

TEST(ScreenPixelsTest, VideoMemoryThroughTheDac) {
  VideoMemory video{};
  DacTable dac{};
  dac[1] = {63, 0, 0};
  dac[2] = {0, 32, 63};
  dac[255] = {1, 62, 31};
  video[0] = 1;
  video[319] = 2;
  video[kScreenPixels - 1] = 255;
  video[kScreenPixels] = 1;  // past the screen: not shown
  struct Layout {
    const char* name;
    void (*convert)(const VideoMemory&, const DacTable&, std::uint32_t*);
    std::uint32_t red, black, blue, last;
  };
  const Layout kLayouts[] = {
      {"xrgb", ScreenToXrgb, 0xFF0000u, 0x000000u, 0x0082FFu, 0x04FB7Du},
      {"rgba", ScreenToRgba, 0xFF0000FFu, 0xFF000000u, 0xFFFF8200u, 0xFF7DFB04u},
  };
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    std::vector<std::uint32_t> out(kScreenPixels + 1, 0xDEADBEEF);
    layout.convert(video, dac, out.data());
    EXPECT_EQ(out[0], layout.red);
    EXPECT_EQ(out[1], layout.black);
    EXPECT_EQ(out[319], layout.blue);
    EXPECT_EQ(out[kScreenPixels - 1], layout.last);
    EXPECT_EQ(out[kScreenPixels], 0xDEADBEEFu);
  }
}

}  // namespace
}  // namespace cloudplane
