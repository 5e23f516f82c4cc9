#include "host/hosts.h"

#include <array>

#include "host/headless/headless.h"
#include "host/headless/headless_options.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_options.h"
#include "host/window/window_host.h"
#include "host/window/window_options.h"

namespace cloudplane {
namespace {

// In --help's order; the host without choosers runs when no other is
// chosen.
constexpr Host kHosts[] = {
    {&kWindowHost, RunWindow},
    {&kTerminalHost, RunTerminal},
    {&kScreensaverHost, RunWindow},
    {&kHeadlessHost, RunHeadless},
};

constexpr std::array<const HostRow*, std::size(kHosts)> RowsOf() {
  std::array<const HostRow*, std::size(kHosts)> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = kHosts[i].row;
  return rows;
}
constexpr auto kRows = RowsOf();

}  // namespace

std::span<const Host> Hosts() { return kHosts; }

HostRows HostRowsOfTable() { return kRows; }

CommandLine ParseCommandLine(int argc, const char* const* argv) { return ParseCommandLine(argc, argv, kRows); }

std::variant<Options, int> ParseOptions(int argc, char** argv) { return ParseOptions(argc, argv, kRows); }

int RunHost(const Options& options) {
  for (const Host& host : kHosts) {
    if (host.row == options.host) return host.run(options);
  }
  // Options that no parse chose a host for run in the default one.
  return kHosts[0].run(options);
}

}  // namespace cloudplane
