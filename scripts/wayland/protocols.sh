#!/bin/sh
# Puts the Wayland protocols the wallpaper speaks into DIR, for the build to
# generate their code with wayland-scanner:
#
#   sh scripts/wayland/protocols.sh DIR
#
# wlr-layer-shell-unstable-v1.xml (a surface on the desktop's background
# layer) ships in no Debian binary package, so it comes from the wlroots
# source package that the Debian archive serves for this release (the
# archive that apt's own sources name, or CLOUDPLANE_DEBIAN_MIRROR), fetched
# through a deb-src entry in DIR/apt that only this script reads (the
# system's apt sources, lists and caches are not touched) and unpacked with
# Debian's patches. xdg-shell.xml, whose popups the layer shell names, is
# the wayland-protocols package's. Fetched once: while DIR holds both files,
# a run asks the archive nothing.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
mkdir -p "$1"
DIR=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LAYER_SHELL=wlr-layer-shell-unstable-v1.xml
XDG_SHELL=/usr/share/wayland-protocols/stable/xdg-shell/xdg-shell.xml
APT=$DIR/apt

fail() {
  echo "cloudplane: $*" >&2
  exit 1
}

[ -f "$XDG_SHELL" ] || fail "$XDG_SHELL is missing (the wayland-protocols package has it)"
cp "$XDG_SHELL" "$DIR/xdg-shell.xml"
if [ -f "$DIR/$LAYER_SHELL" ]; then
  echo "wayland protocols (cached in $DIR): $(cat "$DIR/layer-shell.version")"
  exit 0
fi

# The deb-src entry (scripts/debian_sources.sh).
mkdir -p "$DIR/downloads"
. "$ROOT/scripts/debian_sources.sh"
debian_sources "$APT" cloudplane-wayland

set -- -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT/sources.list.d" \
  -o Dir::State::Lists="$APT/lists" -o Dir::Cache="$APT/cache" -o Acquire::Retries=1 \
  -o Acquire::http::Timeout=30 -o Acquire::https::Timeout=30
log=$APT/apt.log
echo "wayland: fetching the wlroots source package of $release from $archives for $LAYER_SHELL"
apt-get "$@" update >"$log" 2>&1 || true
ls "$APT/lists/"*_source_Sources* >/dev/null 2>&1 ||
  fail "cannot read Debian's source index, which $LAYER_SHELL comes from: $(grep -E '^[EW]: ' "$log" | head -n 1)"
rm -f "$DIR/downloads/"*
(cd "$DIR/downloads" && apt-get "$@" source --download-only wlroots >>"$log" 2>&1) ||
  fail "cannot fetch the wlroots source package: $(grep -E '^E: ' "$log" | head -n 1)"
dsc=$(ls "$DIR/downloads/"wlroots_*.dsc)
src=$DIR/downloads/wlroots
dpkg-source --no-check -x "$dsc" "$src" >>"$log" 2>&1 || fail "dpkg-source cannot unpack $dsc (see $log)"
[ -f "$src/protocol/$LAYER_SHELL" ] || fail "the wlroots source package has no protocol/$LAYER_SHELL"
cp "$src/protocol/$LAYER_SHELL" "$DIR/$LAYER_SHELL.partial"
basename "$dsc" .dsc >"$DIR/layer-shell.version"
mv "$DIR/$LAYER_SHELL.partial" "$DIR/$LAYER_SHELL"
rm -rf "$DIR/downloads" "$APT"
echo "wayland protocols (into $DIR): $(cat "$DIR/layer-shell.version")"
