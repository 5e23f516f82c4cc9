#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <system_error>

namespace cloudplane::testing {

std::vector<std::int64_t> FilesOpenIn(pid_t pid, const std::string& folder) {
  std::vector<std::int64_t> sizes;
  std::error_code error;
  for (const auto& descriptor : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    // The link names the file ("... (deleted)" for one without a name);
    // stat through it reaches the file itself.
    const std::string target = std::filesystem::read_symlink(descriptor.path(), error).string();
    struct stat info {};
    if (!error && target.starts_with(folder + "/") && stat(descriptor.path().c_str(), &info) == 0) {
      sizes.push_back(info.st_size);
    }
  }
  return sizes;
}

std::string CloudplaneBinary() {
  const char* chosen = std::getenv("CLOUDPLANE_BINARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : CLOUDPLANE_BINARY;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// Keeps descriptors 0-2 taken, so that pipes made for a child never land on
// them when the tests themselves start with standard input closed.
[[maybe_unused]] const bool standardDescriptorsTaken = [] {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
  }
  return true;
}();

}  // namespace

void ExecChild(const std::vector<std::string>& argv, int in, int out, int err) {
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd) close(fd);
  // Dispositions the test run inherited (nohup, a background job) must not
  // reach the program under test.
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) std::signal(signal, SIG_DFL);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // execv takes char* const[] for C's sake and does not write through it.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

TerminalRun RunOnTerminal(const std::vector<std::string>& argv, int columns, bool outOnTerminal,
                          const std::string& errorFile) {
  TerminalRun run;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, columns > 0 ? &size : nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int err = errorFile.empty() ? STDERR_FILENO : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ExecChild(argv, null, outOnTerminal ? STDOUT_FILENO : null, err);
  }
  char buffer[4096];
  for (ssize_t n = 0; (n = read(terminal, buffer, sizeof buffer)) > 0;) {
    run.seen.append(buffer, static_cast<std::size_t>(n));  // EIO once the child has gone
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exited = WIFEXITED(status);
  run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
  return run;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::optional<std::string>& input,
                         double timeoutSeconds) {
  ProcessResult result;
  int inPipe[2] = {-1, -1};
  int outPipe[2];
  int errPipe[2];
  if ((input && pipe(inPipe) != 0) || pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  if (input) {
    // Small inputs fit in the pipe; the child never reads them. Written
    // before the child starts, so its first look already finds them. A
    // child that is already gone must not take the test down with SIGPIPE
    // (the child gets its default action back in ExecChild).
    std::signal(SIGPIPE, SIG_IGN);
    const ssize_t written = write(inPipe[1], input->data(), input->size());
    (void)written;
  }

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = input ? inPipe[0] : open("/dev/null", O_RDONLY);
    ExecChild(argv, in, outPipe[1], errPipe[1]);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (input) {
    close(inPipe[0]);
    close(inPipe[1]);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.signalled = WIFSIGNALED(status);
  return result;
}

}  // namespace cloudplane::testing
