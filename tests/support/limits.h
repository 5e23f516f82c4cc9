// Running a program the way a hostile environment would: under resource
// limits, or as a user of its own, for the tests of the program's limits.
//
// Limited(limits, argv) is argv run by prlimit with the given limits
// ("--nproc=3", "--as=8388608", "--stack=131072", "--fsize=10000"); the
// process keeps its id, since prlimit executes argv in its place.
// AsFreshUser(user, argv) runs argv as the user and group id `user` with no
// supplementary groups (setpriv), a process of its own count under
// RLIMIT_NPROC. FreshUserId(k) is an id no one else has, different for each
// k and for each test process, so parallel tests never share a count.
// CanBecomeOtherUsers() tells whether this process may do that (root).
// TwoProcessors() lists the first two processors this process may run on,
// for taskset, so a run starts as many threads on any machine.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cloudplane::testing {

std::vector<std::string> Limited(const std::vector<std::string>& limits, const std::vector<std::string>& argv);
std::vector<std::string> AsFreshUser(uid_t user, const std::vector<std::string>& argv);
uid_t FreshUserId(int k);
bool CanBecomeOtherUsers();
std::string TwoProcessors();

}  // namespace cloudplane::testing
