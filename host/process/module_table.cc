#include "host/process/module_table.h"

#include "host/platform/module.h"

// The modules this build made, apart by commas (CMakeLists.txt fills it in).
#ifndef CLOUDPLANE_BUILT_MODULES
#define CLOUDPLANE_BUILT_MODULES ""
#endif

// The modules that a package of their own carries, as NAME=PACKAGE apart by
// commas (CMakeLists.txt fills it in).
#ifndef CLOUDPLANE_MODULE_PACKAGES
#define CLOUDPLANE_MODULE_PACKAGES ""
#endif

namespace cloudplane {
namespace {

// The package that carries the module `name` apart from the program, or
// empty.
std::string_view ModulePackage(std::string_view name) {
  std::string_view packages = CLOUDPLANE_MODULE_PACKAGES;
  while (!packages.empty()) {
    const auto comma = packages.find(',');
    const std::string_view entry = packages.substr(0, comma);
    const auto equals = entry.find('=');
    if (equals != std::string_view::npos && entry.substr(0, equals) == name) return entry.substr(equals + 1);
    packages = comma == std::string_view::npos ? std::string_view() : packages.substr(comma + 1);
  }
  return {};
}

}  // namespace

std::string ModuleFile(std::string_view name) { return "cloudplane-" + std::string(name) + ".so"; }

std::string ModuleEntryName(std::string_view name) { return "cloudplane_" + std::string(name) + "_module"; }

bool ModuleBuilt(std::string_view name) {
  std::string_view built = CLOUDPLANE_BUILT_MODULES;
  while (!built.empty()) {
    const auto comma = built.find(',');
    if (built.substr(0, comma) == name) return true;
    built = comma == std::string_view::npos ? std::string_view() : built.substr(comma + 1);
  }
  return false;
}

const void* LoadModuleTable(const ModuleName& module, std::uint32_t size, std::string& error) {
  const std::string file = ModuleFile(module.name);
  const std::string entryName = ModuleEntryName(module.name);
  void* address = LoadModuleEntry(file, entryName.c_str(), error);
  if (address == nullptr) {
    const std::string_view package = ModulePackage(module.name);
    if (error.starts_with("cannot find ") && !package.empty()) {
      error += "; the package " + std::string(package) + " has it";
    }
    return nullptr;
  }
  // The loader hands back a function's address as a void*.
  const auto entry =
      reinterpret_cast<const void* (*)()>(address);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  const void* table = entry();
  const auto* header = static_cast<const ModuleHeader*>(table);
  if (header == nullptr || header->version != module.version || header->size != size) {
    const ModuleHeader found = header != nullptr ? *header : ModuleHeader{};
    error = file + " is for version " + std::to_string(found.version) + " of its interface (a table of " +
            std::to_string(found.size) + " bytes); this program needs version " + std::to_string(module.version) +
            " (" + std::to_string(size) + " bytes)";
    return nullptr;
  }
  return table;
}

}  // namespace cloudplane
