// The interface of the loader's test module (test_module.cc): one call
// that answers 42.
#pragma once

#include "host/process/module_table.h"

namespace cloudplane::testing {

struct TestModuleApi {
  ModuleHeader header;
  int (*answer)() = nullptr;
};

inline constexpr ModuleName kTestModule{"test", 3};

}  // namespace cloudplane::testing
