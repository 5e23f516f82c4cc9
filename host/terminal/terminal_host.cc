#include "host/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/platform/cores.h"
#include "host/platform/errors.h"
#include "host/platform/signals.h"
#include "host/process/exit_codes.h"
#include "host/process/steady_clock.h"
#include "host/process/thread_group.h"
#include "host/session.h"
#include "host/terminal/frame_painters.h"
#include "host/terminal/graphics_choice.h"
#include "host/terminal/picture_slot.h"
#include "host/terminal/remaster_terminal_view.h"
#include "host/terminal/terminal_keyboard.h"
#include "host/terminal/terminal_output.h"
#include "host/terminal/terminal_restore.h"
#include "host/terminal/terminal_type.h"
#include "host/terminal/terminal_view.h"
#include "host/terminal/terminal_writer.h"
#include "host/terminal/wake_pipe.h"
#include "machine/bios_keys.h"
#include "machine/virtual_pc.h"
#include "screen/remaster_view.h"
#include "screen/screen_pixels.h"
#include "screen/shown_frame.h"

namespace cloudplane {
namespace {

// How long the terminal is given to answer the questions at the start: every
// terminal that answers ends the wait with its device attributes, so only one
// that answers nothing (or tmux without passthrough) waits it out; a slow link
// or a loaded machine gets its answers in.
constexpr auto kAnswerPatience = std::chrono::milliseconds(1000);

// The emulation side: paces the refreshes in mode 13h, hands each newly
// drawn screen and the console text to the writer (and, in the remastered
// view, its scene and each frame's moment), and turns keys read from the
// terminal into a waiting keystroke (Enter: the program only asks whether one
// is waiting).
class TerminalFeed final : public FrameObserver {
 public:
  TerminalFeed(VirtualPc& pc, PictureSlot& slot, TerminalKeyboard& keyboard, const TerminalWriter& writer,
               RemasterTerminalView* remaster, const Options& options)
      : pc_(pc),
        slot_(slot),
        keyboard_(keyboard),
        writer_(writer),
        remaster_(remaster),
        seed_(options.seed),
        screen_(kScreenPixels) {
    if (options.fps) pacer_.emplace(*options.fps, clock_);
  }

  void OnFrame(const ShownFrame& frame) override {
    if (pc_.Mode() == kModeGraphics) {
      if (pacer_) pacer_->Wait();
      // In graphics the program has built its map and loaded the DAC.
      if (remaster_ != nullptr && remaster_->WantsScene()) {
        remaster_->SetScene(std::make_shared<const RemasterScene>(BuildRemasterScene(seed_, pc_.Dac())));
      }
      if (frame.IsNew() && remaster_ != nullptr) {
        const double due =
            pacer_ ? std::chrono::duration<double>(pacer_->LastDue()).count() : RemasterTerminalView::Now();
        remaster_->FrameShown(frame.FrameCounter(), due);
      }
      if (frame.VideoWritten()) {
        std::copy_n(frame.Xrgb(), screen_.size(), screen_.begin());
        slot_.Publish(screen_);
      }
    }
    // A writer that failed ends the run as a key would: nothing is drawn.
    const bool ending = keyboard_.TakeKeys() || writer_.Failed();
    if (ending && pc_.KeysQueued() == 0) pc_.QueueKey(kEnterKeystroke);
  }

  void OnConsole(std::string_view text) override { slot_.PostText(text); }

 private:
  VirtualPc& pc_;
  PictureSlot& slot_;
  TerminalKeyboard& keyboard_;
  const TerminalWriter& writer_;
  RemasterTerminalView* remaster_;
  std::uint32_t seed_;
  PictureSlot::Screen screen_;
  SteadyClock clock_;
  std::optional<Pacer> pacer_;
};

ColourMode ColourModeOfEnvironment() {
  const char* colorterm = std::getenv("COLORTERM");
  const char* term = std::getenv("TERM");
  return ColourModeFor(colorterm != nullptr ? colorterm : "", term != nullptr ? term : "");
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

void PrintStats(const TerminalStats& stats, const FramePainter& painter) {
  const GraphicsProtocol protocol = painter.Protocol();
  const int frames = stats.framesDrawn;
  std::fprintf(
      stderr, "terminal: %d frames drawn, %d dropped, %llu bytes written (%llu a frame)", frames, stats.framesDropped,
      static_cast<unsigned long long>(stats.bytesWritten),
      static_cast<unsigned long long>(frames > 0 ? stats.bytesWritten / static_cast<std::uint64_t>(frames) : 0));
  const double perSecond = stats.secondsShown > 0 ? static_cast<double>(stats.bytesWritten) / stats.secondsShown : 0;
  std::fprintf(stderr, "; %s", GraphicsName(protocol));
  if (protocol != GraphicsProtocol::kCells) {
    std::fprintf(stderr, " at %dx%d pixels", painter.PixelWidth(), painter.PixelHeight());
  }
  std::fprintf(stderr, " in %dx%d cells, %.0f bytes a second\n", stats.geometry.columns, stats.geometry.rows,
               perSecond);
}

// The painter for the protocol chosen.
std::unique_ptr<FramePainter> PainterFor(GraphicsProtocol protocol, bool tmux, const TerminalAnswers& answers) {
  const ColourMode mode = ColourModeOfEnvironment();
  if (protocol == GraphicsProtocol::kCells) return std::make_unique<CellPainter>(mode);
  return std::make_unique<PixelPainter>(protocol, tmux, mode,
                                        SixelLimits{answers.sixelMaxWidth, answers.sixelMaxHeight});
}

// A cell's size in pixels as the terminal told it, 0 where it didn't.
void CellSizeOf(const TerminalAnswers& answers, int output, int& width, int& height) {
  width = answers.cellWidth;
  height = answers.cellHeight;
  if ((width == 0 || height == 0) && answers.pixelWidth > 0 && answers.pixelHeight > 0) {
    int columns = 0;
    int rows = 0;
    int ignoredWidth = 0;
    int ignoredHeight = 0;
    TerminalSize(output, columns, rows, ignoredWidth, ignoredHeight);
    width = answers.pixelWidth / columns;
    height = answers.pixelHeight / rows;
  }
}

}  // namespace

int RunTerminal(const Options& options) {
  InstallStopSignals();
  std::string error;
  const Descriptor output{OpenTerminalOutput(error)};
  if (output.fd < 0) {
    PrintError("--terminal needs a terminal to draw in: " + error);
    return kExitFailure;
  }
  if (const std::string problem = TerminalTypeProblem(std::getenv("TERM")); !problem.empty()) {
    PrintError("--terminal: " + problem);
    return kExitFailure;
  }
  const WakePipe wake;
  if (!wake.Ok()) {
    PrintError("--terminal: cannot make a pipe");
    return kExitFailure;
  }
  const bool remastered = options.view == ViewKind::kRemaster;
  RemasterWorkers workers;
  if (remastered && !workers.Start(UsableCores(), std::make_unique<ThreadGroup>(), error)) {
    PrintError(error);
    return kExitFailure;
  }
  InstallCrashRestore();
  TerminalKeyboard keyboard;
  const char* tmuxSocket = std::getenv("TMUX");
  const bool tmux = tmuxSocket != nullptr && *tmuxSocket != '\0';
  TerminalAnswers answers;
  if (options.terminalGraphics != TerminalGraphics::kCells) {
    answers = keyboard.Ask(output.fd, GraphicsQueries(tmux), kAnswerPatience);
  }
  const GraphicsChoice choice = ChooseGraphics(options.terminalGraphics, answers, tmux);
  const std::unique_ptr<FramePainter> painter = PainterFor(choice.protocol, tmux, answers);
  int cellWidth = 0;
  int cellHeight = 0;
  CellSizeOf(answers, output.fd, cellWidth, cellHeight);

  std::optional<ResizeWatch> resizeWatch(std::in_place, wake);
  PictureSlot slot([&wake] { wake.Notify(); });
  ClassicTerminalView classic(slot);
  std::optional<RemasterTerminalView> remaster;
  if (remastered) remaster.emplace(workers, options.Style(), options.fps, options.outputFps.value_or(kTerminalFps));
  TerminalView* view = &classic;
  if (remaster) view = &*remaster;
  TerminalWriter writer(output.fd, *view, slot, *painter, wake, cellWidth, cellHeight);
  if (!writer.Start(error)) {
    PrintError(error);
    return kExitFailure;
  }

  // On the heap: its video memory is too big for a small stack.
  const auto pc = std::make_unique<VirtualPc>(options.freeMemory);
  TerminalFeed feed(*pc, slot, keyboard, writer, remaster ? &*remaster : nullptr, options);
  bool ended = false;
  std::string writerError;
  SessionHost host;
  host.echoConsole = false;      // the writer shows it on the terminal
  host.progressAfterRun = true;  // a progress line would land on the picture
  host.runEnded = [&] {
    if (ended) return;
    ended = true;
    writerError = writer.Stop();
    resizeWatch.reset();
    keyboard.Restore();
    if (!writerError.empty()) PrintError(writerError);
    if (choice.passthroughHint) PrintError(kPassthroughHint);
    if (options.stats) {
      TerminalStats stats = writer.Stats();
      stats.bytesWritten += keyboard.BytesAsked();
      PrintStats(stats, *painter);
      if (remaster) PrintPictureTimes("shown", remaster->Times());
    }
  };
  int exitCode = RunSession(options, *pc, {&feed}, host);
  host.runEnded();
  if (!writerError.empty() && exitCode == kExitOk) exitCode = kExitFailure;
  return exitCode;
}

}  // namespace cloudplane
