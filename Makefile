# The front door: make run, make test, make bench.
BUILD ?= build
GENERATOR := -G Ninja
RELEASE := $(BUILD)/release
SANITIZE := $(BUILD)/sanitize

.PHONY: all run test test-native bench deps build clean format

# Each feature's own targets live in mk/*.mk; a fragment that adds to the test
# run appends its target to TEST_TARGETS.
TEST_TARGETS := test-native
-include $(sort $(wildcard mk/*.mk))

all: build

deps:
	@sh scripts/install-deps.sh

$(RELEASE)/build.ninja: | deps
	cmake -S . -B $(RELEASE) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

$(SANITIZE)/build.ninja: | deps
	cmake -S . -B $(SANITIZE) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLOUDPLANE_SANITIZE=ON -DCLOUDPLANE_BENCH=OFF

build: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE)

run: build
	$(RELEASE)/cloudplane $(ARGS)

test: $(TEST_TARGETS)

test-native: deps $(RELEASE)/build.ninja $(SANITIZE)/build.ninja
	cmake --build $(RELEASE)
	cd $(RELEASE) && ctest --output-on-failure -j4
	cmake --build $(SANITIZE)
	cd $(SANITIZE) && ctest --output-on-failure -j4

bench: build
	$(RELEASE)/cloudplane_bench

format:
	clang-format -i $$(git ls-files '*.h' '*.cc')

clean:
	rm -rf $(BUILD)
