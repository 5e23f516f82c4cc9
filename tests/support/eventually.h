// Eventually: how a test waits for something it can observe (a file, a line,
// a window's size, a pixel, an exit) instead of sleeping for a while and
// then looking.
//
// Eventually(deadline, condition) asks condition() at once, then again after
// pauses that start at a millisecond and double up to 50 ms, until it holds
// (true) or the deadline has passed (false). kDeadline, a minute, is every
// wait's deadline unless a test has a reason for another: generous on a
// loaded or a two-processor machine, and free when things are fast, since the
// wait ends as soon as the condition holds. A condition may keep what it saw
// (a screenshot, a capture) for the assertions that follow, so that a wait
// that gave up still shows why.
//
//   ASSERT_TRUE(Eventually([&] { return dir.Names() == expected; }));
//   ASSERT_TRUE(WaitForFile(dir / "last.png"));
//
// A negative check ("no frame drawn", "still running") first waits for a
// positive sign that the program got past the point where it would have
// happened, then looks once.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

namespace cloudplane::testing {

inline constexpr std::chrono::seconds kDeadline{60};
// The same for the helpers that take seconds (RunProcess, ChildProcess::Wait).
inline constexpr double kDeadlineSeconds = static_cast<double>(kDeadline.count());

template <typename Condition>
bool Eventually(std::chrono::steady_clock::duration deadline, Condition&& condition) {
  constexpr std::chrono::steady_clock::duration kLongestPause = std::chrono::milliseconds(50);
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::chrono::steady_clock::duration pause = std::chrono::milliseconds(1);
  while (!condition()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    std::this_thread::sleep_for(std::min(pause, end - now));
    pause = std::min(2 * pause, kLongestPause);
  }
  return true;
}

template <typename Condition>
bool Eventually(Condition&& condition) {
  return Eventually(kDeadline, std::forward<Condition>(condition));
}

// The size of the file at `path`, or -1 while there is none.
inline std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

// Waits until there is a file at `path` (a file the program writes whole,
// through a temporary, is complete once it has its name).
inline bool WaitForFile(const std::string& path, std::chrono::steady_clock::duration deadline = kDeadline) {
  return Eventually(deadline, [&path] { return FileSize(path) >= 0; });
}

// Waits until the file at `path` holds at least `bytes`.
inline bool WaitForFileOfSize(const std::string& path, std::int64_t bytes,
                              std::chrono::steady_clock::duration deadline = kDeadline) {
  return Eventually(deadline, [&path, bytes] { return FileSize(path) >= bytes; });
}

}  // namespace cloudplane::testing
