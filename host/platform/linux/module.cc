#include "host/platform/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <vector>

#ifndef CLOUDPLANE_MODULE_DIR
#define CLOUDPLANE_MODULE_DIR "../lib/cloudplane"
#endif

namespace cloudplane {
namespace {

// The folder of the running executable, with its trailing slash; empty when
// the system won't say.
std::string ExecutableFolder() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  const std::string executable(path.data(), static_cast<std::size_t>(length));
  return executable.substr(0, executable.rfind('/') + 1);
}

}  // namespace

void* LoadModuleEntry(const std::string& file, const char* entry, std::string& error) {
  const std::string folder = ExecutableFolder();
  const std::string installed = CLOUDPLANE_MODULE_DIR;
  std::vector<std::string> candidates;
  if (!folder.empty()) candidates.push_back(folder + file);
  candidates.push_back((installed.starts_with("/") ? installed : folder + installed) + "/" + file);

  void* module = nullptr;
  for (const std::string& path : candidates) {
    // A module that exists but can't be loaded (a library behind it is
    // missing) is the reason worth telling; a module not found here may be
    // in the next place.
    if (access(path.c_str(), F_OK) != 0) continue;
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* reason = dlerror();
      error = reason != nullptr ? reason : "cannot load " + path;
      return nullptr;
    }
    break;
  }
  if (module == nullptr) {
    error = "cannot find " + file + " (looked in " + candidates.front() +
            (candidates.size() > 1 ? " and " + candidates.back() : std::string()) + ")";
    return nullptr;
  }
  void* address = dlsym(module, entry);
  if (address == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : std::string(entry) + " not found in " + file;
  }
  return address;
}

}  // namespace cloudplane
