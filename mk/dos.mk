# The DOS build: CLOUD.COM from the program's own sources and dos/, compiled
# by the system g++ for 16-bit real mode; the DOSBox tests and a DOSBox window.
#
#   make dos        build/dos/CLOUD.COM (and the test programs)
#   make run-dos    CLOUD.COM in a 4:3 DOSBox window, at DOS_CYCLES (DOSBox's
#                   cycles setting; default "fixed 10350", at which the flight
#                   runs at about the VGA's 70 frames a second, 43.5 s) and
#                   DOS_SCALER (default normal3x: a 960x720 window)
#   make test-dos   the DOSBox tests (skipped, with a message, without dosbox)
#   make bench-dos  frames per second in DOSBox at cycles=max, fixed 25000
#                   and DOS_CYCLES

DOS := $(BUILD)/dos
DOS_CXX ?= g++
DOS_CXXFLAGS := -std=c++20 -m16 -march=i386 -ffreestanding -fbuiltin -fno-exceptions -fno-rtti -nostdlib \
  -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-pic -fno-stack-protector -fcf-protection=none \
  -mpreferred-stack-boundary=2 -mstringop-strategy=libcall -O2 -ffunction-sections -fdata-sections \
  -Wall -Wextra -Wpedantic -Wshadow -Werror -I. -MMD -MP
DOS_LDFLAGS := -m elf_i386 -T dos/com.ld --gc-sections

# The program's own procedures, unchanged, as every build compiles them
# (cmake/program_sources.cmake), and the DOS platform under them.
DOS_PROGRAM := $(shell sh scripts/source_list.sh CLOUDPLANE_PROGRAM_SOURCES)
ifeq ($(DOS_PROGRAM),)
$(error mk/dos.mk: scripts/source_list.sh found no CLOUDPLANE_PROGRAM_SOURCES)
endif
DOS_PLATFORM := dos/start.S dos/dos_pc.cc dos/runtime.cc dos/kernel_choice.cc
DOS_COMMON := $(DOS_PROGRAM) $(DOS_PLATFORM)
dos_objects = $(patsubst %,$(DOS)/obj/%.o,$(1))

# In real mode a string instruction addresses through SI/DI and counts in CX
# unless it carries the 32-bit address prefix, which gas leaves out when the
# compiler writes one without operands; such an object is refused.
dos_check_string_ops = if objdump -d -m i8086 $@ | grep -E '(movs|stos|lods|scas|cmps)[a-z]* .*\(%[sd]i\)'; then \
  echo "$@: a string instruction with 16-bit addressing" >&2; rm -f $@; exit 1; fi

dos_link = @echo "dos: $@" && ld $(DOS_LDFLAGS) -o $@ $(filter %.o,$^)

DOS_SHIPPED := $(DOS)/CLOUD.COM
# Built only for the tests: a screen capture at a given frame, a run that
# leaves too little memory for the work blocks, and one with a key typed ahead.
DOS_TEST_PROGRAMS := $(DOS)/CLOUDCAP.COM $(DOS)/CLOUDLOW.COM $(DOS)/CLOUDKEY.COM

.PHONY: dos run-dos test-dos bench-dos tidy-dos cppcheck-dos
TEST_TARGETS += test-dos

dos: $(DOS_SHIPPED) $(DOS_TEST_PROGRAMS)
	@echo "$(DOS_SHIPPED): $$(stat -c %s $(DOS_SHIPPED)) bytes"

$(DOS)/obj/%.cc.o: %.cc mk/dos.mk | deps-build deps-dos
	@mkdir -p $(dir $@)
	@echo "dos: $<"
	@$(DOS_CXX) $(DOS_CXXFLAGS) -c $< -o $@
	@$(dos_check_string_ops)

$(DOS)/obj/%.S.o: %.S mk/dos.mk | deps-build deps-dos
	@mkdir -p $(dir $@)
	@echo "dos: $<"
	@$(DOS_CXX) -m16 -march=i386 -c $< -o $@

$(DOS)/CLOUD.COM: $(call dos_objects,$(DOS_COMMON) dos/main.cc) dos/com.ld
	$(dos_link)

$(DOS)/CLOUDCAP.COM: $(call dos_objects,$(DOS_COMMON) tests/dos/cloudcap.cc tests/dos/command_tail.cc) dos/com.ld
	$(dos_link)

$(DOS)/CLOUDLOW.COM: $(call dos_objects,$(DOS_COMMON) tests/dos/cloudlow.cc tests/dos/command_tail.cc) dos/com.ld
	$(dos_link)

$(DOS)/CLOUDKEY.COM: $(call dos_objects,$(DOS_COMMON) tests/dos/cloudkey.cc) dos/com.ld
	$(dos_link)

-include $(shell find $(DOS)/obj -name '*.d' 2>/dev/null)

DOS_CYCLES ?= fixed 10350
DOS_SCALER ?= normal3x

run-dos: $(DOS_SHIPPED)
	@DOSBOX_SCALER=$(DOS_SCALER) sh dos/dosbox.sh window "$(DOS_CYCLES)" $(DOS_SHIPPED)

test-dos: dos deps-build deps-test
	@if command -v dosbox >/dev/null 2>&1; then \
	  cmake --preset release >/dev/null && \
	  cmake --build --preset release --target cloudplane cloudplane_dos_tests && \
	  CLOUDPLANE_DOS_DIR=$(abspath $(DOS)) $(RELEASE)/tests/dos/cloudplane_dos_tests; \
	else \
	  echo "test-dos: SKIPPED: dosbox is not installed, so the DOSBox tests did not run"; \
	fi

bench-dos: $(DOS_SHIPPED) $(DOS_TEST_PROGRAMS)
	sh dos/bench.sh $(DOS) max "fixed 25000" "$(DOS_CYCLES)"

# The DOS platform is compiled only by the 16-bit build; clang-tidy reads it
# with that build's flags, cppcheck as plain files.
TIDY_JOBS += tidy-dos
CPPCHECK_JOBS += cppcheck-dos
DOS_CHECK_FLAGS := -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -I.
DOS_CHECK_FILES = $(filter %.cc,$(DOS_PLATFORM)) dos/main.cc $(wildcard tests/dos/cloud*.cc) tests/dos/command_tail.cc
tidy-dos: deps-dos deps-static
	$(TIDY_FILES) "$(DOS_CHECK_FLAGS)" $(DOS_CHECK_FILES)

cppcheck-dos: deps-static
	$(CPPCHECK) -I. $(DOS_CHECK_FILES)
