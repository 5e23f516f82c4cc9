// cloudplane: the demo on an emulated VGA PC, in a window, in the terminal or headless.
#include <exception>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "host/hosts.h"
#include "host/platform/arguments.h"
#include "host/platform/errors.h"
#include "host/platform/standard_descriptors.h"
#include "host/process/exit_codes.h"
#include "host/scr/scr_call.h"
#include "host/scr/scr_start.h"

int main(int argc, char** argv) {
  cloudplane::KeepStandardDescriptorsTaken();
  try {
    std::vector<std::string> arguments = cloudplane::CommandLineArguments(argc, argv);
    // Installed as a screensaver, it takes the screensaver's command line.
    if (!arguments.empty() && cloudplane::StartedAsScr(arguments[0])) return cloudplane::RunScr(arguments);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    auto parsed = cloudplane::ParseOptions(static_cast<int>(arguments.size()), pointers.data());
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    return cloudplane::RunHost(std::get<cloudplane::Options>(parsed));
  } catch (const std::bad_alloc&) {
    // One line and a failure code, not an abort.
    cloudplane::PrintError("out of memory");
    return cloudplane::kExitFailure;
  } catch (const std::exception& error) {
    cloudplane::PrintError(error.what());
    return cloudplane::kExitFailure;
  }
}
