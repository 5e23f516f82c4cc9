#!/bin/bash
# Runs clang-tidy with the repository's .clang-tidy over every translation unit
# of the project in a CMake build's compile_commands.json, JOBS at a time, and
# fails if any finding is reported. Sources under the build folder (generated
# code) are left out; headers are checked through the units that include them,
# as HeaderFilterRegex in .clang-tidy selects.
#
# Usage: scripts/static/tidy.sh BUILD_DIR [JOBS [SUBDIR]]   (run from the
# repository root; SUBDIR limits the check to the sources under it)
set -euo pipefail

build=${1:?usage: tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}
subdir=${3:+$3/}
root=$(pwd -P)
build_abs=$(cd "$build" && pwd -P)
if [ ! -f "$build_abs/compile_commands.json" ]; then
  echo "tidy.sh: no compile_commands.json in $build; configure the build first" >&2
  exit 2
fi

# run-clang-tidy matches each path in the database against this regex.
escape() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'; }
files="^(?!$(escape "$build_abs")/)$(escape "$root")/$(escape "$subdir")"

# It echoes every command line and clang's per-file warning counts, in colour;
# only the findings themselves are worth reading.
run-clang-tidy -p "$build_abs" -j "$jobs" -quiet "$files" 2>&1 |
  sed -E -e 's/\x1b\[[0-9;]*m//g' -e '/^clang-tidy(-[0-9]+)? /d' -e '/^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$/d'
