// The window as a user watches it: fullscreen on a 1920x1080 Xvfb under a
// window manager (openbox), the CPU a second of the client and the X server
// together, and the pictures presented a second, in both views, beside the
// yardstick, `mpv --vo=x11 --fs` playing the program's own video (its run
// recorded at 1920x1080) on the same screen. Each is measured for
// kMeasured seconds, kSettle seconds after it started; the X server and the
// window manager are started afresh for each.
//
// The program tells its presents in its --stats line ("N pictures presented
// in S s, R a second"); mpv's are not counted. PrintWindowFigures holds each
// view's CPU against mpv's (targets: the exact view at most 0.6x, the
// remastered at most 1.0x) and its presents against the display's rate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "tests/support/child_process.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

namespace cloudplane::bench {
namespace {

constexpr std::chrono::seconds kSettle{3};
constexpr std::chrono::seconds kMeasured{10};
constexpr double kDisplayHz = 60;  // Xvfb's

// User and system time of a process and its threads, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string field;
  for (std::size_t i = close + 2; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += text[i];
    }
  }
  // utime and stime are the 14th and 15th fields; the 3rd is fields[0].
  if (fields.size() < 13) return -1;
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program's video, recorded once a benchmark run.
const std::string& Video() {
  static const std::string path = [] {
    const std::string file = "/tmp/cloudplane-window-bench-" + std::to_string(getpid()) + ".mp4";
    const testing::ProcessResult made =
        testing::RunProcess({CLOUDPLANE_BINARY, "--headless", "--record", file, "--size", "1920x1080"}, std::nullopt,
                            600);
    return made.exitCode == 0 ? file : std::string();
  }();
  return path;
}

struct Watched {
  double clientCores = 0;
  double serverCores = 0;
  std::string err;
};

// `argv` fullscreen on a fresh screen, measured; false when it could not run.
bool Watch(const std::vector<std::string>& argv, Watched& watched, std::string& error) {
  testing::XvfbServer xvfb;
  if (!xvfb.Start(error, 1920, 1080) || !xvfb.StartWindowManager(error)) return false;
  testing::ChildProcess child;
  const std::string home = "/tmp/cloudplane-window-bench-home";
  if (!child.Start(argv, {"DISPLAY=" + xvfb.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "HOME=" + home,
                          "XDG_CONFIG_HOME=" + home})) {
    error = "cannot start " + argv[0];
    return false;
  }
  std::this_thread::sleep_for(kSettle);
  const double client0 = CpuSeconds(child.Pid());
  const double server0 = CpuSeconds(xvfb.Pid());
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kMeasured);
  const double client1 = CpuSeconds(child.Pid());
  const double server1 = CpuSeconds(xvfb.Pid());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  child.Signal(SIGTERM);
  const testing::ProcessResult result = child.Wait();
  if (client0 < 0 || client1 < 0 || server0 < 0 || server1 < 0) {
    error = argv[0] + " ended early: " + result.err;
    return false;
  }
  watched.clientCores = (client1 - client0) / seconds;
  watched.serverCores = (server1 - server0) / seconds;
  watched.err = result.err;
  return true;
}

// R of the "N pictures presented in S s, R a second" line.
double PresentsPerSecond(const std::string& err) {
  const std::size_t at = err.find(" pictures presented in ");
  if (at == std::string::npos) return 0;
  const std::size_t comma = err.find(", ", at);
  return comma == std::string::npos ? 0 : std::atof(err.c_str() + comma + 2);
}

void WatchBench(benchmark::State& state, std::vector<std::string> argv, bool program) {
  if (!program) {
    if (Video().empty()) {
      state.SkipWithError("could not record the program's video");
      return;
    }
    argv.push_back(Video());
  }
  Watched watched;
  for ([[maybe_unused]] auto _ : state) {
    std::string error;
    if (!Watch(argv, watched, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters[kWindowCoresCounter] = watched.clientCores + watched.serverCores;
  state.counters["client_cores"] = watched.clientCores;
  state.counters["x_server_cores"] = watched.serverCores;
  if (program) state.counters[kPresentsCounter] = PresentsPerSecond(watched.err);
}

void WindowExact(benchmark::State& state) {
  WatchBench(state, {CLOUDPLANE_BINARY, "--fullscreen", "--no-settings", "--loop", "--stats"}, true);
}
BENCHMARK(WindowExact)->Name(kWindowExactName)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void WindowRemastered(benchmark::State& state) {
  WatchBench(state, {CLOUDPLANE_BINARY, "--fullscreen", "--no-settings", "--loop", "--stats", "--view", "remaster"},
             true);
}
BENCHMARK(WindowRemastered)->Name(kWindowRemasteredName)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void WindowMpv(benchmark::State& state) {
  WatchBench(state, {"mpv", "--vo=x11", "--fs", "--no-audio", "--really-quiet", "--loop-file=inf"}, false);
}
BENCHMARK(WindowMpv)->Name(kWindowMpvName)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

void PrintWindowFigures() {
  const auto& counters = Counters();
  const auto figure = [&counters](const char* name, const char* counter) {
    const auto run = counters.find(name);
    if (run == counters.end()) return 0.0;
    const auto value = run->second.find(counter);
    return value == run->second.end() ? 0.0 : value->second;
  };
  if (counters.find(kWindowMpvName) == counters.end()) return;
  const double mpv = figure(kWindowMpvName, kWindowCoresCounter);
  std::printf("\nThe window fullscreen at 1920x1080 under openbox (client and X server), against mpv --vo=x11 --fs "
              "playing the run's video: %.3f cores\n",
              mpv);
  struct View {
    const char* name;
    const char* label;
    double target;
  };
  for (const View& view : {View{kWindowExactName, "exact view", 0.6}, View{kWindowRemasteredName, "remastered", 1.0}}) {
    if (counters.find(view.name) == counters.end()) continue;
    const double cores = figure(view.name, kWindowCoresCounter);
    const double presents = figure(view.name, kPresentsCounter);
    const double ratio = mpv > 0 ? cores / mpv : 0;
    // Every refresh: within half a percent of the display's rate.
    const bool everyRefresh = presents >= kDisplayHz * 0.995;
    std::printf("  %-11s %.3f cores, %.2fx mpv's (target at most %.1fx): %s; %.1f presents a second at %.0f Hz: %s\n",
                view.label, cores, ratio, view.target, ratio <= view.target ? "met" : "MISSED", presents, kDisplayHz,
                everyRefresh ? "every refresh" : "MISSED refreshes");
  }
}

}  // namespace cloudplane::bench
