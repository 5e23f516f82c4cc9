// HostRow: what the command line knows of one host (the window, the
// terminal, a screensaver's window, the headless run): the options that
// choose it, its own options and its rules. Each host's folder defines its
// row (host/headless/headless_options.cc, ...); the host table
// (host/hosts.cc) lists the rows with the function that runs each, and
// ParseCommandLine (options.h) reads the command line through them:
//
//   1. every row declares its options under its heading, in the table's order
//      (the options that choose it among them);
//   2. after the parse, the host chosen is the row one of whose choosers was
//      given, or the row with none (the default); two rows chosen at once are
//      refused in one line (`clash`);
//   3. an option of one row's own given to a run on another is refused in the
//      owner's words (`elsewhere`);
//   4. the chosen row's `check` says whether the rest suits it.
//
// A row's functions are plain functions: they read and write Options and
// word one line, empty when all is well.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cloudplane {

class OptionTable;
struct Options;

struct HostRow {
  // The host's name, for the table and the lines that name hosts.
  std::string_view name;
  // The options that choose it; none for the host that runs by default.
  // Where a line names the host, it names the first given.
  std::array<std::string_view, 2> choosers{};
  // Its choosers are also taken with one dash ("-root"), as X screensavers
  // are started.
  bool oneDash = false;
  // Its group in --help, and its options there (its choosers among them).
  std::string_view heading;
  void (*declare)(OptionTable& table, Options& options) = nullptr;
  // The line for `option`, one of this host's own, given to a run on
  // `other`, which `chooser` chose (empty for the default host). Null: the
  // line is "OPTION is for CHOOSER runs only".
  std::string (*elsewhere)(std::string_view option, const HostRow& other, std::string_view chooser) = nullptr;
  // The line when `mine`, this host's chooser, and `theirs`, another's, are
  // both given. Null: "MINE and THEIRS are two ways to run; choose one", or
  // the other host's own line if it has one.
  std::string (*clash)(std::string_view mine, std::string_view theirs) = nullptr;
  // Its rules once chosen, with every option read: one line, or empty.
  std::string (*check)(const OptionTable& table, const Options& options) = nullptr;
  // Held to the VGA's refresh rate unless --fps says otherwise; else unpaced.
  bool paced = true;
  // Runs until it is stopped (a screensaver): nothing it runs ends, so
  // nothing can be recorded.
  bool loops = false;
  // Draws the remastered view at a rate of its own, which --output-fps caps
  // (the terminal), so that option needs no recording there.
  bool liveRate = false;
};

}  // namespace cloudplane
