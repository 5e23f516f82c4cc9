// ChildProcess: a program running in the background while a test acts on it.
//
// Start() runs argv[0] (a path, or a name on PATH) with stdin from
// /dev/null, stdout and stderr into temporary files and the environment
// changed by `environment` ("NAME=value" sets, a bare "NAME" unsets). After SetInput(bytes), stdin is
// a file that holds those bytes. After OpenTerminal(), stdin is a new
// pseudo-terminal instead, the controlling terminal of the child's own
// session with the child its foreground job; the test keeps the other side
// (termios reads the same through it, and HangUp() closes it); with
// `output`, stdout goes to that terminal too, for the test to read. Wait()
// collects the child like RunProcess, killing it after the deadline; the
// destructor kills one still running.
//
// While it runs, a test waits for what it does: RunsUntil(condition) is
// Eventually that gives up as soon as the child has ended;
// WaitForErrLine(start) waits for a line on its standard error;
// ThreadsInPoll() names the threads asleep in poll, where the program
// spends the waits that a stop signal ends (threads_in_poll.h).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/eventually.h"
#include "tests/support/process.h"

namespace cloudplane::testing {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The test's side of the terminal, or -1 if none could be made.
  int OpenTerminal(bool output = false);
  bool SetInput(const std::string& bytes);
  // Closes the test's side: the kernel hangs the terminal up.
  void HangUp();
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  bool Running();
  void Signal(int signal);
  ProcessResult Wait(double timeoutSeconds = kDeadlineSeconds);
  pid_t Pid() const { return pid_; }

  // Waits until `condition` holds, asked once more after the child has
  // ended; false when it ended without, or at the deadline.
  template <typename Condition>
  bool RunsUntil(Condition&& condition, std::chrono::steady_clock::duration deadline = kDeadline) {
    bool met = false;
    Eventually(deadline, [&] {
      const bool running = Running();
      met = condition();
      return met || !running;
    });
    return met;
  }

  // What the child has written to standard error so far.
  std::string ErrSoFar() const;
  // The `nth` whole line of standard error that starts with `start`, once
  // the child has written it (nullopt if it ended first or at the deadline).
  std::optional<std::string> WaitForErrLine(const std::string& start, int nth = 1);
  // The ids of the child's threads asleep in poll (the first is Pid()).
  std::vector<pid_t> ThreadsInPoll() const;

 private:
  int terminal_ = -1;  // the test's side
  int follower_ = -1;  // the child's side
  bool terminalOutput_ = false;
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
  std::string inPath_;
  std::string outPath_;
  std::string errPath_;
};

}  // namespace cloudplane::testing
