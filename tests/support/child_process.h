// ChildProcess: a program running in the background while a test acts on it.
//
// Start() runs argv[0] (a path) with stdin from /dev/null, stdout and stderr
// into temporary files and the environment changed by `environment`
// ("NAME=value" sets, a bare "NAME" unsets). Wait() collects it like
// RunProcess, killing it after the timeout; the destructor kills one still
// running.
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

  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  bool Running();
  void Signal(int signal);
  ProcessResult Wait(double timeoutSeconds);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
  std::string outPath_;
  std::string errPath_;
};

}  // namespace cloudplane::testing
