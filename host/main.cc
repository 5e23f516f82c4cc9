// cloudplane: the demo on an emulated VGA PC, in a window or headless.
#include <cstdio>
#include <exception>
#include <variant>

#include "host/exit_codes.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/standard_descriptors.h"
#include "host/window_host.h"

int main(int argc, char** argv) {
  cloudplane::KeepStandardDescriptorsTaken();
  try {
    auto parsed = cloudplane::ParseOptions(argc, argv);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const cloudplane::Options& options = std::get<cloudplane::Options>(parsed);
    return options.headless ? cloudplane::RunHeadless(options) : cloudplane::RunWindow(options);
  } catch (const std::exception& error) {
    // Out of memory or threads: one line and a failure code, not an abort.
    std::fprintf(stderr, "cloudplane: %s\n", error.what());
    return cloudplane::kExitFailure;
  }
}
