#include "tests/support/child_run.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <fstream>
#include <thread>

namespace cloudplane::testing {
namespace {

std::vector<char*> ArgumentArray(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  pointers.push_back(nullptr);
  return pointers;
}

long HighWaterKib(pid_t pid) {
  long kib = -1;
  std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(proc, line);) {
    if (line.starts_with("VmHWM:")) kib = std::stol(line.substr(6));
  }
  return kib;
}

}  // namespace

ChildFigures RunMeasured(const std::vector<std::string>& argv, const ChildRun& run) {
  ChildFigures figures;
  std::vector<char*> pointers = ArgumentArray(argv);
  int keys[2] = {-1, -1};
  if (run.keyAfterSeconds >= 0 && pipe(keys) != 0) return figures;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(run.keyAfterSeconds >= 0 ? keys[0] : null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (keys[1] >= 0) close(keys[1]);
    if (run.cores > 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int cpu = 0; cpu < run.cores; ++cpu) CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  if (keys[0] >= 0) close(keys[0]);
  int status = 0;
  // Stopped at the exec; then held again at the exit, its memory still there.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return figures;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
  // The key, unless the child has ended first.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread key;
  if (keys[1] >= 0) {
    std::signal(SIGPIPE, SIG_IGN);
    key = std::thread([&] {
      std::unique_lock lock(mutex);
      if (!ended.wait_for(lock, std::chrono::duration<double>(run.keyAfterSeconds), [&] { return done; })) {
        const char byte = 'x';
        [[maybe_unused]] const auto written = write(keys[1], &byte, 1);
      }
      close(keys[1]);
    });
  }
  rusage usage{};
  for (;;) {
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    if (wait4(pid, &status, 0, &usage) != pid) break;
    if (!WIFSTOPPED(status)) break;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) figures.peakKib = HighWaterKib(pid);
  }
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_all();
  if (key.joinable()) key.join();
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == run.expectedExit;
  return figures;
}

}  // namespace cloudplane::testing
