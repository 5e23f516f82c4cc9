// RunProcess: runs a program as a child process for end-to-end tests.
//
// The child gets `input` on its standard input (a pipe, closed after the
// bytes; or /dev/null when `input` is nullopt), and its stdout and stderr are
// captured. Gives up and kills it after `timeoutSeconds`.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cloudplane::testing {

struct ProcessResult {
  int exitCode = -1;       // the exit status, or 128 + signal
  bool signalled = false;  // ended by a signal rather than by exiting
  std::string out;         // standard output
  std::string err;         // standard error
  bool timedOut = false;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::optional<std::string>& input = std::nullopt,
                         double timeoutSeconds = 120);

// In a forked child: stdin, stdout and stderr from the given descriptors,
// every other descriptor closed, the stop signals and SIGPIPE back to their
// default action, then argv executed (exit 127 if it can't be). argv[0] is
// a path, or a name looked for on PATH ("wine").
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, int in, int out, int err);

// What a child run on a pseudo-terminal did: how it ended and every byte it
// wrote to the terminal.
struct TerminalRun {
  bool exited = false;  // ended by exiting (not by a signal)
  int exitCode = -1;
  std::string seen;
};

// Runs argv (as ExecChild does) on a new pseudo-terminal of `columns` x 24
// (0: the system's default size) that is its controlling terminal: standard
// input /dev/null, standard output the terminal if `outOnTerminal` (else
// /dev/null), standard error the terminal, or the file `errorFile` when one
// is named. Reads the terminal until the child has gone, then waits for it.
TerminalRun RunOnTerminal(const std::vector<std::string>& argv, int columns, bool outOnTerminal,
                          const std::string& errorFile = {});

// The whole content of a file (empty if it can't be read).
std::string ReadFile(const std::string& path);

// The path of the cloudplane binary under test: this build's, or the one
// that CLOUDPLANE_BINARY in the environment names.
std::string CloudplaneBinary();

// The sizes of the files in `folder` that the process `pid` has open, with a
// name there or none yet (a temporary being written, which has no name
// until it is committed): the sign that a run's outputs are open, and how
// far they are written.
std::vector<std::int64_t> FilesOpenIn(pid_t pid, const std::string& folder);

}  // namespace cloudplane::testing
