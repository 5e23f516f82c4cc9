// The command line: ParseOptions turns argv into Options, or into an exit
// code after it has printed help, the version, or one line naming a bad
// option with a hint to --help (exit 2). ParseCommandLine does the same
// without printing: it hands back the result and the text for each stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cloudplane {

struct ScreenshotRequest {
  std::int32_t frameCounter = 0;
  std::string path;
};

// What --record writes, told by the file name: FILE.gif, FILE.rgb, or "-"
// for raw video on standard output.
enum class RecordFormat : std::uint8_t { kNone, kGif, kRaw };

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
  bool fullscreen = false;
  std::string record;  // the --record path: .gif, .rgb or "-" (raw video on stdout)
  RecordFormat recordFormat = RecordFormat::kNone;
  std::string exportMap;  // .png
  // Draw in the terminal (host/terminal/) instead of a window.
  bool terminal = false;
  // After the last frame, fly again from the first, until a key.
  bool loop = false;
  // A screensaver run: draw into a window another client owns, its id given
  // by --window-id, or by --root (XSCREENSAVER_WINDOW, else the root window;
  // the window host resolves it). Looping forever; SIGTERM ends it with 0.
  std::optional<std::uint64_t> windowId;
  bool root = false;
  bool Screensaver() const { return windowId.has_value() || root; }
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

// ParseCommandLine, then its texts written to stdout and stderr.
std::variant<Options, int> ParseOptions(int argc, char** argv);

}  // namespace cloudplane
