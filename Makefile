# The front door: make run, make test, make bench.
#
# Every configuration is a preset in CMakePresets.json (release, sanitize,
# clang, fuzz, package, web, windows), built in build/<preset>. Each feature's own targets live
# in mk/*.mk with their own package list in scripts/deps/*.list; `deps-NAME`
# installs what scripts/deps/NAME.list names and is missing.
BUILD := build
RELEASE := $(BUILD)/release
SANITIZE := $(BUILD)/sanitize

.PHONY: all run test test-native bench build clean format deps

# A fragment that adds to the test run appends its target to TEST_TARGETS.
TEST_TARGETS := test-native
-include $(sort $(wildcard mk/*.mk))

all: build

deps-%:
	@sh scripts/install-deps.sh $*

# The tests decode the recordings with the libraries that wrote them.
deps-test: deps-record

# Every feature's packages at once.
deps:
	@sh scripts/install-deps.sh

# The program alone: what the window needs and nothing for the tests.
build: deps-build
	cmake --preset release >/dev/null
	cmake --build --preset release --target cloudplane

run: build
	$(RELEASE)/cloudplane $(ARGS)

test: $(TEST_TARGETS)

# The configure step runs every time: cheap, and it picks up the test
# packages that deps-test may just have installed.
test-native: deps-build deps-test
	cmake --preset release >/dev/null
	cmake --build --preset release
	ctest --preset release
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize
	ctest --preset sanitize

bench: deps-build deps-test
	cmake --preset release >/dev/null
	cmake --build --preset release
	$(RELEASE)/cloudplane_bench

format:
	clang-format -i $$(git ls-files '*.h' '*.cc')

clean:
	rm -rf $(BUILD)
