#!/bin/sh
# The install and the Debian package, checked as a user gets them:
#
#   1. `make install` into a temporary DESTDIR (prefix /usr) installs exactly
#      the files of tests/install/tree.txt, with the right modes; the icons
#      are PNGs of their sizes, the manual page is compressed as Debian
#      wants (gzip -9n);
#   2. the installed program runs: --version, a headless run whose screenshot
#      equals the build's, and a window run (SDL's dummy driver) that finds
#      its module where it is installed;
#   3. the manual page renders without a warning (groff -ww, man -l) and
#      documents the installed program's options; the desktop entry and the
#      metainfo validate; each shell's completions load and complete;
#   4. `make uninstall` leaves the DESTDIR empty;
#   5. the .deb holds the same files, depends on the libraries it links, and
#      lintian --pedantic finds no error and no warning;
#   6. as root, dpkg installs it into a throw-away root (its database holds
#      the host's own entries for the package's dependencies), the program
#      runs from there, and the purge leaves nothing but that database.
#
# Usage: install_test.sh PACKAGE_BUILD MAKE   (the package preset's build,
# with its .deb already made; the make that runs install and uninstall)
set -eu
build=$(cd "$1" && pwd)
make=$2
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { echo "test-install: $*"; }
fail() {
  echo "test-install: FAILED: $*" >&2
  exit 1
}

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
libdir=$(cache CMAKE_INSTALL_LIBDIR)
version=$(cache CMAKE_PROJECT_VERSION)
sed "s#LIBDIR#$libdir#" "$here/tree.txt" | sort >"$work/tree"
files_of() { (cd "$1" && find . ! -type d | sed 's#^\./##' | sort); }

# 1. The tree.
root=$work/root
mkdir "$root"
$make -s -C "$top" install INSTALL_PRESET=package PREFIX=/usr DESTDIR="$root" >"$work/install.log" ||
  fail "make install: $(cat "$work/install.log")"
files_of "$root" >"$work/installed"
diff -u "$work/tree" "$work/installed" || fail "the installed files are not those of tests/install/tree.txt"
[ -z "$(find "$root" -type f ! -perm 644 ! -path "$root/usr/bin/cloudplane")" ] &&
  [ -n "$(find "$root/usr/bin/cloudplane" -perm 755)" ] || fail "modes: $(find "$root" -type f -printf '%m %P\n')"
for size in 48 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x$size/apps/org.cloudplane.cloudplane.png" |
    grep -q "PNG image data, $size x $size," || fail "the $size px icon is not a $size x $size PNG"
done
page=$root/usr/share/man/man6/cloudplane.6.gz
[ "$(od -An -tx1 -N10 "$page" | tr -d ' ')" = 1f8b0800000000000203 ] ||
  fail "the manual page is not compressed with gzip -9n"
step "installed $(wc -l <"$work/installed") files as tests/install/tree.txt lists them"

# 2. The installed program.
program=$root/usr/bin/cloudplane
[ "$("$program" --version)" = "cloudplane $version" ] || fail "--version says '$("$program" --version)'"
"$program" --headless --screenshot "0:$work/installed.png" </dev/null 2>/dev/null || fail "a headless run failed"
"$build/cloudplane" --headless --screenshot "0:$work/built.png" </dev/null 2>/dev/null
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed program's screenshot differs from the build's"
SDL_VIDEODRIVER=dummy "$program" --fps max --screenshot "0:$work/window.png" 2>"$work/window.log" ||
  fail "a window run failed: $(cat "$work/window.log")"
cmp -s "$work/window.png" "$work/built.png" || fail "the window run's screenshot differs"
for recording in run.mp4 run.webp; do
  echo x | "$program" --headless --record "$work/$recording" --size 320x240 2>"$work/record.log" ||
    fail "recording $recording failed: $(cat "$work/record.log")"
done
step "the installed program runs: --version, headless, a window and recordings with their modules from $libdir/cloudplane"

# 3. The manual page, the desktop entry, the metainfo, the completions.
zcat "$page" >"$work/cloudplane.6"
groff -ww -z -man "$work/cloudplane.6" 2>"$work/groff.log" && [ ! -s "$work/groff.log" ] ||
  fail "groff: $(cat "$work/groff.log")"
MANWIDTH=80 man -l "$page" >"$work/man.txt" 2>"$work/man.log" && [ ! -s "$work/man.log" ] ||
  fail "man -l: $(cat "$work/man.log")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
  grep -qx "$section" "$work/man.txt" || fail "the manual page has no $section"
done
sh "$here/man_page_lists.sh" options "$program" "$work/cloudplane.6" >/dev/null
sh "$here/man_page_lists.sh" formats "$program" "$work/cloudplane.6" >/dev/null
step "the manual page renders without warnings and documents every option and format"
desktop=$root/usr/share/applications/org.cloudplane.cloudplane.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=cloudplane' "$desktop" && grep -qx 'Icon=org.cloudplane.cloudplane' "$desktop" ||
  fail "the desktop entry does not start the installed program with the installed icon"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.cloudplane.cloudplane.metainfo.xml" \
  >"$work/appstream.log" || fail "appstreamcli: $(cat "$work/appstream.log")"
step "desktop-file-validate and appstreamcli validate --pedantic pass"
"$program" --list-options >"$work/options"
sh "$here/completions_test.sh" "$root/usr/share" "$work/options" >"$work/completions.log" ||
  fail "completions: $(cat "$work/completions.log")"
step "bash, zsh and fish complete $(wc -l <"$work/completions.log") lines"

# 4. Uninstalled.
$make -s -C "$top" uninstall INSTALL_PRESET=package DESTDIR="$root" >/dev/null
[ -z "$(find "$root" -mindepth 1)" ] || fail "make uninstall left: $(find "$root" -mindepth 1)"
step "make uninstall removed every file and folder it installed"

# 5. The package.
deb=$(ls "$build"/cloudplane_"$version"_*.deb)
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/packaged"
diff -u "$work/tree" "$work/packaged" || fail "the package's files are not those of tests/install/tree.txt"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libpng16-16 libsdl2-2.0-0 libavformat59 libavcodec59 libswscale6 libwebpmux3; do
  echo "$depends" | grep -q "$library " || fail "the package does not depend on $library: $depends"
done
lintian --pedantic --display-info --display-experimental "$deb" >"$work/lintian.log" 2>/dev/null || true
sed 's/^/test-install: lintian: /' "$work/lintian.log"
! grep -q '^[EW]:' "$work/lintian.log" || fail "lintian reports errors or warnings"
step "$(basename "$deb"): the same files, Depends: $depends"

# 6. Installed and purged in a throw-away root.
if [ "$(id -u)" -ne 0 ]; then
  step "SKIPPED: the throw-away root install needs root"
  exit 0
fi
target=$work/target
admin=$target/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
for dependency in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u); do
  if dpkg-query --status "$dependency" >"$work/stanza" 2>/dev/null; then
    cat "$work/stanza" >>"$admin/status" && echo >>"$admin/status"
    touch "$admin/info/$(dpkg-query --show --showformat='${binary:Package}' "$dependency").list"
  fi
done
dpkg --root="$target" --log="$work/dpkg.log" --install "$deb" >"$work/dpkg.out" 2>&1 ||
  fail "dpkg --install: $(cat "$work/dpkg.out")"
[ "$("$target/usr/bin/cloudplane" --version)" = "cloudplane $version" ] &&
  "$target/usr/bin/cloudplane" --headless --screenshot "0:$work/packaged.png" </dev/null 2>/dev/null &&
  cmp -s "$work/packaged.png" "$work/built.png" || fail "the packaged program does not run as the built one"
dpkg --root="$target" --log="$work/dpkg.log" --purge cloudplane >"$work/dpkg.out" 2>&1 ||
  fail "dpkg --purge: $(cat "$work/dpkg.out")"
left=$(find "$target" -mindepth 1 ! -path "$admin" ! -path "$admin/*" ! -path "$target/var" ! -path "$target/var/lib")
[ -z "$left" ] || fail "the purge left: $left"
step "dpkg installed the package in a throw-away root, the program ran there, the purge left nothing"
