# libFuzzer targets (fuzz/): `make fuzz` runs each for FUZZ_SECONDS on a
# scratch corpus seeded from fuzz/corpus/<target>/ and fails on a finding;
# `make fuzz-<target>` runs one; `make -j5 fuzz` runs them side by side.
# `make fuzz-corpus` merges that run into fuzz/corpus/; `make test` replays
# every checked-in corpus once. The fuzz targets' static checks join
# test-tidy and test-cppcheck.
FUZZ_BUILD := $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
FUZZ_NAMES := render_plane subdivide_square smooth_map dac_ports command_line

.PHONY: fuzz fuzz-build fuzz-corpus test-fuzz-replay tidy-fuzz cppcheck-fuzz $(addprefix fuzz-,$(FUZZ_NAMES))

# FFmpeg's libraries too: the command line's fuzz target reads the options
# of the build that writes video files.
fuzz-build: deps-fuzz deps-record
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

fuzz: $(addprefix fuzz-,$(FUZZ_NAMES))

$(addprefix fuzz-,$(FUZZ_NAMES)): fuzz-%: fuzz-build
	sh fuzz/run.sh $(FUZZ_BUILD) $* $(FUZZ_SECONDS)

test-fuzz-replay: fuzz-build
	ctest --preset fuzz

TEST_TARGETS += test-fuzz-replay
TIDY_JOBS += tidy-fuzz
CPPCHECK_JOBS += cppcheck-fuzz

# The fuzz targets are only in the fuzzing build, so they are checked
# through its database.
tidy-fuzz: deps-fuzz deps-static
	cmake --preset fuzz >/dev/null
	$(TIDY_BUILD) $(FUZZ_BUILD) $(STATIC_JOBS) fuzz

cppcheck-fuzz: deps-fuzz deps-static
	cmake --preset fuzz >/dev/null
	@mkdir -p $(FUZZ_BUILD)/cppcheck
	$(CPPCHECK) --project=$(FUZZ_BUILD)/compile_commands.json --cppcheck-build-dir=$(FUZZ_BUILD)/cppcheck \
	  --file-filter='*fuzz/*_fuzz.cc' --file-filter='*fuzz/guarded_block.cc' --file-filter='*fuzz/map_content.cc'

# Minimises the checked-in corpora anew from the seeds, the corpora and the
# last `make fuzz` run.
fuzz-corpus: fuzz-build
	sh fuzz/merge.sh $(FUZZ_BUILD) $(FUZZ_NAMES)
