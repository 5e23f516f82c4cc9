#include "host/headless/headless_options.h"

#include "host/process/option_table.h"
#include "host/process/option_values.h"
#include "host/process/options.h"

namespace cloudplane {
namespace {

void DeclareHeadless(OptionTable& table, Options& options) {
  table.Flag("--headless", "no window, unpaced; standard input is the keyboard", options.headless);
  table.Value("--keyboard", "stdin|none", "stdin: a byte waiting on standard input is a key; none: no keys",
              "stdin or none", [&options](const std::string& text) {
                int choice = 0;
                if (!ReadChoice(text, {"stdin", "none"}, choice)) return false;
                options.keyboard = choice == 0 ? KeyboardSource::kStdin : KeyboardSource::kNone;
                return true;
              });
}

}  // namespace

const HostRow kHeadlessHost{
    .name = "headless",
    .choosers = {"--headless"},
    .heading = "headless",
    .declare = DeclareHeadless,
    .paced = false,
};

}  // namespace cloudplane
