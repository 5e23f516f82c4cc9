// A module for the loader's test (tests/module_table_test.cc): built as
// cloudplane-test.so beside the test binary, with version 3 of an interface
// of one call.
#include "tests/modules/test_module.h"

#include "host/process/module_table.h"

namespace {

constexpr cloudplane::testing::TestModuleApi kApi{
    cloudplane::ModuleHeaderOf<cloudplane::testing::TestModuleApi>(cloudplane::testing::kTestModule),
    [] { return 42; }};

}  // namespace

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_test_module() { return &kApi; }
