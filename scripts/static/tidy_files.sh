#!/bin/bash
# Runs clang-tidy with the repository's .clang-tidy over sources that no CMake
# build of clang's compiles (the DOS platform, the browser host), with the
# compiler flags given, JOBS files at a time, and fails if any finding is
# reported.
#
# Usage: scripts/static/tidy_files.sh JOBS "FLAGS" FILE...   (from the repository root)
set -euo pipefail

jobs=${1:?usage: tidy_files.sh JOBS FLAGS FILE...}
flags=${2:?usage: tidy_files.sh JOBS FLAGS FILE...}
shift 2

# xargs fails when any clang-tidy does; only the findings are worth reading.
printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'clang-tidy -quiet "$1" -- $2' sh {} "$flags" 2>&1 |
  sed -E '/^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$/d'
