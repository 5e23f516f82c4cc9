// The module contract: a module's table is taken only when its version and
// size are the program's, and refused in one line otherwise.
#include "host/process/module_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/modules/test_module.h"
#include "tests/support/capture_support.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::ReadFile;
using testing::RunProcess;
using testing::TempDir;
using testing::TestModuleApi;

// The same interface grown by a call, as a program built later would see it.
struct GrownTestModuleApi {
  ModuleHeader header;
  int (*answer)() = nullptr;
  int (*more)() = nullptr;
};

TEST(ModuleTableTest, TakesOnlyATableOfTheProgramsVersionAndSize) {
  std::string error;
  const auto* api = LoadModule<TestModuleApi>(testing::kTestModule, error);
  ASSERT_NE(api, nullptr) << error;
  EXPECT_EQ(api->answer(), 42);

  const std::string built = "cloudplane-test.so is for version 3 of its interface (a table of " +
                            std::to_string(sizeof(TestModuleApi)) + " bytes); this program needs version ";
  struct Case {
    const char* name;
    std::function<const void*(std::string& error)> load;
    std::string error;
  };
  const Case kCases[] = {
      {"a program of the next version",
       [](std::string& why) {
         return static_cast<const void*>(LoadModule<TestModuleApi>({"test", 4}, why));
       },
       built + "4 (" + std::to_string(sizeof(TestModuleApi)) + " bytes)"},
      {"a program whose table has grown",
       [](std::string& why) {
         return static_cast<const void*>(LoadModule<GrownTestModuleApi>(testing::kTestModule, why));
       },
       built + "3 (" + std::to_string(sizeof(GrownTestModuleApi)) + " bytes)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(c.load(why), nullptr);
    EXPECT_EQ(why, c.error);
  }
}

TEST(ModuleTableTest, AModuleNotThereSaysWhereItWasLookedFor) {
  std::string error;
  EXPECT_EQ(LoadModule<TestModuleApi>({"absent", 1}, error), nullptr);
  EXPECT_TRUE(error.starts_with("cannot find cloudplane-absent.so (looked in ")) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// A recording module is packaged apart from the program: a run that misses
// it names the package that has it.
TEST(ModuleTableTest, AMissingRecordingModuleNamesItsPackage) {
  const TempDir dir;
  ASSERT_EQ(std::system(("cp '" + CloudplaneBinary() + "' '" + (dir / "cloudplane") + "'").c_str()), 0);
  for (const char* recording : {"run.mp4", "run.webp"}) {
    SCOPED_TRACE(recording);
    const auto result = RunProcess({dir / "cloudplane", "--headless", "--record", dir / recording}, "x");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with("cloudplane: cannot record ")) << result.err;
    EXPECT_TRUE(result.err.ends_with(".so); the package cloudplane-record has it\n")) << result.err;
  }
}

// A module cut short (a copy that stopped) is refused in one line before
// the loader maps it, which would die of SIGBUS reading past its end: cut
// inside its headers, inside its segments, and by its last byte only.
TEST(ModuleTableTest, AModuleCutShortIsRefusedBeforeItIsLoaded) {
  const TempDir dir;
  const std::string program = CloudplaneBinary();
  const std::string built = program.substr(0, program.rfind('/') + 1) + "cloudplane-webp.so";
  const std::string module = ReadFile(built);
  ASSERT_GT(module.size(), 4096U) << built;
  ASSERT_EQ(std::system(("cp '" + program + "' '" + (dir / "cloudplane") + "'").c_str()), 0);
  for (const std::size_t length : {std::size_t{64}, module.size() / 2, module.size() - 1}) {
    SCOPED_TRACE(length);
    {
      std::ofstream cut(dir / "cloudplane-webp.so", std::ios::binary | std::ios::trunc);
      cut.write(module.data(), static_cast<std::streamsize>(length));
    }
    const auto result = RunProcess({dir / "cloudplane", "--headless", "--record", dir / "run.webp"}, "x");
    EXPECT_FALSE(result.signalled) << result.exitCode;
    EXPECT_EQ(result.exitCode, 1);
    const std::string line = result.err.substr(result.err.find("cloudplane: "));
    EXPECT_EQ(line.find('\n'), line.size() - 1) << result.err;
    EXPECT_NE(line.find("cloudplane-webp.so: the file is cut short (" + std::to_string(length) + " bytes of "),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "run.webp"));
  }
}

// The build tells the program which modules it made: the tests' build has
// them all, and never one that no cloudplane_module() made.
TEST(ModuleTableTest, KnowsTheModulesTheBuildMade) {
  for (const char* name : {"window", "video", "webp"}) EXPECT_TRUE(ModuleBuilt(name)) << name;
  for (const char* name : {"test", "vide", "", "window,video"}) EXPECT_FALSE(ModuleBuilt(name)) << name;
}

}  // namespace
}  // namespace cloudplane
