#include "tests/support/tmux.h"

#include <unistd.h>

#include <atomic>

#include "tests/support/eventually.h"
#include "tests/support/process.h"

namespace cloudplane::testing {

namespace {

// A socket name no other server of this or another test process has.
std::string NewSocketName() {
  static std::atomic<int> servers{0};
  // The process id separates test processes, the counter the servers within one: process 41 makes
  // cloudplane-test-41-0, then cloudplane-test-41-1.
  return "cloudplane-test-" + std::to_string(getpid()) + "-" + std::to_string(servers++);
}

}  // namespace

TmuxServer::TmuxServer() : socket_(NewSocketName()) {}

TmuxServer::~TmuxServer() { Run({"kill-server"}); }

bool TmuxServer::Available() {
  return RunProcess({"/usr/bin/env", "tmux", "-V"}, std::nullopt, kDeadlineSeconds).exitCode == 0;
}

std::string TmuxServer::Run(std::vector<std::string> arguments, bool* ok) const {
  arguments.insert(arguments.begin(), {"/usr/bin/env", "tmux", "-L", socket_, "-f", "/dev/null"});
  const ProcessResult result = RunProcess(arguments, std::nullopt, kDeadlineSeconds);
  if (ok != nullptr) *ok = result.exitCode == 0;
  return result.out;
}

bool TmuxServer::Start(int columns, int rows, const std::string& command) {
  bool ok = false;
  Run({"new-session", "-d", "-s", "test", "-x", std::to_string(columns), "-y", std::to_string(rows), command}, &ok);
  return ok;
}

std::string TmuxServer::Capture() const { return Run({"capture-pane", "-p", "-e", "-N", "-t", "test"}); }

std::string TmuxServer::Query(const std::string& format) const {
  std::string out = Run({"display-message", "-p", "-t", "test", format});
  // Drops the newline that ends the output, so callers can compare with plain text such as "1".
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool TmuxServer::SendKeys(const std::string& keys) const {
  bool ok = false;
  Run({"send-keys", "-t", "test", keys}, &ok);
  return ok;
}

bool TmuxServer::Resize(int columns, int rows) const {
  bool ok = false;
  Run({"resize-window", "-t", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)}, &ok);
  return ok;
}

pid_t TmuxServer::PanePid() const {
  const std::string pid = Query("#{pane_pid}");
  return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
}

}  // namespace cloudplane::testing
