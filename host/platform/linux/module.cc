#include "host/platform/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

// The bytes from `offset` on, `count` items of `size` bytes each, end at;
// or the largest value when that overflows.
std::uint64_t EndOf(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  constexpr std::uint64_t kLargest = ~std::uint64_t{0};
  if (size != 0 && count > (kLargest - offset) / size) return kLargest;
  return offset + count * size;
}

// The size of the open file `fd` and how many bytes its ELF headers say it
// has: the program headers, each segment's bytes and the section headers,
// which the linker writes last. False for a file that is not an ELF object
// of this program's class.
bool ElfSizes(int fd, std::uint64_t& size, std::uint64_t& needed) {
  struct stat info {};
  ElfW(Ehdr) header{};
  const bool elf = fstat(fd, &info) == 0 && pread(fd, &header, sizeof header, 0) == sizeof header &&
                   std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                   header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
                   header.e_phentsize == sizeof(ElfW(Phdr));
  if (!elf) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t programHeadersEnd = EndOf(header.e_phoff, header.e_phnum, header.e_phentsize);
  needed = std::max(programHeadersEnd, EndOf(header.e_shoff, header.e_shnum, header.e_shentsize));
  if (programHeadersEnd > size) return true;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  const auto bytes = static_cast<ssize_t>(segments.size() * sizeof(ElfW(Phdr)));
  if (pread(fd, segments.data(), static_cast<std::size_t>(bytes), static_cast<off_t>(header.e_phoff)) != bytes) {
    return true;
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_NULL) needed = std::max(needed, EndOf(segment.p_offset, 1, segment.p_filesz));
  }
  return true;
}

// Whether the module at `path` is as long as its own headers say. The loader
// maps a module's segments from the file and reads them as it links: one
// cut short (a copy or an install that stopped) would end the process with
// SIGBUS there, so it is refused here in a line. A file that is not an ELF
// object of this program's class is left to the loader, which says so.
bool IsComplete(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // the loader tells why it can't be read
  std::uint64_t size = 0;
  std::uint64_t needed = 0;
  const bool elf = ElfSizes(fd, size, needed);
  close(fd);
  if (!elf || size >= needed) return true;
  error = "cannot load " + path + ": the file is cut short (" + std::to_string(size) + " bytes of " +
          std::to_string(needed) + "); install it again";
  return false;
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
    if (!IsComplete(path, error)) return nullptr;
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
