# The Windows cross build: Debian's mingw-w64 through the CMake toolchain in
# cmake/, with SDL2, libpng and giflib built static from Debian's source
# packages by scripts/windows/libraries.sh and cached in build/windows/libs.
#
#   make windows                the libraries (once), then
#                               build/windows/cloudplane_smoke.exe, a check
#                               of the compiler and libraries
#   make windows-libs-refresh   ask the archive again and rebuild the
#                               libraries it serves in newer versions
#
# WINDOWS_JOBS sets how many compilers run at once (default: every core).
WINDOWS := $(BUILD)/windows
WINDOWS_LIBS := $(WINDOWS)/libs
WINDOWS_TOOLCHAIN := cmake/mingw-w64-x86_64-posix.cmake
WINDOWS_JOBS ?= $(shell nproc)

.PHONY: windows windows-deps windows-libs windows-libs-refresh

windows-deps:
	@sh scripts/install-deps.sh windows

windows-libs: windows-deps
	@JOBS=$(WINDOWS_JOBS) sh scripts/windows/libraries.sh $(WINDOWS_LIBS)

windows-libs-refresh: windows-deps
	@JOBS=$(WINDOWS_JOBS) sh scripts/windows/libraries.sh $(WINDOWS_LIBS) --refresh

$(WINDOWS)/build.ninja: | windows-libs
	cmake -S . -B $(WINDOWS) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath $(WINDOWS_TOOLCHAIN)) -DCLOUDPLANE_WINDOWS_PREFIX=$(abspath $(WINDOWS_LIBS))/prefix

windows: windows-libs $(WINDOWS)/build.ninja
	cmake --build $(WINDOWS) -j $(WINDOWS_JOBS)
	@echo "$(WINDOWS)/cloudplane_smoke.exe: $$(stat -c %s $(WINDOWS)/cloudplane_smoke.exe) bytes"
