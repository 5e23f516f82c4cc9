// The terminal host over a slow link: the program run for real on a
// pseudo-terminal of 160x50 cells (1280x800 pixels in its size) whose
// reader takes at most 10 MB/s or 1 MB/s, for three seconds of the flight,
// in cells, sixel and kitty graphics, exact and remastered. frames_per_s is
// what the terminal was shown (the frames drawn over the seconds they took,
// from --stats), dropped_share the part of the pictures it never got;
// bytes_per_frame what each drawn frame cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace cloudplane::bench {
namespace {

constexpr double kFlightSeconds = 3;

struct LinkRun {
  bool ok = false;
  int drawn = 0;
  int dropped = 0;
  double bytes = 0;
  double bytesPerSecond = 0;
};

std::string ReadWhole(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

LinkRun RunOverLink(const std::vector<std::string>& args, double bytesPerSecond) {
  LinkRun run;
  char errPath[] = "/tmp/cloudplane-link-XXXXXX";
  const int errFd = mkstemp(errPath);
  if (errFd < 0) return run;
  winsize size{};
  size.ws_col = 160;
  size.ws_row = 50;
  size.ws_xpixel = 1280;
  size.ws_ypixel = 800;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) {
    close(errFd);
    unlink(errPath);
    return run;
  }
  if (pid == 0) {
    termios modes{};
    tcgetattr(STDOUT_FILENO, &modes);
    modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
    dup2(errFd, STDERR_FILENO);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    unsetenv("TMUX");
    std::vector<char*> argv;
    std::string binary = CLOUDPLANE_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(errFd);
  // The reader: as many bytes as the rate allows so far, no more.
  const auto start = std::chrono::steady_clock::now();
  double taken = 0;
  bool keySent = false;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!keySent && elapsed > kFlightSeconds) {
      const ssize_t written = write(terminal, "x", 1);
      keySent = written == 1;
    }
    // Once the key is sent, what is left is taken at once.
    const double allowed = keySent ? static_cast<double>(buffer.size()) : bytesPerSecond * elapsed - taken;
    if (allowed < 1) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      continue;
    }
    const auto want = static_cast<std::size_t>(std::min(allowed, static_cast<double>(buffer.size())));
    const ssize_t n = read(terminal, buffer.data(), want);
    if (n <= 0) break;  // the program has gone
    taken += static_cast<double>(n);
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string err = ReadWhole(errPath);
  unlink(errPath);
  unsigned long long bytes = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(err.c_str(), "terminal: %d frames drawn, %d dropped, %llu bytes written", &run.drawn, &run.dropped,
                  &bytes) != 3) {
    std::fprintf(stderr, "%s", err.c_str());
    return run;
  }
  const auto rate = err.find(" cells, ");
  if (rate == std::string::npos ||
      std::sscanf(err.c_str() + rate, " cells, %lf bytes a second", &run.bytesPerSecond) != 1) {
    return run;
  }
  run.bytes = static_cast<double>(bytes);
  run.ok = true;
  return run;
}

void TerminalLink(benchmark::State& state, const char* graphics, bool remaster, double bytesPerSecond) {
  std::vector<std::string> args = {"--terminal", "--stats", "--terminal-graphics", graphics};
  if (remaster) args.insert(args.end(), {"--view", "remaster"});
  LinkRun run;
  for ([[maybe_unused]] auto _ : state) run = RunOverLink(args, bytesPerSecond);
  if (!run.ok || run.drawn == 0) {
    state.SkipWithError("the run over the link failed");
    return;
  }
  const double seconds = run.bytes / run.bytesPerSecond;
  state.counters["frames_per_s"] = run.drawn / seconds;
  state.counters["bytes_per_frame"] = run.bytes / run.drawn;
  state.counters["dropped_share"] = static_cast<double>(run.dropped) / (run.drawn + run.dropped);
}

BENCHMARK_CAPTURE(TerminalLink, exact - cells - 10MBps, "cells", false, 10e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, exact - cells - 1MBps, "cells", false, 1e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, exact - sixel - 10MBps, "sixel", false, 10e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, exact - sixel - 1MBps, "sixel", false, 1e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, exact - kitty - 10MBps, "kitty", false, 10e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, exact - kitty - 1MBps, "kitty", false, 1e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, remaster - cells - 10MBps, "cells", true, 10e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, remaster - cells - 1MBps, "cells", true, 1e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, remaster - sixel - 10MBps, "sixel", true, 10e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, remaster - sixel - 1MBps, "sixel", true, 1e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, remaster - kitty - 10MBps, "kitty", true, 10e6)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(TerminalLink, remaster - kitty - 1MBps, "kitty", true, 1e6)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace cloudplane::bench
