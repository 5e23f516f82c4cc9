# Static checks: the whole tree built and tested with clang (make
# test-clang), then clang-tidy (make test-tidy, checks in .clang-tidy) and
# cppcheck (make test-cppcheck) over every translation unit; each fails on
# any warning or finding.
#
# Each fragment adds its own jobs: a target appended to TIDY_JOBS or
# CPPCHECK_JOBS, which may use the tools defined here ($(TIDY_BUILD),
# $(TIDY_FILES) and $(CPPCHECK)) in its recipe. STATIC_JOBS sets how many
# files the tools check at once (default: every core).
CLANG := $(BUILD)/clang
STATIC_JOBS ?= $(shell nproc)

TEST_TARGETS += test-layers test-clang test-tidy test-cppcheck
TIDY_JOBS += tidy-native
CPPCHECK_JOBS += cppcheck-native

.PHONY: test-layers test-clang test-tidy test-cppcheck tidy-native cppcheck-native

# Every source file has a layer (or a place outside the program) and every
# include runs from a layer down to a lower one (HACKING.md); the check's own
# test shows it refusing trees that break the rule.
test-layers:
	@sh scripts/static/layers.sh
	@sh tests/static/layers_test.sh

# clang-tidy over a CMake build's compile_commands.json (BUILD [SUBDIR]), or
# over plain files with the given flags ("FLAGS" FILE...).
TIDY_BUILD = scripts/static/tidy.sh
TIDY_FILES = scripts/static/tidy_files.sh $(STATIC_JOBS)

# Findings of cppcheck's warning, performance, portability and style classes;
# tree-wide suppressions are in .cppcheck-suppressions, single ones inline.
# System and third-party headers are read through cppcheck's own library
# descriptions rather than parsed.
CPPCHECK_LIBRARIES := googletest,posix,gnu,sdl,zlib
CPPCHECK = cppcheck --std=c++20 --quiet -j $(STATIC_JOBS) --enable=warning,performance,portability,style \
  --library=$(CPPCHECK_LIBRARIES) --inline-suppr --suppressions-list=.cppcheck-suppressions \
  --suppress='*:/usr/*' -i $(BUILD)/ --error-exitcode=1 --template='{file}:{line}: {severity} {id}: {message}'

# Program, tests and benchmarks, warnings as errors, and every test.
test-clang: deps-build deps-test deps-static
	cmake --preset clang >/dev/null
	cmake --build --preset clang
	ctest --preset clang

# The jobs are expanded once every fragment has added its own.
.SECONDEXPANSION:
test-tidy: $$(TIDY_JOBS)
test-cppcheck: $$(CPPCHECK_JOBS)

tidy-native: deps-build deps-test deps-static
	cmake --preset clang >/dev/null
	$(TIDY_BUILD) $(CLANG) $(STATIC_JOBS)

cppcheck-native: deps-build deps-test deps-static
	cmake --preset clang >/dev/null
	@mkdir -p $(CLANG)/cppcheck
	$(CPPCHECK) --project=$(CLANG)/compile_commands.json --cppcheck-build-dir=$(CLANG)/cppcheck
