# libFuzzer targets (fuzz/): `make fuzz` runs each for FUZZ_SECONDS on a
# scratch corpus seeded from fuzz/corpus/<target>/ and fails on a finding;
# `make fuzz-<target>` runs one; `make -j5 fuzz` runs them side by side.
# `make fuzz-corpus` merges that run into fuzz/corpus/; `make test` replays
# every checked-in corpus once.
FUZZ_BUILD := $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
FUZZ_NAMES := render_plane subdivide_square smooth_map dac_ports command_line

.PHONY: fuzz fuzz-build fuzz-corpus test-fuzz-replay $(addprefix fuzz-,$(FUZZ_NAMES))

$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCLOUDPLANE_FUZZ=ON

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD)

fuzz: $(addprefix fuzz-,$(FUZZ_NAMES))

$(addprefix fuzz-,$(FUZZ_NAMES)): fuzz-%: fuzz-build
	sh fuzz/run.sh $(FUZZ_BUILD) $* $(FUZZ_SECONDS)

test-fuzz-replay: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j4

TEST_TARGETS += test-fuzz-replay

# Minimises the checked-in corpora anew from the seeds, the corpora and the
# last `make fuzz` run.
fuzz-corpus: fuzz-build
	sh fuzz/merge.sh $(FUZZ_BUILD) $(FUZZ_NAMES)
