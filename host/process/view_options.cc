#include "host/process/view_options.h"

#include "driver/demo.h"
#include "host/process/option_values.h"

namespace cloudplane {

bool ReadView(std::string_view text, ViewKind& view) {
  int choice = 0;
  if (!ReadChoice(text, {"classic", "remaster"}, choice)) return false;
  view = choice == 0 ? ViewKind::kClassic : ViewKind::kRemaster;
  return true;
}

bool ReadMoment(std::string_view text, double& counter) {
  const bool negative = text.starts_with('-');
  double magnitude = 0;
  if (!ReadDecimal(negative ? text.substr(1) : text, 0, negative ? -double{kFirstFrame} : kLatestMoment,
                   magnitude)) {
    return false;
  }
  counter = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace cloudplane
