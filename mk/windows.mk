# The Windows build: cloudplane.exe, cross-compiled with Debian's mingw-w64
# through the CMake toolchain in cmake/, with SDL2, libpng and giflib built
# static from Debian's source packages by scripts/windows/libraries.sh and
# cached in build/windows/libs; tested under Wine.
#
#   make windows                the libraries (once), the icon tool
#                               (natively), then build/windows/cloudplane.exe
#   make dist-windows           build/cloudplane-VERSION-windows-x86_64.zip:
#                               the .exe, README.txt and LICENSE.txt
#   make test-windows           the Wine tests (skipped, with a message,
#                               without wine)
#   make windows-libs-refresh   ask the archive again and rebuild the
#                               libraries it serves in newer versions
#
# WINDOWS_JOBS sets how many compilers run at once (default: every core).
WINDOWS := $(BUILD)/windows
WINDOWS_LIBS := $(WINDOWS)/libs
WINDOWS_EXE := $(WINDOWS)/cloudplane.exe
WINDOWS_JOBS ?= $(shell nproc)

.PHONY: windows windows-libs windows-libs-refresh dist-windows test-windows

windows-libs: deps-windows
	@JOBS=$(WINDOWS_JOBS) sh scripts/windows/libraries.sh $(WINDOWS_LIBS)

windows-libs-refresh: deps-windows
	@JOBS=$(WINDOWS_JOBS) sh scripts/windows/libraries.sh $(WINDOWS_LIBS) --refresh

# The windows preset: the toolchain file, the libraries' prefix and the
# native icon tool.
windows: windows-libs deps-build
	cmake --preset release >/dev/null
	cmake --build --preset release --target cloudplane_map_icon
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(WINDOWS_JOBS)
	@echo "$(WINDOWS_EXE): $$(stat -c %s $(WINDOWS_EXE)) bytes"
