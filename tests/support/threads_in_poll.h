// ThreadsInPoll(pid): the ids of a process's threads that are asleep in
// poll, where the program spends each wait that a stop signal must end (a
// pacer's sleep, a FIFO with no reader yet, a pipe with no room), so that a
// test or a benchmark signals once such a wait has begun. Linux names each
// thread's wait in /proc/PID/task/TID/wchan; elsewhere the list is empty.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace cloudplane::testing {

inline std::vector<pid_t> ThreadsInPoll(pid_t pid) {
  std::vector<pid_t> threads;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::string wait;
    std::ifstream(task.path() / "wchan") >> wait;
    if (wait == "do_sys_poll") threads.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
  }
  return threads;
}

}  // namespace cloudplane::testing
