// The module contract: every module loaded on demand (the window, the video
// and WebP writers) hands the program one table of C functions, behind one
// entry, checked before use.
//
// A module is named by one word, NAME: its file is cloudplane-NAME.so (made
// by the CMake function cloudplane_module(NAME ...), which on Windows links
// it into the executable instead) and its entry is the C function
// `const void* cloudplane_NAME_module()`, exported with
// CLOUDPLANE_MODULE_EXPORT.
// The entry returns the module's table, a struct of plain function pointers
// whose first member is a ModuleHeader: the version of the interface the
// module was built against and the table's size. The program loads a table
// with LoadModule, which refuses, in one line, a module of another version
// or size ("cloudplane-video.so has version 2 of its interface; this
// program needs version 3"), so a stale module is never called.
//
//   // the interface's header (host/capture/video/video_module.h)
//   struct VideoModuleApi {
//     ModuleHeader header;
//     void* (*open)(const VideoSettings* settings, char* error, std::size_t errorSize);
//     ...
//   };
//   inline constexpr ModuleName kVideoModule{"video", 3};
//   // the module (host/capture/video/ffmpeg/video_encoder.cc)
//   constexpr VideoModuleApi kApi{ModuleHeaderOf<VideoModuleApi>(kVideoModule), Open, ...};
//   CLOUDPLANE_MODULE_EXPORT const void* cloudplane_video_module() { return &kApi; }
//   // the program
//   const auto* api = LoadModule<VideoModuleApi>(kVideoModule, error);  // nullptr: error says why
//
// Nothing that allocates crosses a table: settings go in as plain structs,
// text comes back in the caller's buffers, files go out through a ByteSink
// (host/capture/pictures/byte_sink.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cloudplane {

struct ModuleHeader {
  std::uint32_t version = 0;  // of the interface the module was built against
  std::uint32_t size = 0;     // of the whole table, in bytes
};

// A module's name and the version of its interface, which grows by one at
// every change of the table or of what its calls mean.
struct ModuleName {
  std::string_view name;
  std::uint32_t version = 0;
};

template <typename Table>
constexpr ModuleHeader ModuleHeaderOf(const ModuleName& module) {
  return ModuleHeader{module.version, static_cast<std::uint32_t>(sizeof(Table))};
}

// "cloudplane-video.so", "cloudplane_video_module".
std::string ModuleFile(std::string_view name);
std::string ModuleEntryName(std::string_view name);

// Whether this build made the module `name` (cloudplane_module in
// CMakeLists.txt); a build without FFmpeg has no video module.
bool ModuleBuilt(std::string_view name);

// The module's table, loaded on first use and checked; nullptr with the
// one-line reason in `error` (not found, a library behind it missing,
// another version). A module not found that a package of its own carries
// (cloudplane_module's PACKAGE) has the line name that package.
const void* LoadModuleTable(const ModuleName& module, std::uint32_t size, std::string& error);

template <typename Table>
const Table* LoadModule(const ModuleName& module, std::string& error) {
  return static_cast<const Table*>(LoadModuleTable(module, sizeof(Table), error));
}

}  // namespace cloudplane

// A module's entry, exported from its shared object; on Windows, where the
// modules are linked into the executable, a plain C function.
#if defined(_WIN32)
#define CLOUDPLANE_MODULE_EXPORT extern "C"
#else
#define CLOUDPLANE_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
