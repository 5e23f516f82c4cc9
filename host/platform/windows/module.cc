#include "host/platform/module.h"

#include <cstring>

namespace cloudplane {

void* LoadModuleEntry(const std::string& file, const char* entry, std::string& error) {
  for (const LinkedModule& module : LinkedModules()) {
    if (file == module.file && std::strcmp(entry, module.entry) == 0) return module.address;
  }
  error = "the Windows build has no " + file;
  return nullptr;
}

}  // namespace cloudplane
