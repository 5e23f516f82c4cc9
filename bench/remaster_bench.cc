// The remastered view beside the exact one: pictures per second at
// 1920x1080 and 3840x2160, widescreen and filled, on one thread (every kernel
// this processor supports at 1920x1080, the chosen one at 3840x2160) and on
// all the cores the process may use, each beside the memory's write limit at
// its size (write_limit_bench.cc, summed up by remaster_figures.cc); 4:3 at
// 1280x960 on one thread; the exact view's own cost per picture (RenderPlane,
// PresentFrame and the screen through the DAC, before the window scales it),
// building the scene, which a host does once, and a headless screenshot at
// the default size (the picture and its PNG). Every picture iteration draws
// one picture; the frame counter steps through the whole run, so near and
// far eyes are both in it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/figures.h"
#include "display/palette.h"
#include "display/present.h"
#include "driver/demo.h"
#include "host/capture/png_image.h"
#include "host/platform/atomic_file.h"
#include "host/platform/cores.h"
#include "host/process/thread_group.h"
#include "map/build.h"
#include "remaster/kernels.h"
#include "remaster/remaster_scene.h"
#include "remaster/remaster_workers.h"
#include "remaster/render_remaster.h"
#include "render/plane.h"
#include "screen/picture_layout.h"
#include "screen/screen_pixels.h"

namespace cloudplane::bench {
namespace {

// The counter steps through the run in 61 pictures.
constexpr double kCounterStep = (kLastFrame - kFirstFrame) / 60.0;

const Block& Map() {
  static const std::unique_ptr<Block> map = [] {
    auto built = std::make_unique<Block>();
    BuildMapFromSeed(*built, kMapSeed);
    return built;
  }();
  return *map;
}

DacTable ProgramDac() {
  const PaletteTable values = PaletteValues();
  DacTable dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = DacEntry{values[i * 3], values[i * 3 + 1], values[i * 3 + 2]};
  return dac;
}

const RemasterScene& Scene() {
  static const RemasterScene scene = RemasterScene::Build(Map(), ProgramDac());
  return scene;
}

// The view as the hosts lay it out.
RemasterView Fitted(int width, int height, bool widescreen) {
  const PictureRect fit = FitPicture(width, height);
  return RemasterView{width, height, widescreen, {fit.x, fit.y, fit.width, fit.height}};
}

RemasterView Filled(int width, int height) {
  RemasterView view = Fitted(width, height, false);
  view.fill = true;
  return view;
}

double NextCounter(double counter) {
  return counter + kCounterStep > kLastFrame ? kFirstFrame : counter + kCounterStep;
}

void SetRate(benchmark::State& state) {
  state.counters["pictures/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One thread: the calling one.
void BM_Remaster(benchmark::State& state, RemasterView view, const RemasterKernel* kernel) {
  if (!RemasterCpuHas(kernel->need)) {
    state.SkipWithError("not supported by this processor");
    return;
  }
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height);
  double counter = kFirstFrame;
  for ([[maybe_unused]] auto _ : state) {
    RenderRemasterWith(*kernel, Scene(), counter, view, picture.data(), static_cast<std::size_t>(view.width), 0,
                       view.height);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
    counter = NextCounter(counter);
  }
  SetRate(state);
}

void BM_RemasterAllCores(benchmark::State& state, RemasterView view) {
  RemasterWorkers workers;
  std::string threadError;
  if (!workers.Start(UsableCores(), std::make_unique<ThreadGroup>(), threadError)) {
    state.SkipWithError(threadError.c_str());
    return;
  }
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height);
  double counter = kFirstFrame;
  for ([[maybe_unused]] auto _ : state) {
    workers.Render(Scene(), counter, view, picture.data(), static_cast<std::size_t>(view.width));
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
    counter = NextCounter(counter);
  }
  state.counters["threads"] = workers.Threads();
  SetRate(state);
}

// The exact view's picture: the frame rendered and presented into video
// memory, then the screen turned into XRGB through the DAC.
class ExactScreen final : public Services {
 public:
  Block* ObtainBlock() override { return nullptr; }
  void SetVideoMode(std::uint8_t) override {}
  void OutPort(std::uint16_t, std::uint8_t) override {}
  void WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) video[static_cast<std::uint16_t>(offset + i)] = bytes[i];
  }
  bool KeyWaiting() override { return false; }
  void WriteConsole(std::string_view) override {}
  void WriteStandardOutput(std::string_view) override {}

  VideoMemory video{};
};

void BM_ExactPicture(benchmark::State& state) {
  auto frame = std::make_unique<Block>();
  ExactScreen screen;
  const DacTable dac = ProgramDac();
  std::vector<std::uint32_t> picture(kScreenPixels);
  std::int32_t counter = kFirstFrame;
  for ([[maybe_unused]] auto _ : state) {
    const EyeValues eye = EyeFor(counter);
    RenderPlane(Map(), *frame, eye.x, eye.y, eye.height);
    PresentFrame(*frame, kPresentedRows, screen);
    ScreenToXrgb(screen.video, dac, picture.data());
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
    counter = counter == kLastFrame ? kFirstFrame : counter + 1;
  }
  SetRate(state);
}

// A headless remastered screenshot at the default size: the picture on all
// cores, then the RGB PNG written and committed into a scratch directory.
void BM_RemasterScreenshot(benchmark::State& state) {
  const RemasterView view = Fitted(1920, 1440, false);
  RemasterWorkers workers;
  std::string threadError;
  if (!workers.Start(UsableCores(), std::make_unique<ThreadGroup>(), threadError)) {
    state.SkipWithError(threadError.c_str());
    return;
  }
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(view.width) * view.height);
  std::string directory = "/tmp/cloudplane-bench.XXXXXX";
  if (mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const std::string path = directory + "/shot.png";
  double counter = kFirstFrame;
  for ([[maybe_unused]] auto _ : state) {
    workers.Render(Scene(), counter, view, picture.data(), static_cast<std::size_t>(view.width));
    AtomicFile file;
    std::string error;
    if (!file.Open(path, error) ||
        !WriteRgbPng(file, view.width, view.height, picture.data(), static_cast<std::size_t>(view.width), error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    counter = NextCounter(counter);
  }
  std::remove(path.c_str());
  rmdir(directory.c_str());
  state.counters["pictures/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// What a host pays once, when it starts the remastered view.
void BM_SceneBuild(benchmark::State& state) {
  const DacTable dac = ProgramDac();
  for ([[maybe_unused]] auto _ : state) {
    const RemasterScene scene = RemasterScene::Build(Map(), dac);
    benchmark::DoNotOptimize(scene.TableRow(0));
  }
  state.counters["builds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const RemasterKernel* KernelNamed(std::string_view name) {
  for (const RemasterKernel& kernel : RemasterKernels()) {
    if (kernel.name == name) return &kernel;
  }
  return &ChosenRemasterKernel();
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Remaster/exact-320x200", BM_ExactPicture)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Remaster/scene-build", BM_SceneBuild)->Unit(benchmark::kMillisecond);
  for (const bool fill : {false, true}) {
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
      const RemasterView view = fill ? Filled(width, height) : Fitted(width, height, true);
      // Every kernel at 1920x1080, the chosen one at 3840x2160.
      for (const RemasterKernel& kernel : RemasterKernels()) {
        if (width > 1920 && &kernel != &ChosenRemasterKernel()) continue;
        const std::string name = RemasterName(width, height, fill, false, kernel.name);
        benchmark::RegisterBenchmark(name.c_str(), BM_Remaster, view, KernelNamed(kernel.name))
            ->Unit(benchmark::kMillisecond);
      }
      benchmark::RegisterBenchmark(RemasterName(width, height, fill, true).c_str(), BM_RemasterAllCores, view)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::RegisterBenchmark("Remaster/1280x960/1-thread", BM_Remaster, Fitted(1280, 960, false),
                               &ChosenRemasterKernel())
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Remaster/screenshot-1920x1440/all-cores", BM_RemasterScreenshot)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
}  // namespace cloudplane::bench
