/*
 * Builds argument lists that run a command through prlimit or setpriv, and supplies the user ids
 * and processor list for such runs. Nothing here starts a process; each wrapper returns a plain
 * argv that can be wrapped again.
 */
#include "tests/support/limits.h"

#include <sched.h>
#include <unistd.h>

namespace cloudplane::testing {

std::vector<std::string> Limited(const std::vector<std::string>& limits, const std::vector<std::string>& argv) {
  std::vector<std::string> limited{"/usr/bin/prlimit"};
  limited.insert(limited.end(), limits.begin(), limits.end());
  limited.insert(limited.end(), argv.begin(), argv.end());
  return limited;
}

std::vector<std::string> AsFreshUser(uid_t user, const std::vector<std::string>& argv) {
  const std::string id = std::to_string(user);
  std::vector<std::string> switched{"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
  switched.insert(switched.end(), argv.begin(), argv.end());
  return switched;
}

uid_t FreshUserId(int k) {
  // Far above the ids of real accounts; 100 for each test process.
  constexpr uid_t kFirst = 1'500'000'000;
  // With process id 1234567 and k = 5 this is 1500000000 + 234567 * 100 + 5 = 1523456705. k counts
  // modulo 100, so 105 gives the same id as 5.
  return kFirst + static_cast<uid_t>(getpid() % 1'000'000) * 100 + static_cast<uid_t>(k % 100);
}

bool CanBecomeOtherUsers() { return geteuid() == 0; }

std::string TwoProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed query falls back to processor 0.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "0";
  std::string list;
  for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    if (found++ > 0) list += ',';
    list += std::to_string(cpu);
  }
  return list;
}

}  // namespace cloudplane::testing
