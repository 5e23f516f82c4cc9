#include "host/platform/folder_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cloudplane {

std::string FolderProblem(const std::string& folder) {
  struct stat status {};
  const bool found = stat(folder.c_str(), &status) == 0;
  const int problem = !found                                     ? errno
                      : !S_ISDIR(status.st_mode)                 ? ENOTDIR
                      : access(folder.c_str(), W_OK | X_OK) != 0 ? errno
                                                                 : 0;
  return problem == 0 ? std::string() : std::strerror(problem);
}

}  // namespace cloudplane
