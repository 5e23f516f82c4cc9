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
#      documents the installed program's options, formats and window keys;
#      the desktop entries (the program's and the desktop screensavers') and
#      the metainfo validate, the metainfo without the network; each shell's
#      completions load and complete;
#   4. `make uninstall` leaves the DESTDIR empty;
#   5. the two .debs hold the same files between them, each those that
#      tree.txt gives it (a line's second word names cloudplane-record, else
#      the file is cloudplane's); cloudplane depends on the libraries a
#      window needs and on none of the recording modules', which
#      cloudplane-record depends on (with the same version of cloudplane),
#      and cloudplane recommends it; lintian --pedantic finds no error and
#      no warning in either;
#   6. as root, dpkg installs cloudplane alone into a throw-away root (its
#      database holds the host's own entries for the packages'
#      dependencies): the program runs from there and a recording says in a
#      line that its module is missing; then cloudplane-record, and the
#      recording is made; the purge leaves nothing but that database.
#
# Usage: install_test.sh PACKAGE_BUILD MAKE   (the package preset's build,
# with its .debs already made; the make that runs install and uninstall)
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
sed "s#LIBDIR#$libdir#" "$here/tree.txt" >"$work/tree.txt"
awk '{ print $1 }' "$work/tree.txt" | sort >"$work/tree"
for package in cloudplane cloudplane-record; do
  awk -v package=$package '($2 == "" ? "cloudplane" : $2) == package { print $1 }' "$work/tree.txt" |
    sort >"$work/tree.$package"
done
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
sh "$here/man_page_lists.sh" keys "$program" "$work/cloudplane.6" >/dev/null
step "the manual page renders without warnings and documents every option, format and key"
desktop=$root/usr/share/applications/org.cloudplane.cloudplane.desktop
screensaver=$root/usr/share/applications/screensavers/cloudplane.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
desktop-file-validate "$screensaver" || fail "desktop-file-validate: the screensaver's entry"
grep -qx 'Exec=cloudplane' "$desktop" && grep -qx 'Icon=org.cloudplane.cloudplane' "$desktop" ||
  fail "the desktop entry does not start the installed program with the installed icon"
grep -qx 'Exec=cloudplane --root' "$screensaver" && grep -qx 'Categories=Screensaver;' "$screensaver" ||
  fail "the screensaver's entry does not start the program as a screensaver"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.cloudplane.cloudplane.metainfo.xml" \
  >"$work/appstream.log" || fail "appstreamcli: $(cat "$work/appstream.log")"
step "desktop-file-validate (both entries) and appstreamcli validate --no-net --pedantic pass"
"$program" --list-options >"$work/options"
sh "$here/completions_test.sh" "$root/usr/share" "$work/options" >"$work/completions.log" ||
  fail "completions: $(cat "$work/completions.log")"
step "bash, zsh and fish complete $(wc -l <"$work/completions.log") lines"

# 4. Uninstalled, with one file removed by hand before: that one is told as
# not there, every other as removed.
gone=usr/share/fish/vendor_completions.d/cloudplane.fish
rm "$root/$gone"
$make -s -C "$top" uninstall INSTALL_PRESET=package DESTDIR="$root" >"$work/uninstall.log"
[ -z "$(find "$root" -mindepth 1)" ] || fail "make uninstall left: $(find "$root" -mindepth 1)"
grep -qx "not there: $root/$gone" "$work/uninstall.log" && ! grep -q "^removed $root/$gone\$" "$work/uninstall.log" ||
  fail "make uninstall does not tell the file it did not find: $(cat "$work/uninstall.log")"
[ "$(grep -c "^removed $root/usr/.*[^/]\$" "$work/uninstall.log")" -eq "$(($(wc -l <"$work/tree") - 1))" ] ||
  fail "make uninstall does not tell each file it removed: $(cat "$work/uninstall.log")"
step "make uninstall removed every file and folder it installed, and told the one it did not find"

# 5. The packages.
deb=$(ls "$build"/cloudplane_"$version"_*.deb)
record=$(ls "$build"/cloudplane-record_"$version"_*.deb)
for package in cloudplane cloudplane-record; do
  file=$(ls "$build"/${package}_"$version"_*.deb)
  dpkg-deb --contents "$file" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/packaged.$package"
  diff -u "$work/tree.$package" "$work/packaged.$package" ||
    fail "$package's files are not those tests/install/tree.txt gives it"
  lintian --pedantic --display-info --display-experimental "$file" >"$work/lintian.log" 2>/dev/null || true
  sed "s/^/test-install: lintian: $package: /" "$work/lintian.log"
  ! grep -q '^[EW]:' "$work/lintian.log" || fail "lintian reports errors or warnings in $package"
done
depends=$(dpkg-deb --field "$deb" Depends)
recordDepends=$(dpkg-deb --field "$record" Depends)
for library in libc6 libpng16-16 libsdl2-2.0-0 libx11-6; do
  echo "$depends, " | grep -q "$library[ ,]" || fail "cloudplane does not depend on $library: $depends"
done
for library in libavformat libavcodec libavutil libswscale libwebp libavif; do
  ! echo "$depends" | grep -q "$library" || fail "cloudplane depends on $library: $depends"
done
for library in libavformat59 libavcodec59 libswscale6 libwebpmux3 libavif15 "cloudplane (= $version)"; do
  echo "$recordDepends, " | grep -qF "$library" || fail "cloudplane-record does not depend on $library: $recordDepends"
done
[ "$(dpkg-deb --field "$deb" Recommends)" = cloudplane-record ] ||
  fail "cloudplane recommends '$(dpkg-deb --field "$deb" Recommends)', not cloudplane-record"
step "$(basename "$deb"): Depends: $depends; Recommends: cloudplane-record"
step "$(basename "$record"): Depends: $recordDepends"

# 6. Installed and purged in a throw-away root.
if [ "$(id -u)" -ne 0 ]; then
  step "SKIPPED: the throw-away root install needs root"
  exit 0
fi
target=$work/target
admin=$target/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
for dependency in $(echo "$depends, $recordDepends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep -vx cloudplane |
  sort -u); do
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
echo x | "$target/usr/bin/cloudplane" --headless --record "$work/packaged.mp4" 2>"$work/record.log" &&
  fail "a recording without cloudplane-record succeeded"
missing=$(grep -c . "$work/record.log")
grep -q '^cloudplane: cannot record video: cannot find cloudplane-video.so .*; the package cloudplane-record has it$' \
  "$work/record.log" && [ "$missing" -eq 1 ] ||
  fail "a recording without cloudplane-record: $(cat "$work/record.log")"
step "cloudplane alone in a throw-away root: the program runs, a recording says: $(cat "$work/record.log")"
dpkg --root="$target" --log="$work/dpkg.log" --install "$record" >"$work/dpkg.out" 2>&1 ||
  fail "dpkg --install: $(cat "$work/dpkg.out")"
for recording in packaged.mp4 packaged.webp; do
  echo x | "$target/usr/bin/cloudplane" --headless --record "$work/$recording" --size 320x240 2>"$work/record.log" ||
    fail "recording $recording with cloudplane-record failed: $(cat "$work/record.log")"
done
dpkg --root="$target" --log="$work/dpkg.log" --purge cloudplane-record cloudplane >"$work/dpkg.out" 2>&1 ||
  fail "dpkg --purge: $(cat "$work/dpkg.out")"
left=$(find "$target" -mindepth 1 ! -path "$admin" ! -path "$admin/*" ! -path "$target/var" ! -path "$target/var/lib")
[ -z "$left" ] || fail "the purge left: $left"
step "with cloudplane-record the recordings are made; the purge of both left nothing"
