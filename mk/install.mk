# Installing the program and its Debian package.
#
#   make install      build and install under PREFIX (default /usr/local), or
#                     DESTDIR/PREFIX; `make install PREFIX=~/.local` for one user
#   make uninstall    remove what the last `make install` installed (from the
#                     build's install_manifest.txt) and the folders it made;
#                     give it the install's DESTDIR; a file already gone is
#                     told as not there, never as removed
#   make deb          build/package/cloudplane_VERSION_ARCH.deb with CPack
#   make test-install install into a temporary DESTDIR and check the tree,
#                     run the installed program, check the manual page, the
#                     desktop entry, the metainfo and the completions, build
#                     the .deb, check it with lintian and install it in a
#                     throw-away root
PREFIX ?= /usr/local
# The build that make install and make uninstall use: the package's, which
# is hardened and has no tests (build/package; make deb sets its prefix back
# to /usr).
INSTALL_PRESET ?= package
INSTALL_BUILD = $(BUILD)/$(INSTALL_PRESET)
PACKAGE := $(BUILD)/package

.PHONY: install uninstall deb test-install
TEST_TARGETS += test-install

install: deps-build deps-record
	cmake --preset $(INSTALL_PRESET) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	cmake --build --preset $(INSTALL_PRESET) --target cloudplane cloudplane_packaging
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD)

# Files first, then the folders the installs made, deepest first, where
# they are empty; with the DESTDIR of the install.
uninstall:
	@manifest=$(INSTALL_BUILD)/install_manifest.txt; \
	if [ ! -f $$manifest ]; then echo "cloudplane: nothing to uninstall: $$manifest is not there" >&2; exit 1; fi; \
	while IFS= read -r file || [ -n "$$file" ]; do [ -e "$(DESTDIR)$$file" ] && found=1; done < $$manifest; \
	if [ -z "$${found-}" ]; then \
	  echo "cloudplane: nothing of $$manifest is installed under DESTDIR='$(DESTDIR)' (give the install's DESTDIR)" >&2; \
	  exit 1; fi; \
	while IFS= read -r file || [ -n "$$file" ]; do \
	  if [ -e "$(DESTDIR)$$file" ] || [ -L "$(DESTDIR)$$file" ]; then \
	    rm -f "$(DESTDIR)$$file" && echo "removed $(DESTDIR)$$file"; \
	  else echo "not there: $(DESTDIR)$$file"; fi; done < $$manifest; \
	if [ -f $(INSTALL_BUILD)/install_folders.txt ]; then \
	  sort -r -u $(INSTALL_BUILD)/install_folders.txt | while IFS= read -r folder; do \
	    rmdir "$(DESTDIR)$$folder" 2>/dev/null && echo "removed $(DESTDIR)$$folder/"; done; true; fi; \
	rm -f $$manifest $(INSTALL_BUILD)/install_folders.txt

deb: deps-build deps-record deps-install
	cmake --preset package -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build --preset package
	cpack --preset package
	@ls $(PACKAGE)/cloudplane_*.deb

test-install: deb deps-test
	sh tests/install/install_test.sh $(PACKAGE) "$(MAKE)"
