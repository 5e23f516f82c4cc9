# The browser host. make web builds web/dist/ (index.html, cloudplane.js,
# cloudplane.wasm) with emscripten (the web preset); make run-web serves
# that folder on 127.0.0.1 at a free port and prints the address; make
# test-web runs the browser tests in chromium when node and chromium are
# there; make bench-web gives the page's main-thread time a frame in headless
# chromium. The browser host's static checks join test-tidy and test-cppcheck.
WEB_BUILD := $(BUILD)/web
WEB_DIST := web/dist
# Debian's emcc finds its JavaScript parser through NODE_PATH when the node on
# PATH is not Debian's own; with Debian's node it changes nothing.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web run-web test-web bench-web tidy-web cppcheck-web

web: deps-web
	$(WEB_ENV) cmake --preset web >/dev/null
	$(WEB_ENV) cmake --build --preset web

run-web: web
	@echo "cloudplane: serving $(WEB_DIST) on 127.0.0.1; Ctrl+C stops"
	@python3 -u -m http.server --bind 127.0.0.1 --directory $(WEB_DIST) 0

TEST_TARGETS += test-web
test-web: web deps-build deps-test
	cmake --preset release >/dev/null
	cmake --build --preset release --target cloudplane cloudplane_screen_crcs
	@CLOUDPLANE_SCREEN_CRCS=$(abspath $(RELEASE))/cloudplane_screen_crcs \
	  CLOUDPLANE_BIOS_KEYS=$(abspath $(WEB_BUILD))/web/bios_keys.js \
	  CLOUDPLANE_WEB_ARTEFACTS=$(abspath $(BUILD))/web-tests sh web/tests/run.sh

bench-web: web
	@sh web/tests/run.sh frame_cost.mjs

# The browser host is compiled only by emcc; clang-tidy reads it with emcc's
# own flags (target, sysroot, defines), less its LLVM back-end options.
TIDY_JOBS += tidy-web
CPPCHECK_JOBS += cppcheck-web
WEB_TIDY_FILES = $(wildcard web/host/*.cc web/tools/*.cc)
tidy-web: deps-web deps-static
	$(TIDY_FILES) "$$($(WEB_ENV) em++ --cflags | sed -E 's/-mllvm [^ ]+//g') -std=c++20 -I." $(WEB_TIDY_FILES)

cppcheck-web: deps-static
	$(CPPCHECK) -I. $(WEB_TIDY_FILES)
