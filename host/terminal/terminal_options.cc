#include "host/terminal/terminal_options.h"

#include "host/process/option_table.h"
#include "host/process/option_values.h"
#include "host/process/options.h"

namespace cloudplane {
namespace {

void DeclareTerminal(OptionTable& table, Options& options) {
  table.Flag("--terminal", "draw in the terminal: in pixels where it has them, else in coloured half-block cells",
             options.terminal);
  table.Value("--terminal-graphics", "auto|kitty|sixel|cells",
              "how --terminal draws: auto asks the terminal (default); kitty or sixel pixels; cells",
              "auto, kitty, sixel or cells", [&options](const std::string& text) {
                int choice = 0;
                if (!ReadChoice(text, {"auto", "kitty", "sixel", "cells"}, choice)) return false;
                constexpr TerminalGraphics kChoices[] = {TerminalGraphics::kAuto, TerminalGraphics::kKitty,
                                                         TerminalGraphics::kSixel, TerminalGraphics::kCells};
                options.terminalGraphics = kChoices[choice];
                return true;
              });
}

// The terminal is standard output.
std::string CheckTerminal(const OptionTable& /*table*/, const Options& options) {
  if (options.RecordsToStandardOutput()) return "--terminal draws on standard output; record to a file";
  return {};
}

}  // namespace

const HostRow kTerminalHost{
    .name = "terminal",
    .choosers = {"--terminal"},
    .heading = "terminal",
    .declare = DeclareTerminal,
    .check = CheckTerminal,
    .liveRate = true,
};

}  // namespace cloudplane
