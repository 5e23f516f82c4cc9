// The progress line of a long recording: its text, and that a headless
// recording draws it only on a terminal.
#include "host/capture/progress_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/demo.h"
#include "tests/support/capture_support.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::TempDir;

TEST(ProgressTest, Line) {
  struct Case {
    int done;
    double elapsed;
    int columns;
    const char* line;
  };
  const Case kCases[] = {
      {0, 0.0, 80, "[--------------------]     0/3051   0%  0.0 s elapsed, time left unknown"},
      {1017, 0.4, 80, "[######--------------]  1017/3051  33%  0.4 s elapsed, 0.8 s left"},
      {3051, 61.2, 80, "[####################]  3051/3051 100%  1:01 elapsed, 0.0 s left"},
      {100, 30.0, 80, "[--------------------]   100/3051   3%  30.0 s elapsed, 14:45 left"},
      // Narrower: a shorter bar, then fewer words, never the last column.
      {1017, 0.4, 40, "[###-------] 1017/3051  33%  0.8 s left"},
      {0, 0.0, 40, "[-------------]   0%  time left unknown"},
      {1017, 0.4, 30, "[###-------]  33%  0.8 s left"},
      {1017, 0.4, 20, "[####--------]  33%"},
      {1017, 0.4, 12, " 33%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(FormatProgress(c.done, kFrameCount, c.elapsed, c.columns), c.line);
  }
}

// On a terminal, a headless recording of any kind redraws its progress
// line in place, each time within the terminal's width (40 columns here),
// and ends it with the whole run done.
TEST(ProgressTest, DrawnOnATerminalOnlyWithinItsWidth) {
  constexpr int kColumns = 40;
  // The GIF's own recorder, and the one of every recording made of pictures.
  const std::vector<std::vector<std::string>> kRecordings = {{"run.gif"}, {"run.mp4", "--size", "320x240"}};
  for (const std::vector<std::string>& recording : kRecordings) {
    SCOPED_TRACE(recording.front());
    TempDir dir;
    std::vector<std::string> argv = {CloudplaneBinary(), "--headless", "--record", dir / recording.front()};
    argv.insert(argv.end(), recording.begin() + 1, recording.end());
    const testing::TerminalRun run = testing::RunOnTerminal(argv, kColumns, false);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    const std::string& seen = run.seen;
    EXPECT_NE(seen.find("\r[##########] 3051/3051 100%"), std::string::npos) << seen;
    EXPECT_EQ(seen.back(), '\n');
    std::size_t start = 0;
    for (std::size_t end = seen.find_first_of("\r\n"); end != std::string::npos;
         start = end + 1, end = seen.find_first_of("\r\n", start)) {
      EXPECT_LT(end - start, std::size_t{kColumns}) << seen.substr(start, end - start);
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{recording.front()});
  }
}

}  // namespace
}  // namespace cloudplane
