#!/bin/sh
# Builds the libraries of the Windows build, static, from Debian's own sources:
#
#   sh scripts/windows/libraries.sh DIR [--refresh]
#
# SDL2, libpng, giflib and libwebp (with its mux and demux libraries) come
# from the source packages that the Debian archive serves for this release
# (the archive that apt's own sources name, or CLOUDPLANE_DEBIAN_MIRROR),
# fetched through a deb-src entry in DIR/apt
# that only this script reads (the system's apt sources, lists and caches are
# not touched), unpacked with Debian's patches by dpkg-source and compiled
# with the toolchain in cmake/. zlib is Debian's libz-mingw-w64-dev, CLI11 the
# headers of libcli11-dev, copied in. Everything is installed into
# DIR/prefix, which the toolchain's CLOUDPLANE_WINDOWS_PREFIX names.
#
# A library is built once: while DIR/prefix holds every library built by this
# recipe, a run only prints their versions and does not ask the archive.
# --refresh asks it again and rebuilds what it serves in a new version.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 DIR [--refresh]" >&2; exit 2; }
mkdir -p "$1"
DIR=$(cd "$1" && pwd)
REFRESH=${2:-}
JOBS=${JOBS:-6}
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64-posix.cmake
MINGW=x86_64-w64-mingw32
PREFIX=$DIR/prefix
STAMPS=$PREFIX/stamps
APT=$DIR/apt

# The source packages, in build order, and the names they are shown under.
SOURCES="libpng1.6 giflib libwebp libsdl2"
shown_name() {
  case $1 in
    libsdl2) echo SDL2 ;;
    libpng1.6) echo libpng ;;
    *) echo "$1" ;;
  esac
}

# A change to this script or to the toolchain builds everything again.
RECIPE=$(cat "$0" "$TOOLCHAIN" | sha256sum | cut -c1-16)

fail() {
  echo "cloudplane: $*" >&2
  exit 1
}

# The stamp of a library holds "<what was built> <recipe>".
stamp_of() { cat "$STAMPS/$1" 2>/dev/null || true; }
built_what() { stamp_of "$1" | cut -d' ' -f1; }
is_current() { [ "$(stamp_of "$1" | cut -d' ' -f2)" = "$RECIPE" ]; }

summary() {
  line=""
  for source in $SOURCES; do
    line="$line$(shown_name "$source") $(built_what "$source"), "
  done
  echo "$line""zlib $(built_what zlib) (libz-mingw-w64-dev), CLI11 $(built_what cli11) (libcli11-dev)"
}

cached=yes
for name in $SOURCES zlib cli11; do
  is_current "$name" || cached=no
done
if [ "$cached" = yes ] && [ "$REFRESH" != --refresh ]; then
  echo "windows libraries (cached in $PREFIX): $(summary)"
  exit 0
fi

started=$(date +%s)
mkdir -p "$STAMPS" "$DIR/downloads" "$DIR/src" "$DIR/build"

# The two that Debian ships ready: only their versions are recorded.
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
zlib=$(installed_version libz-mingw-w64-dev)
[ -n "$zlib" ] || fail "libz-mingw-w64-dev is not installed (scripts/install-deps.sh windows installs it)"
echo "$zlib $RECIPE" >"$STAMPS/zlib"
cli11=$(installed_version libcli11-dev)
[ -n "$cli11" ] || fail "libcli11-dev is not installed (scripts/install-deps.sh windows installs it)"
rm -rf "$PREFIX/include/CLI" "$PREFIX/share/cmake/CLI11"
mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
cp -R /usr/include/CLI "$PREFIX/include/CLI"
cp -R /usr/share/cmake/CLI11 "$PREFIX/share/cmake/CLI11"
echo "$cli11 $RECIPE" >"$STAMPS/cli11"

# The deb-src entry (scripts/debian_sources.sh).
. "$ROOT/scripts/debian_sources.sh"
debian_sources "$APT" cloudplane-windows

# Every setting that points apt at DIR/apt instead of the system's files.
set -- -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT/sources.list.d" \
  -o Dir::State::Lists="$APT/lists" -o Dir::Cache="$APT/cache" -o Acquire::Retries=1 \
  -o Acquire::http::Timeout=30 -o Acquire::https::Timeout=30

echo "windows: reading the source index of $release from $archives"
log=$APT/update.log
# apt-get update reports a failed download only as a warning; the index it
# leaves (or not) is what counts.
rm -f "$APT/lists/"*Sources*
apt-get "$@" update >"$log" 2>&1 || true
if ! ls "$APT/lists/"*_source_Sources* >/dev/null 2>&1; then
  reason=$(grep -E '^[EW]: ' "$log" | head -n 1 | sed 's/^[EW]: //; s/^Failed to fetch [^ ]*  *//')
  fail "cannot read Debian's source index from $archives, which the Windows libraries are built from: ${reason:-see $log}"
fi

# The versions given, newest first.
newest_first() {
  rest="$*"
  while [ -n "$rest" ]; do
    best=""
    for version in $rest; do
      if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best"; then best=$version; fi
    done
    echo "$best"
    rest=$(for version in $rest; do [ "$version" = "$best" ] || echo "$version"; done)
  done
}

# fetch PACKAGE APT-OPTIONS...: the newest version of a source package that
# the archive serves, fetched and unpacked with Debian's patches into $SRC,
# with an empty $BUILD for it; false when that version is built already. A
# version is asked for from each suite that serves it in turn (a security
# suite may name a version whose files only the release's pool holds on this
# mirror); a version that no suite delivers is reported and the next one
# tried.
fetch() {
  package=$1
  shift
  # "VERSION SUITE", a line for each suite that serves a version.
  served=$(apt-cache "$@" madison "$package" 2>>"$log" |
    awk -F'|' -v package="$package" '
      { for (i = 1; i <= 3; ++i) gsub(/^ +| +$/, "", $i) }
      $1 == package && $3 ~ / Sources$/ { split($3, where, " "); sub(/\/.*/, "", where[2]); print $2, where[2] }')
  versions=$(printf '%s\n' "$served" | awk 'NF { print $1 }' | sort -u)
  [ -n "$versions" ] || fail "the archive serves no source package $package for $release"
  VERSION=""
  for version in $(newest_first $versions); do
    if is_current "$package" && [ "$(built_what "$package")" = "$version" ]; then
      echo "windows: $(shown_name "$package") $version: already built"
      return 1
    fi
    echo "windows: $(shown_name "$package") $version: fetching"
    dsc=$DIR/downloads/${package}_${version#*:}.dsc
    reason=""
    for suite in $(printf '%s\n' "$served" | awk -v version="$version" '$1 == version { print $2 }'); do
      rm -f "$dsc"
      if (cd "$DIR/downloads" && apt-get "$@" source --download-only "$package/$suite" >"$log.fetch" 2>&1) &&
        [ -f "$dsc" ]; then
        VERSION=$version
      elif [ -z "$reason" ]; then
        reason=$(grep -E '^E:' "$log.fetch" | head -n 1 | sed 's/^E: *//')
        reason=${reason:-$suite serves another version}
      fi
      cat "$log.fetch" >>"$log"
      [ -z "$VERSION" ] || break
    done
    [ -z "$VERSION" ] || break
    echo "windows: $(shown_name "$package") $version cannot be fetched: $reason" >&2
  done
  rm -f "$log.fetch"
  [ -n "$VERSION" ] || fail "no version of $package could be fetched from $archives (see $log)"
  SRC=$DIR/src/$package-$VERSION
  rm -rf "$SRC"
  dpkg-source --no-check -x "$dsc" "$SRC" >>"$log" 2>&1 || fail "dpkg-source cannot unpack $dsc (see $log)"
  BUILD=$DIR/build/$package
  rm -rf "$BUILD"
  mkdir -p "$BUILD"
  BUILD_LOG=$DIR/build/$package.log
  echo "windows: $(shown_name "$package") $VERSION: building"
  BUILD_STARTED=$(date +%s)
}

rebuilt=""
built() {
  echo "$VERSION $RECIPE" >"$STAMPS/$1"
  echo "windows: $(shown_name "$1") $VERSION: built in $(($(date +%s) - BUILD_STARTED)) s"
  rebuilt=yes
}

build_failed() {
  tail -n 20 "$BUILD_LOG" >&2
  fail "building $(shown_name "$1") $VERSION for Windows failed (see $BUILD_LOG)"
}

cmake_build() {
  package=$1
  shift
  {
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCLOUDPLANE_WINDOWS_PREFIX="$PREFIX" "$@" &&
      cmake --build "$BUILD" -j "$JOBS" && cmake --install "$BUILD"
  } >"$BUILD_LOG" 2>&1 || build_failed "$package"
}

if fetch libpng1.6 "$@"; then
  cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
  built libpng1.6
fi

# giflib has only a Makefile for Unix; its library is eight C files.
if fetch giflib "$@"; then
  {
    for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
      $MINGW-gcc-posix -O2 -Wall -c "$SRC/$file.c" -o "$BUILD/$file.o" || exit 1
    done
    rm -f "$PREFIX/lib/libgif.a"
    mkdir -p "$PREFIX/lib" "$PREFIX/include"
    $MINGW-ar rcs "$PREFIX/lib/libgif.a" "$BUILD"/*.o && cp "$SRC/gif_lib.h" "$PREFIX/include/"
  } >"$BUILD_LOG" 2>&1 || build_failed giflib
  built giflib
fi

# The encoder and the muxer that write .webp recordings (and the demuxer
# beside them); none of the command-line tools.
if fetch libwebp "$@"; then
  cmake_build libwebp -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON
  built libwebp
fi

# Only what the window uses: video with its renderers, events, threads and
# timers; no audio, game controllers, haptics or sensors (a smaller, faster
# build and executable).
if fetch libsdl2 "$@"; then
  cmake_build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF \
    -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  built libsdl2
fi

if [ -n "$rebuilt" ]; then
  echo "windows libraries (built in $(($(date +%s) - started)) s into $PREFIX): $(summary)"
else
  echo "windows libraries (the newest that the archive delivers, in $PREFIX): $(summary)"
fi
