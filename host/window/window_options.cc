#include "host/window/window_options.h"

#include <charconv>

#include "host/process/option_table.h"
#include "host/process/option_values.h"
#include "host/process/options.h"

namespace cloudplane {
namespace {

void DeclareWindow(OptionTable& table, Options& options) {
  table.Value("--scale", "N", "window size in multiples of 320x240, 1 to 16 (default 3, or less to fit)",
              "a whole number from 1 to 16", [&options](const std::string& text) {
                options.scaleGiven = true;
                return ReadWhole(text, 1, 16, options.scale);
              });
  table.Flag("--fullscreen", "start in fullscreen", options.fullscreen);
  table.Value("--screenshot-dir", "DIR", "where F12 writes its screenshots (default: cloudplane/ in the pictures folder)",
              "a directory", [&options](const std::string& text) {
                options.screenshotDir = text;
                return true;
              });
  table.Flag("--no-settings", "neither read nor write the window's remembered settings", options.noSettings);
}

// The window's options are for a window of the program's own: a
// screensaver's belongs to its caller and takes no keys.
std::string WindowOptionElsewhere(std::string_view option, const HostRow& other, std::string_view chooser) {
  const char* window =
      &other == &kScreensaverHost ? " is for a window of the program's own, not " : " is for the window, not ";
  return std::string(option) + window + std::string(chooser);
}

void DeclareScreensaver(OptionTable& table, Options& options) {
  table.Value("--window-id", "WINDOW",
              "draw into another program's window, looping: an X window's id, on Windows its handle (HWND); "
              "SIGTERM ends it",
              "a window id, decimal or 0x hex", [&options](const std::string& text) {
                options.windowId = ParseWindowId(text);
                return options.windowId.has_value();
              });
  table.Flag("--root", "draw into XSCREENSAVER_WINDOW, else the root window, looping; SIGTERM ends it", options.root);
}

std::string ScreensaverClash(std::string_view mine, std::string_view theirs) {
  return std::string(mine) + " draws in a window; leave out " + std::string(theirs);
}

}  // namespace

const HostRow kWindowHost{
    .name = "window",
    .heading = "window",
    .declare = DeclareWindow,
    .elsewhere = WindowOptionElsewhere,
    .liveRate = true,
};

const HostRow kScreensaverHost{
    .name = "screensaver",
    .choosers = {"--window-id", "--root"},
    .oneDash = true,
    .heading = "screensaver (X screensavers also spell these with one dash)",
    .declare = DeclareScreensaver,
    .clash = ScreensaverClash,
    .loops = true,
    .liveRate = true,
};

std::optional<std::uint64_t> ParseWindowId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
  if (first == last || error != std::errc() || end != last || id == 0) return std::nullopt;
  return id;
}

}  // namespace cloudplane
