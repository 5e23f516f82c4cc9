// The command line: ParseOptions turns argv into Options, or into an exit
// code after it has printed help, the version, or one line naming a bad
// option, value or combination with a hint to --help (exit 2).
// ParseCommandLine does the same without printing: it hands back the result
// and the text for each stream. The options are declared in options.cc, in
// an OptionTable (option_table.h); HACKING.md says how to add one. The
// hidden --list-options prints the options as data (option_list.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/process/view_options.h"
#include "screen/remaster_view.h"
#include "map/build.h"

namespace cloudplane {

// A screenshot: after frame N in the exact view; in the remastered view at
// the moment T, written once the run shows frame ceil(T) (frameCounter).
struct ScreenshotRequest {
  std::int32_t frameCounter = 0;
  double moment = 0;
  std::string path;
};

// What --record writes, told by the file name: FILE.gif, FILE.rgb or "-"
// (raw video on standard output), FILE.webp (animated, lossless), and the
// videos FILE.mp4 (H.264), FILE.webm (AV1) and FILE.mkv (lossless FFV1).
enum class RecordFormat : std::uint8_t { kNone, kGif, kRaw, kWebp, kMp4, kWebm, kMkv };

// The endings --record knows, and what each writes ("-" is raw video too).
struct RecordSuffix {
  const char* suffix;
  RecordFormat format;
};
inline constexpr RecordSuffix kRecordSuffixes[] = {{".gif", RecordFormat::kGif}, {".webp", RecordFormat::kWebp},
                                                   {".mp4", RecordFormat::kMp4}, {".webm", RecordFormat::kWebm},
                                                   {".mkv", RecordFormat::kMkv}, {".rgb", RecordFormat::kRaw}};

// True for the formats written through the video module (FFmpeg).
constexpr bool IsVideo(RecordFormat format) {
  return format == RecordFormat::kMp4 || format == RecordFormat::kWebm || format == RecordFormat::kMkv;
}

// What a build without the video module (no FFmpeg found) says of a video.
inline constexpr char kNoVideoFiles[] = "this build writes no video files; use .gif, .webp or --record - | ffmpeg";

// The default --size of a video; animations default to the bare screen.
inline constexpr int kDefaultVideoWidth = 1440;
inline constexpr int kDefaultVideoHeight = 1080;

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
  bool headless = false;
  // Emulated refresh rate in Hz; nullopt runs unpaced. The window defaults
  // to the VGA's mode 13h rate, the headless host to unpaced.
  std::optional<double> fps;
  bool fpsGiven = false;
  std::uint32_t freeMemory = 0;
  bool stats = false;
  std::vector<ScreenshotRequest> screenshots;
  int scale = 3;
  bool scaleGiven = false;  // --scale asked for it: say so when it must shrink to fit
  bool fullscreen = false;
  std::string screenshotDir;  // where F12 writes; empty: the current directory
  std::uint32_t seed = kMapSeed;
  KeyboardSource keyboard = KeyboardSource::kStdin;
  std::string record;  // the --record path: .gif, .rgb, .webp, .mp4, .webm, .mkv or "-" (raw video on stdout)
  RecordFormat recordFormat = RecordFormat::kNone;
  // The recorded picture's size (--size WxH); 320x200 is the bare screen.
  // Set from the format's default when not given.
  int recordWidth = 0;
  int recordHeight = 0;
  // Pictures a second of a constant-rate recording (--output-fps), and of
  // the remastered view in the terminal; nullopt keeps one picture per
  // emulated refresh (in the terminal, kTerminalFps).
  std::optional<double> outputFps;
  int quality = -1;           // --quality: the encoder's constant quality (CRF); -1 for its default
  bool gifAllFrames = false;  // --gif-frames all: every frame at 2 cs instead of real time
  std::string exportMap;      // .png
  // Draw in the terminal (host/terminal/) instead of a window.
  bool terminal = false;
  TerminalGraphics terminalGraphics = TerminalGraphics::kAuto;
  // After the last frame, fly again from the first, until a key.
  bool loop = false;
  // A screensaver run: draw into a window another client owns, its id given
  // by --window-id, or by --root (XSCREENSAVER_WINDOW, else the root window;
  // the window host resolves it). Looping forever; SIGTERM ends it with 0.
  std::optional<std::uint64_t> windowId;
  bool root = false;
  bool Screensaver() const { return windowId.has_value() || root; }
  // --view: the picture the window shows first and the screenshots and
  // recordings are of; the remastered view's band may span the whole width
  // (--widescreen), and its screenshots are pictureWidth x pictureHeight
  // (--size, else 1920x1440).
  ViewKind view = ViewKind::kClassic;
  bool widescreen = false;
  // --fill: the plane fills the whole picture, down to the horizon; --endless:
  // the remastered view's clock never restarts (the program loops under it,
  // the eye flies on and swings between the flight's heights). A screensaver
  // run takes both, in the remastered view, unless --view or a framing is
  // given.
  bool fill = false;
  bool endless = false;
  RemasterStyle Style() const { return {widescreen, fill, endless}; }
  int pictureWidth = kDefaultShotWidth;
  int pictureHeight = kDefaultShotHeight;
};

struct CommandLine {
  // Either the options to run with, or the exit code to end with now.
  std::variant<Options, int> result;
  std::string out;  // for standard output: the help or the version
  std::string err;  // for standard error: the line naming a bad option
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// A window id as X screensavers are given it: decimal, or hexadecimal after
// 0x; nullopt for anything else (and for 0, which names no window).
std::optional<std::uint64_t> ParseWindowId(const std::string& text);

// ParseCommandLine, then its texts written to stdout and stderr; raw video
// asked for on a standard output that is a terminal is refused here too
// (exit 2), before anything runs.
std::variant<Options, int> ParseOptions(int argc, char** argv);

}  // namespace cloudplane
