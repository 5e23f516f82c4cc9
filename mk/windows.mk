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
WINDOWS_JOBS ?= $(shell nproc)

.PHONY: windows windows-libs windows-libs-refresh

windows-libs: deps-windows
	@JOBS=$(WINDOWS_JOBS) sh scripts/windows/libraries.sh $(WINDOWS_LIBS)

windows-libs-refresh: deps-windows
	@JOBS=$(WINDOWS_JOBS) sh scripts/windows/libraries.sh $(WINDOWS_LIBS) --refresh

# The windows preset: the toolchain file and the libraries' prefix.
windows: windows-libs
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(WINDOWS_JOBS)
	@echo "$(WINDOWS)/cloudplane_smoke.exe: $$(stat -c %s $(WINDOWS)/cloudplane_smoke.exe) bytes"
