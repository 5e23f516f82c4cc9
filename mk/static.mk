# Static checks: the whole tree built and tested with clang, then clang-tidy
# and cppcheck over every translation unit of that build. Each fails on any
# warning or finding. STATIC_JOBS sets how many files the two tools check at
# once (default: every core).
CLANG := $(BUILD)/clang
STATIC_JOBS ?= $(shell nproc)

TEST_TARGETS += test-clang test-tidy test-cppcheck

.PHONY: test-clang test-tidy test-cppcheck

$(CLANG)/build.ninja: | deps
	cmake -S . -B $(CLANG) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++

# Program, tests and benchmarks, warnings as errors, and every test.
test-clang: deps $(CLANG)/build.ninja
	cmake --build $(CLANG)
	cd $(CLANG) && ctest --output-on-failure -j4

# The checks are in .clang-tidy at the top of the tree. The fuzz targets are
# only in the fuzzing build, so they are checked through its database.
# The DOS platform and the browser host are compiled only by their own
# compilers; clang-tidy reads them with those targets' flags.
TIDY_DOS_FLAGS := -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -I.
TIDY_DOS_FILES = $(filter %.cc,$(DOS_PLATFORM)) dos/main.cc $(wildcard tests/dos/cloud*.cc) tests/dos/command_tail.cc
# emcc's own flags (target, sysroot, defines), less its LLVM back-end options.
TIDY_WEB_FLAGS = $(shell $(WEB_ENV) em++ --cflags | sed -E 's/-mllvm [^ ]+//g') -std=c++20 -I.
TIDY_WEB_FILES = $(wildcard web/host/*.cc)
test-tidy: deps $(CLANG)/build.ninja $(FUZZ_BUILD)/build.ninja
	scripts/static/tidy.sh $(CLANG) $(STATIC_JOBS)
	scripts/static/tidy.sh $(FUZZ_BUILD) $(STATIC_JOBS) fuzz
	scripts/static/tidy_files.sh $(STATIC_JOBS) "$(TIDY_DOS_FLAGS)" $(TIDY_DOS_FILES)
	scripts/static/tidy_files.sh $(STATIC_JOBS) "$(TIDY_WEB_FLAGS)" $(TIDY_WEB_FILES)

# Findings of cppcheck's warning, performance, portability and style classes;
# tree-wide suppressions are in .cppcheck-suppressions, single ones inline.
# System and third-party headers are read through cppcheck's own library
# descriptions rather than parsed.
CPPCHECK_LIBRARIES := googletest,posix,gnu,sdl,zlib
CPPCHECK := cppcheck --std=c++20 --quiet -j $(STATIC_JOBS) --enable=warning,performance,portability,style \
  --library=$(CPPCHECK_LIBRARIES) --inline-suppr --suppressions-list=.cppcheck-suppressions \
  --suppress='*:/usr/*' -i $(BUILD)/ --error-exitcode=1 --template='{file}:{line}: {severity} {id}: {message}'
# The fuzz targets are checked through the fuzzing build's database, the DOS
# platform and the browser host as plain files.
test-cppcheck: deps $(CLANG)/build.ninja $(FUZZ_BUILD)/build.ninja
	@mkdir -p $(CLANG)/cppcheck $(FUZZ_BUILD)/cppcheck
	$(CPPCHECK) --project=$(CLANG)/compile_commands.json --cppcheck-build-dir=$(CLANG)/cppcheck
	$(CPPCHECK) --project=$(FUZZ_BUILD)/compile_commands.json --cppcheck-build-dir=$(FUZZ_BUILD)/cppcheck \
	  --file-filter='*fuzz/*_fuzz.cc' --file-filter='*fuzz/guarded_block.cc' --file-filter='*fuzz/map_content.cc'
	$(CPPCHECK) -I. $(TIDY_DOS_FILES) $(TIDY_WEB_FILES)
