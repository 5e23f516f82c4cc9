// cloudplane: the demo on an emulated VGA PC, in a window, in the terminal or headless.
#include <exception>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "host/headless/headless.h"
#include "host/platform/arguments.h"
#include "host/platform/errors.h"
#include "host/platform/standard_descriptors.h"
#include "host/process/exit_codes.h"
#include "host/process/options.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

int main(int argc, char** argv) {
  cloudplane::KeepStandardDescriptorsTaken();
  try {
    std::vector<std::string> arguments = cloudplane::CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    auto parsed = cloudplane::ParseOptions(static_cast<int>(arguments.size()), pointers.data());
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const cloudplane::Options& options = std::get<cloudplane::Options>(parsed);
    if (options.headless) return cloudplane::RunHeadless(options);
    if (options.terminal) return cloudplane::RunTerminal(options);
    return cloudplane::RunWindow(options);
  } catch (const std::bad_alloc&) {
    // One line and a failure code, not an abort.
    cloudplane::PrintError("out of memory");
    return cloudplane::kExitFailure;
  } catch (const std::exception& error) {
    cloudplane::PrintError(error.what());
    return cloudplane::kExitFailure;
  }
}
