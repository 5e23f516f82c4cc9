# The Windows build: cloudplane.exe, cross-compiled with Debian's mingw-w64
# through the CMake toolchain in cmake/, with SDL2, libpng, giflib and
# libwebp built static from Debian's source packages by
# scripts/windows/libraries.sh and cached in build/windows/libs; tested under
# Wine.
#
#   make windows                the libraries (once), the icon tool
#                               (natively), then build/windows/cloudplane.exe
#   make dist-windows           build/cloudplane-VERSION-windows-x86_64.zip:
#                               the .exe, README.txt (for Windows users)
#                               and LICENSE.txt
#   make test-windows           the Wine tests and the zip's
#                               (skipped, with a message, without wine)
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
# A changed toolchain file configures the build anew (CMake reads it only
# when the cache is made).
windows: windows-libs deps-build
	cmake --preset release >/dev/null
	cmake --build --preset release --target cloudplane_map_icon
	@if [ cmake/mingw-w64-x86_64-posix.cmake -nt $(WINDOWS)/CMakeCache.txt ]; then \
	  rm -rf $(WINDOWS)/CMakeCache.txt $(WINDOWS)/CMakeFiles; fi
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(WINDOWS_JOBS)
	@echo "$(WINDOWS_EXE): $$(stat -c %s $(WINDOWS_EXE)) bytes"

# The zip for Windows users (cmake/package_windows.cmake): the executable,
# and the README for Windows (packaging/windows/README.txt) and the licence
# as text files with Windows line ends.
WINDOWS_DIST_NAME = cloudplane-$(shell sed -n 's/^project.cloudplane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-windows-x86_64
WINDOWS_DIST := $(BUILD)/$(WINDOWS_DIST_NAME).zip
dist-windows: windows
	cpack --preset windows >/dev/null
	@echo "$(WINDOWS_DIST): $$(stat -c %s $(WINDOWS_DIST)) bytes"

# The Wine tests run cloudplane.exe in a Wine prefix of their own, made once
# (about 8 s) and kept in build/windows/wine; WINE names another wine.
WINE ?= wine
WINE_PREFIX := $(abspath $(WINDOWS))/wine
WINE_ENV := WINEPREFIX=$(WINE_PREFIX) WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

$(WINE_PREFIX)/system.reg:
	@echo "windows: making the Wine prefix $(WINE_PREFIX)"
	@$(WINE_ENV) wineboot -i >/dev/null 2>&1
	@$(WINE_ENV) wineserver -w

TEST_TARGETS += test-windows
test-windows: deps-build deps-test deps-windows-test
	@if command -v $(WINE) >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory windows $(WINE_PREFIX)/system.reg && \
	  cmake --build --preset release --target cloudplane cloudplane_wine_tests && \
	  $(WINE_ENV) CLOUDPLANE_WINE=$(WINE) CLOUDPLANE_WINDOWS_EXE=$(abspath $(WINDOWS_EXE)) \
	    $(RELEASE)/cloudplane_wine_tests && \
	  $(MAKE) --no-print-directory dist-windows && $(RELEASE)/cloudplane --list-options >$(WINDOWS)/options.tsv && \
	  $(RELEASE)/cloudplane --help >$(WINDOWS)/help.txt && \
	  sh tests/windows/dist_test.sh $(WINDOWS_DIST) $(WINDOWS_EXE) $(WINDOWS)/options.tsv $(WINDOWS)/help.txt; \
	else \
	  echo "test-windows: SKIPPED: $(WINE) is not installed, so cloudplane.exe was not built and run"; \
	fi

# The Windows forms are compiled only by the cross build: clang-tidy reads
# them for mingw-w64's target with its C++ headers and the Windows
# libraries' (nothing from the build machine's /usr/include; so they are
# built first), cppcheck with its Windows library description.
TIDY_JOBS += tidy-windows
CPPCHECK_JOBS += cppcheck-windows
WINDOWS_CHECK_FILES = $(wildcard host/platform/windows/*.cc host/*_windows.cc host/*/*_windows.cc host/*/*/*_windows.cc) \
  host/window/sdl/without_x11.cc
MINGW_CXX_INCLUDE = /usr/lib/gcc/x86_64-w64-mingw32/$(shell x86_64-w64-mingw32-g++-posix -dumpversion)/include/c++
WINDOWS_CHECK_FLAGS = --target=x86_64-w64-mingw32 -std=c++20 -nostdinc -isystem $(MINGW_CXX_INCLUDE) \
  -isystem $(MINGW_CXX_INCLUDE)/x86_64-w64-mingw32 -isystem $(MINGW_CXX_INCLUDE)/backward \
  -isystem $(shell clang++ -print-resource-dir)/include -isystem /usr/x86_64-w64-mingw32/include \
  -isystem $(WINDOWS_LIBS)/prefix/include -I.
tidy-windows: deps-windows deps-static windows-libs
	$(TIDY_FILES) "$(WINDOWS_CHECK_FLAGS)" $(WINDOWS_CHECK_FILES)

cppcheck-windows: deps-static
	$(CPPCHECK) --library=windows -D_WIN32 -I. $(WINDOWS_CHECK_FILES)
