#include "host/terminal/terminal_options.h"

#include "host/process/option_table.h"
#include "host/process/options.h"

namespace cloudplane {
namespace {

void DeclareTerminal(OptionTable& table, Options& options) {
  table.Flag("--terminal", "draw in the terminal, in coloured half-block cells (24-bit with COLORTERM=truecolor)",
             options.terminal);
}

// The terminal is standard output, and its cells show the exact screen.
std::string CheckTerminal(const OptionTable& /*table*/, const Options& options) {
  if (options.RecordsToStandardOutput()) return "--terminal draws on standard output; record to a file";
  if (options.view == ViewKind::kRemaster) {
    return "--terminal shows the exact screen; --view remaster is for the window and --headless";
  }
  return {};
}

}  // namespace

const HostRow kTerminalHost{
    .name = "terminal",
    .choosers = {"--terminal"},
    .heading = "terminal",
    .declare = DeclareTerminal,
    .check = CheckTerminal,
};

}  // namespace cloudplane
