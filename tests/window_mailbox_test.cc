// The hand-over between the emulation thread and the window thread.
#include "host/window/window_mailbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "remaster/remaster_scene.h"

namespace cloudplane {
namespace {

// Publish and take run on one thread here, so the wakes can be counted exactly. Each four-pixel
// picture holds a single value, 1, 2 or 3, which tells which screen has arrived.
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
  // A take that finds nothing must leave the caller's picture as it was, so the window still has
  // the 2s to show.
  EXPECT_EQ(window, WindowMailbox::Picture(4, 2));

  emulation.assign(4, 3);
  mailbox.PublishPicture(emulation);
  // Taking the 2s allowed the next wake. Publishing the 3s before that take would have left the
  // count at 1.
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
  // Keys queue up in the order posted instead of replacing each other as screens do, and one take
  // empties the queue.
  EXPECT_EQ(mailbox.TakeKeys(), (std::vector<std::uint16_t>{0x1E61, 0x011B}));
  EXPECT_TRUE(mailbox.TakeKeys().empty());

  EXPECT_FALSE(mailbox.Finished());
  mailbox.Finish(203);
  EXPECT_EQ(mailbox.Finished(), 203);
  EXPECT_EQ(wakes, 2);
}

// The remastered view's hand-over: the newest frame shown, once; the scene
// built once asked for, which wakes the window and ends the request.
TEST(WindowMailboxTest, FramesAndTheSceneForTheRemasteredView) {
  int wakes = 0;
  WindowMailbox mailbox([&] { ++wakes; });
  EXPECT_FALSE(mailbox.TakeFrame());
  mailbox.PublishFrame({-1499, 1.0});
  mailbox.PublishFrame({-1498, 1.5});
  const auto frame = mailbox.TakeFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->counter, -1498);
  EXPECT_EQ(frame->dueSeconds, 1.5);
  EXPECT_FALSE(mailbox.TakeFrame());

  EXPECT_FALSE(mailbox.SceneRequested());
  mailbox.RequestScene();
  EXPECT_TRUE(mailbox.SceneRequested());
  EXPECT_EQ(mailbox.TakeScene(), nullptr);
  const auto scene = std::make_shared<const RemasterScene>();
  mailbox.PublishScene(scene);
  EXPECT_FALSE(mailbox.SceneRequested());
  // The count covers the whole test, so neither the two frames nor RequestScene woke the window.
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(mailbox.TakeScene(), scene);
  EXPECT_EQ(mailbox.TakeScene(), nullptr);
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
    // Finish follows the last publish, so once it is seen, screen 20000 is either waiting or
    // already taken. Exit code 0 must count as finished too, or the loop below would not end.
    mailbox.Finish(0);
  });
  WindowMailbox::Picture window(1000, 0);
  std::uint32_t last = 0;
  bool whole = true;
  bool newer = true;
  // Finished is read first. With the order reversed, a last screen published between the two reads
  // would be missed.
  while (!mailbox.Finished() || mailbox.PictureWaiting()) {
    if (!mailbox.TakePicture(window)) continue;
    whole = whole && std::all_of(window.begin(), window.end(), [&](std::uint32_t v) { return v == window[0]; });
    // Screens may be skipped, but a repeated or older one fails the strict comparison. Numbering
    // starts at 1, so the first screen passes against 0.
    newer = newer && window[0] > last;
    last = window[0];
  }
  emulation.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(newer);
  EXPECT_EQ(last, kScreens);
}

}  // namespace
}  // namespace cloudplane
