// The command line: ParseOptions turns argv into Options, or into an exit
// code after it has printed help, the version, or one line naming a bad
// option, value or combination with a hint to --help (exit 2).
// ParseCommandLine does the same without printing: it hands back the result
// and the text for each stream. Both read the command line through the
// hosts' rows they are given (host_row.h; the host table, host/hosts.h,
// passes every host's) and the recording formats' table (formats.h). The
// options every run has are declared in options.cc, in an OptionTable
// (option_table.h), each host's in its own folder; HACKING.md says how to
// add one. The hidden --list-options prints the options as data
// (option_list.h), the hidden --list-formats the formats.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/process/formats.h"
#include "host/process/host_row.h"
#include "host/process/view_options.h"
#include "screen/remaster_view.h"
#include "screen/picture_layout.h"
#include "map/build.h"

namespace cloudplane {

// A screenshot: after frame N in the exact view; in the remastered view at
// the moment T, written once the run shows frame ceil(T) (frameCounter).
struct ScreenshotRequest {
  std::int32_t frameCounter = 0;
  double moment = 0;
  std::string path;
};

// Pictures a second of the remastered view in the terminal, unless
// --output-fps says otherwise.
inline constexpr double kTerminalFps = 60;

// How the terminal host draws: chosen by asking the terminal (auto), or
// the kitty graphics protocol, sixel, or coloured half-block cells.
enum class TerminalGraphics : std::uint8_t { kAuto, kKitty, kSixel, kCells };

// Where a headless run's keys come from: a byte waiting on standard input,
// or nowhere (the whole flight runs, whatever standard input holds).
enum class KeyboardSource : std::uint8_t { kStdin, kNone };

// The largest map seed --seed takes (2^31 - 2); the program's own is 2.
inline constexpr std::uint32_t kMaxSeed = 2147483646;

struct Options {
  // The host the command line chose: the row of the host table to run.
  const HostRow* host = nullptr;

  // Every run's.
  // Emulated refresh rate in Hz; nullopt runs unpaced. A paced host (the
  // window) defaults to the VGA's mode 13h rate, the headless host to
  // unpaced.
  std::optional<double> fps;
  bool fpsGiven = false;
  std::uint32_t freeMemory = 0;
  bool stats = false;
  std::uint32_t seed = kMapSeed;
  // After the last frame, fly again from the first, until a key.
  bool loop = false;

  // --view: the picture the window shows first and the screenshots and
  // recordings are of; the remastered view's band may span the whole width
  // (--widescreen), and its screenshots are pictureWidth x pictureHeight
  // (--size, else 1920x1440).
  ViewKind view = ViewKind::kClassic;
  bool viewGiven = false;  // on the command line, which wins over the window's settings
  bool widescreen = false;
  // --fill: the plane fills the whole picture, down to the horizon; --endless:
  // the remastered view's clock never restarts (the program loops under it,
  // the eye flies on and swings between the flight's heights). A screensaver
  // run takes both, in the remastered view, unless --view or a framing is
  // given.
  bool fill = false;
  bool endless = false;
  RemasterStyle Style() const { return {widescreen, fill, endless}; }
  // --scaling: the exact screen scaled to its 4:3 picture smoothly or by
  // whole numbers only, in the window and in recordings at --size.
  Scaling scaling = Scaling::kSmooth;
  bool scalingGiven = false;
  int pictureWidth = kDefaultShotWidth;
  int pictureHeight = kDefaultShotHeight;

  // The files the run writes.
  std::vector<ScreenshotRequest> screenshots;
  std::string record;  // the --record path: a file of one of the formats' endings, or "-" (standard output)
  RecordFormat recordFormat = RecordFormat::kNone;
  // The recorded picture's size (--size WxH); 320x200 is the bare screen.
  // Set from the format's default when not given.
  int recordWidth = 0;
  int recordHeight = 0;
  // Pictures a second of a constant-rate recording (--output-fps), and
  // without one the most a second of the remastered view a host draws at its
  // own rate (LiveFps: the window, a screensaver, the wallpaper, the
  // terminal); nullopt keeps one picture per emulated refresh (in the
  // terminal, kTerminalFps).
  std::optional<double> outputFps;
  int quality = -1;           // --quality: the encoder's constant quality (CRF); -1 for its default
  std::string codec;          // --codec: one of the format's codecs (formats.h); empty for its default
  bool gifAllFrames = false;  // --gif-frames all: every frame at 2 cs instead of real time
  std::string exportMap;      // .png
  // The recording goes to standard output.
  bool RecordsToStandardOutput() const { return recordFormat != RecordFormat::kNone && record == "-"; }

  // The hosts' own, each declared in its folder (HostRow::declare).
  // The window (host/window/window_options.cc).
  int scale = 3;
  bool scaleGiven = false;  // --scale asked for it: say so when it must shrink to fit
  bool fullscreen = false;
  std::string screenshotDir;  // where F12 writes; empty: the pictures folder's cloudplane/
  bool noSettings = false;    // --no-settings: the window's remembered settings neither read nor written
  // Started as cloudplane.scr /s (host/scr/): the window ends at the first
  // key, click or movement of the mouse. No option sets it.
  bool endOnInput = false;
  // The same: the window covers every monitor, a picture on each. No option
  // sets it either.
  bool everyMonitor = false;
  // A screensaver run (the same file): draw into a window another client
  // owns, its id given by --window-id, or by --root (XSCREENSAVER_WINDOW,
  // else the root window; the window host resolves it). Looping forever;
  // SIGTERM ends it with 0.
  std::optional<std::uint64_t> windowId;
  bool root = false;
  // The wallpaper (host/wallpaper/wallpaper_options.cc): the desktop's
  // background, which is a screensaver's window in all but its name: drawn
  // for nobody's keys, looping, ended by a signal with 0.
  bool wallpaper = false;
  bool Screensaver() const { return windowId.has_value() || root || wallpaper; }
  // The pictures a second a live view draws at most (--output-fps without
  // --record); nullopt: one a display refresh.
  std::optional<double> LiveFps() const { return record.empty() ? outputFps : std::nullopt; }
  // Draw in the terminal (host/terminal/terminal_options.cc), in pixels or
  // cells as asked.
  bool terminal = false;
  TerminalGraphics terminalGraphics = TerminalGraphics::kAuto;
  // Run without a window, unpaced (host/headless/headless_options.cc).
  bool headless = false;
  KeyboardSource keyboard = KeyboardSource::kStdin;
};

struct CommandLine {
  // Either the options to run with, or the exit code to end with now.
  std::variant<Options, int> result;
  std::string out;  // for standard output: the help or the version
  std::string err;  // for standard error: the line naming a bad option
};

using HostRows = std::span<const HostRow* const>;

CommandLine ParseCommandLine(int argc, const char* const* argv, HostRows hosts);

// ParseCommandLine, then its texts written to stdout and stderr; raw video
// asked for on a standard output that is a terminal is refused here too
// (exit 2), before anything runs.
std::variant<Options, int> ParseOptions(int argc, char** argv, HostRows hosts);

}  // namespace cloudplane
