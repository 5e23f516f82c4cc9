// Threads and the limits a system puts on them: Thread keeps what a thread
// throws; the program under a process limit, an address-space limit or a
// small stack either runs to its end or says why in one line, exit code 1,
// leaving no file behind, and never hangs or crashes.
#include "host/process/thread.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/limits.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::Eventually;
using testing::TempDir;

TEST(ThreadTest, RunsTheBodyAndKeepsWhatItThrows) {
  struct Case {
    const char* name;
    void (*body)();
    const char* failure;
  };
  const Case kCases[] = {
      {"returns", [] {}, ""},
      {"out of memory", [] { throw std::bad_alloc(); }, "out of memory"},
      {"an exception", [] { throw std::runtime_error("coding failed"); }, "coding failed"},
      {"anything else", [] { throw 42; }, "a thread failed"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> ran = false;
    Thread thread;
    std::string error;
    ASSERT_TRUE(thread.Start(
        [&] {
          ran = true;
          c.body();
        },
        kThreadStackBytes, error))
        << error;
    EXPECT_EQ(thread.Join(), c.failure);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(thread.Started());
  }
}

// A detached thread runs on by itself: letting go of it waits for nothing,
// whether it is still at work (it is, after the block, until the test lets
// it end) or has ended already.
TEST(ThreadTest, DetachedRunsOnWithoutAWait) {
  for (const bool endedFirst : {false, true}) {
    SCOPED_TRACE(endedFirst ? "ended first" : "still at work");
    auto go = std::make_shared<std::atomic<bool>>(endedFirst);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
      Thread thread;
      std::string error;
      // A thread not let go of would hold the block's end until its own
      // deadline, and be found ended.
      ASSERT_TRUE(thread.Start(
          [go, ended] {
            Eventually([&go] { return go->load(); });
            *ended = true;
          },
          kThreadStackBytes, error))
          << error;
      if (endedFirst) {
        ASSERT_TRUE(Eventually([&ended] { return ended->load(); }));
      }
      thread.Detach();
      EXPECT_FALSE(thread.Started());
    }
    EXPECT_EQ(*ended, endedFirst) << "letting go waited for the thread";
    *go = true;
    ASSERT_TRUE(Eventually([&ended] { return ended->load(); }));
  }
}

// The stack a thread gets is the size asked for, not the process's limit:
// a body that needs most of it runs.
TEST(ThreadTest, StackIsTheSizeAskedFor) {
  Thread thread;
  std::string error;
  ASSERT_TRUE(thread.Start(
      [] {
        volatile char deep[384 * 1024];
        deep[0] = 1;
        deep[sizeof deep - 1] = deep[0];
      },
      kThreadStackBytes, error));
  EXPECT_EQ(thread.Join(), "");
}

// The outcome every limit must give: the whole run with every file, or one
// line naming the cause and exit code 1 with no file and no temporary left.
void ExpectWholeRunOrOneLine(const testing::ProcessResult& result, const TempDir& dir,
                             const std::vector<std::string>& files) {
  ASSERT_FALSE(result.timedOut) << "hung";
  ASSERT_FALSE(result.signalled) << "killed by signal " << result.exitCode - 128 << ": " << result.err;
  std::vector<std::string> names = dir.Names();
  if (result.exitCode == 0) {
    EXPECT_EQ(names, files) << result.err;
    return;
  }
  EXPECT_EQ(result.exitCode, 1) << result.err;
  std::string line = result.err;
  if (line.starts_with("Generating map...\n")) line.erase(0, 18);
  EXPECT_TRUE(line.starts_with("cloudplane: ")) << result.err;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << result.err;
  const bool namesCause = line.find("cannot start threads: ") != std::string::npos ||
                          line.find("out of memory") != std::string::npos ||
                          line.find("insufficient memory") != std::string::npos;
  EXPECT_TRUE(namesCause) << result.err;
  // Files committed before memory ran out are whole; none is half written.
  for (const std::string& name : names) EXPECT_FALSE(name.starts_with(".")) << name;
}

// As a user of its own with room for N processes and threads: each
// recording's workers start (the GIF coder's, the WebP coder's, the
// remastered view's), or the run ends before it begins, for every N until
// there is room for them all. Two processors, so two workers of each kind:
// N = 2 lets one of them start and not the other.
TEST(ResourceLimitTest, ThreadsRefusedByAProcessLimit) {
  if (!testing::CanBecomeOtherUsers()) GTEST_SKIP() << "needs root, to run as a user with no other processes";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;
  };
  const Case kCases[] = {
      {"GIF", {"--record", "DIR/run.gif"}, "run.gif"},
      {"WebP", {"--record", "DIR/run.webp"}, "run.webp"},
      {"remastered WebP", {"--view", "remaster", "--size", "320x240", "--record", "DIR/run.webp"}, "run.webp"},
      {"remastered screenshot", {"--view", "remaster", "--screenshot", "-1499:DIR/shot.png"}, "shot.png"},
  };
  // The most any case needs: the program's thread, two of the WebP coder's,
  // one of the remastered view's, and a leak check's at the end.
  constexpr int kRoom = 5;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    bool refused = false;
    for (int limit = 1; limit <= kRoom; ++limit) {
      SCOPED_TRACE("--nproc=" + std::to_string(limit));
      TempDir dir;
      const uid_t user = testing::FreshUserId(limit);
      ASSERT_EQ(chown(dir.path().c_str(), user, user), 0);
      std::vector<std::string> argv{"/usr/bin/taskset", "-c", testing::TwoProcessors(), CloudplaneBinary(),
                                    "--headless"};
      for (const std::string& arg : c.args) argv.push_back(dir.Expand(arg));
      testing::ChildProcess child;
      ASSERT_TRUE(child.SetInput("x"));
      ASSERT_TRUE(child.Start(testing::Limited({"--nproc=" + std::to_string(limit)}, testing::AsFreshUser(user, argv)),
                              {"ASAN_OPTIONS=detect_leaks=0"}));
      const auto result = child.Wait();
      ExpectWholeRunOrOneLine(result, dir, {c.file});
      refused = refused || result.exitCode != 0;
      if (limit == kRoom) {
        EXPECT_EQ(result.exitCode, 0) << "room for every thread: " << result.err;
      }
    }
    EXPECT_TRUE(refused);
  }
}

// Under an address-space limit memory or threads run out somewhere along the
// run, at each limit somewhere else. The limits start where the program can
// start at all (a sanitizer build, which reserves terabytes, can't).
TEST(ResourceLimitTest, MemoryRunsOutUnderAnAddressSpaceLimit) {
  constexpr long kStep = 192 * 1024;
  const std::string binary = CloudplaneBinary();
  constexpr long kHighest = 64 << 20;
  const auto starts = [&](long limit) {
    return testing::RunProcess(testing::Limited({"--as=" + std::to_string(limit)}, {binary, "--version"})).exitCode ==
           0;
  };
  if (!starts(kHighest)) GTEST_SKIP() << "the program does not start under an address-space limit of 64 MiB";
  long lowest = kHighest;
  for (long limit = 1 << 20; limit < kHighest; limit += 2 * kStep) {
    if (starts(limit)) {
      lowest = limit;
      break;
    }
  }

  constexpr int kLimits = 32;
  constexpr int kAtOnce = 8;
  int whole = 0;
  int refused = 0;
  for (int first = 0; first < kLimits; first += kAtOnce) {
    struct Run {
      long limit = 0;
      TempDir dir;
      testing::ChildProcess child;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (int i = first; i < first + kAtOnce; ++i) {
      auto run = std::make_unique<Run>();
      run->limit = lowest + i * kStep;
      // A key typed ahead: the map, one frame and its screenshot.
      ASSERT_TRUE(run->child.SetInput("x"));
      ASSERT_TRUE(run->child.Start(testing::Limited(
          {"--as=" + std::to_string(run->limit)},
          {"/usr/bin/taskset", "-c", testing::TwoProcessors(), binary, "--headless", "--record", run->dir / "run.gif",
           "--export-map", run->dir / "map.png", "--screenshot", "-1499:" + (run->dir / "first.png")})));
      runs.push_back(std::move(run));
    }
    for (const auto& run : runs) {
      SCOPED_TRACE("--as=" + std::to_string(run->limit));
      const auto result = run->child.Wait();
      ExpectWholeRunOrOneLine(result, run->dir, {"first.png", "map.png", "run.gif"});
      (result.exitCode == 0 ? whole : refused) += 1;
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(refused, 0);
}

// A stack limit of 128 KiB: no screen or block lives on a stack, and the
// coder's workers have stacks of their own size. The map, a screenshot and
// a good few coded frames, then a stop.
TEST(ResourceLimitTest, SmallStack) {
  TempDir dir;
  testing::ChildProcess child;
  ASSERT_TRUE(child.Start(testing::Limited(
      {"--stack=131072"},
      {"/usr/bin/taskset", "-c", testing::TwoProcessors(), CloudplaneBinary(), "--headless", "--fps", "200", "--record",
       dir / "run.gif", "--export-map", dir / "map.png", "--screenshot", "-1480:" + (dir / "shot.png")})));
  // The screenshot of frame -1480 written, and a good few frames coded:
  // the recording's temporary (the only file still open then) twice the
  // size it has about then.
  constexpr std::int64_t kCodedFramesBytes = 64 * 1024;
  ASSERT_TRUE(child.RunsUntil([&] {
    const std::vector<std::string> names = dir.Names();
    const std::vector<std::int64_t> open = testing::FilesOpenIn(child.Pid(), dir.path());
    return std::find(names.begin(), names.end(), "shot.png") != names.end() && open.size() == 1 &&
           open.front() >= kCodedFramesBytes;
  })) << child.Wait(1).err;
  child.Signal(SIGTERM);
  const auto result = child.Wait();
  EXPECT_FALSE(result.signalled) << "killed by signal " << result.exitCode - 128;
  EXPECT_EQ(result.exitCode, 143) << result.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"map.png", "shot.png"}));
}

}  // namespace
}  // namespace cloudplane
