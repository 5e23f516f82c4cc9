#include "tests/support/child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/threads_in_poll.h"

namespace cloudplane::testing {
namespace {

std::string TemporaryFile(const char* name) {
  const char* directory = std::getenv("TMPDIR");
  std::string path = std::string(directory != nullptr ? directory : "/tmp") + "/cloudplane-" + name + "-XXXXXX";
  // mkstemp creates the file, which reserves the name; only the path is kept, and the destructor
  // unlinks it.
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  return path;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    // Reaps the killed child so that it does not stay behind as a zombie.
    waitpid(pid_, &status_, 0);
  }
  if (!inPath_.empty()) unlink(inPath_.c_str());
  if (!outPath_.empty()) unlink(outPath_.c_str());
  if (!errPath_.empty()) unlink(errPath_.c_str());
  HangUp();
  if (follower_ >= 0) close(follower_);
}

int ChildProcess::OpenTerminal(bool output) {
  terminalOutput_ = output;
  // A second call keeps the terminal already open and changes only where stdout goes.
  if (terminal_ < 0 && openpty(&terminal_, &follower_, nullptr, nullptr, nullptr) != 0) terminal_ = follower_ = -1;
  return terminal_;
}

void ChildProcess::HangUp() {
  if (terminal_ >= 0) close(terminal_);
  terminal_ = -1;
}

bool ChildProcess::SetInput(const std::string& bytes) {
  inPath_ = TemporaryFile("in");
  std::FILE* file = inPath_.empty() ? nullptr : std::fopen(inPath_.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the file only at fclose, so its result counts as part of the write.
  return std::fclose(file) == 0 && written;
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  outPath_ = TemporaryFile("out");
  errPath_ = TemporaryFile("err");
  if (outPath_.empty() || errPath_.empty()) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // This runs after the fork, so the test's own environment stays unchanged.
    for (const std::string& change : environment) {
      const auto equals = change.find('=');
      if (equals == std::string::npos) {
        unsetenv(change.c_str());
      } else {
        setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
      }
    }
    // A process can take a controlling terminal only as the leader of a session that has none, so
    // setsid must come first.
    if (follower_ >= 0 && (setsid() < 0 || ioctl(follower_, TIOCSCTTY, 0) != 0)) _exit(127);
    const int in = follower_ >= 0 ? follower_ : open(inPath_.empty() ? "/dev/null" : inPath_.c_str(), O_RDONLY);
    const int out = terminalOutput_ && follower_ >= 0 ? follower_ : open(outPath_.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(errPath_.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    ExecChild(argv, in, out, err);
  }
  // Only the child holds its side now, so closing the test's side hangs the
  // terminal up.
  if (follower_ >= 0) close(follower_);
  follower_ = -1;
  return true;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || exited_) return false;
  // A successful waitpid reaps the child, and its pid may then be reused. exited_ therefore stops
  // later calls from waiting on or signalling that pid.
  if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
  return !exited_;
}

void ChildProcess::Signal(int signal) {
  if (Running()) kill(pid_, signal);
}

ProcessResult ChildProcess::Wait(double timeoutSeconds) {
  ProcessResult result;
  const auto deadline =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
  if (!Eventually(deadline, [this] { return !Running(); })) {
    result.timedOut = true;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    exited_ = true;
  }
  if (pid_ <= 0) return result;
  result.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  result.signalled = WIFSIGNALED(status_);
  result.out = ReadFile(outPath_);
  result.err = ReadFile(errPath_);
  return result;
}

std::string ChildProcess::ErrSoFar() const { return errPath_.empty() ? std::string() : ReadFile(errPath_); }

std::optional<std::string> ChildProcess::WaitForErrLine(const std::string& start, int nth) {
  std::optional<std::string> found;
  RunsUntil([&] {
    std::istringstream err(ErrSoFar());
    int seen = 0;
    // A last line without its newline is still being written.
    for (std::string line; std::getline(err, line) && !err.eof();) {
      if (line.starts_with(start) && ++seen == nth) {
        found = line;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<pid_t> ChildProcess::ThreadsInPoll() const { return testing::ThreadsInPoll(pid_); }

}  // namespace cloudplane::testing
