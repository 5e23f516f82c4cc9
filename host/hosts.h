// The host table: every way the program runs, one row each in kHosts
// (hosts.cc): what the command line knows of the host (its HostRow, defined
// in the host's own folder: its choosers, options and rules) and the
// function that runs it. main() reads the command line through every row and
// runs the host it chose:
//
//   auto parsed = ParseOptions(argc, argv);     // prints help or a refusal itself
//   if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
//   return RunHost(std::get<Options>(parsed));
//
// HACKING.md says how to add a host.
#pragma once

#include <span>
#include <variant>

#include "host/process/host_row.h"
#include "host/process/options.h"

namespace cloudplane {

struct Host {
  const HostRow* row;
  int (*run)(const Options& options);
};

std::span<const Host> Hosts();
// The rows of the table, in its order, for the command line.
HostRows HostRowsOfTable();

// ParseCommandLine and ParseOptions (options.h) through every host's row.
CommandLine ParseCommandLine(int argc, const char* const* argv);
std::variant<Options, int> ParseOptions(int argc, char** argv);

// Runs the host the options chose; its exit code.
int RunHost(const Options& options);

}  // namespace cloudplane
