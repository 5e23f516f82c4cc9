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
// collects the child like RunProcess, killing it after the timeout; the
// destructor kills one still running.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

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
  ProcessResult Wait(double timeoutSeconds);
  pid_t Pid() const { return pid_; }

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
