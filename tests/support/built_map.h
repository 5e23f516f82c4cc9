// The finished map from seed 2, built once per test process and shared.
#pragma once

#include "core/block.h"

namespace cloudplane::testing {

const Block& BuiltMap();

}  // namespace cloudplane::testing
