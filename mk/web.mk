# The browser host. make web builds web/dist/ (index.html, cloudplane.js,
# cloudplane.wasm) with emscripten; make run-web serves that folder on
# 127.0.0.1 at a free port and prints the address; make test-web runs the
# browser tests in chromium when node and chromium are there; make bench-web
# gives the page's main-thread time a frame in headless chromium.
WEB_BUILD := $(BUILD)/web
WEB_DIST := web/dist
# Debian's emcc finds its JavaScript parser through NODE_PATH when the node on
# PATH is not Debian's own; with Debian's node it changes nothing.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web run-web test-web bench-web

$(WEB_BUILD)/build.ninja: | deps
	$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

web: deps $(WEB_BUILD)/build.ninja
	$(WEB_ENV) cmake --build $(WEB_BUILD)

run-web: web
	@echo "cloudplane: serving $(WEB_DIST) on 127.0.0.1; Ctrl+C stops"
	@python3 -u -m http.server --bind 127.0.0.1 --directory $(WEB_DIST) 0

TEST_TARGETS += test-web
test-web: web build
	@CLOUDPLANE_SCREEN_CRCS=$(abspath $(RELEASE))/cloudplane_screen_crcs \
	  CLOUDPLANE_WEB_ARTEFACTS=$(abspath $(BUILD))/web-tests sh web/tests/run.sh

bench-web: web
	@sh web/tests/run.sh frame_cost.mjs
