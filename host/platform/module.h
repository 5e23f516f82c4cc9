// LoadModuleEntry: a part of the program that lives in a module of its own
// (a shared object loaded on demand), so that only the runs that use it load
// it and the libraries behind it: the window and its SDL2, for example.
//
// A module is looked for beside the executable (the build tree), then in the
// installed module folder relative to it (MODULE_DIR, ../lib/cloudplane by
// default). LoadModuleEntry loads `file` once and returns the address of its
// function `entry`, or nullptr with the loader's one-line reason in `error`
// (a missing library behind the module says which; a module file shorter
// than its own headers say, which the loader would die of SIGBUS mapping, is
// refused before it is loaded). Modules are never
// unloaded: the libraries behind them may keep state to the end.
//
// On Windows there are no module files: the libraries are static and the
// modules that the build has are linked into the executable, which lists
// them in LinkedModules() (a table the build writes,
// cmake/linked_modules.cc.in). LoadModuleEntry finds the entry there, or
// says "the Windows build has no FILE". A module's table and its check are
// host/process/module_table.h.
#pragma once

#include <span>
#include <string>

namespace cloudplane {

void* LoadModuleEntry(const std::string& file, const char* entry, std::string& error);

#if defined(_WIN32)
struct LinkedModule {
  const char* file;   // the module's file name elsewhere, e.g. "cloudplane-window.so"
  const char* entry;  // its entry's name
  void* address;      // the entry, linked in
};

std::span<const LinkedModule> LinkedModules();
#endif

}  // namespace cloudplane
