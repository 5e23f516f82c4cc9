#!/bin/sh
# The layer check (scripts/static/layers.sh) on small trees: a clean one
# passes; each case adds one include or file that breaks the layering to
# it, and the check must fail and name the fault.
#
# Usage: tests/static/layers_test.sh   (make test-layers runs it)
set -eu

check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/static/layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The clean tree, a file a line: "FILE: what it includes".
CLEAN='core/block.h:
map/build.h: core/block.h
map/build.cc: map/build.h
render/plane.h: core/block.h
driver/demo.cc: map/build.h render/plane.h
machine/virtual_pc.h: core/block.h
remaster/render_remaster.h: core/block.h
dos/dos_pc.cc: machine/virtual_pc.h
screen/pacer.h: remaster/render_remaster.h machine/virtual_pc.h
web/host/page.cc: screen/pacer.h
host/platform/signals.h:
host/platform/linux/temporaries.h:
host/platform/linux/signals.cc: host/platform/signals.h host/platform/linux/temporaries.h
host/platform/windows/signals.cc: host/platform/signals.h
host/process/options.h: host/platform/signals.h screen/pacer.h
host/capture/png_image.h: host/process/options.h
host/session.h: host/capture/png_image.h
host/window/window_host.cc: host/session.h
host/window/sdl/sdl_window.cc: host/window/window_host.cc
host/hosts.cc: host/window/window_host.cc
host/main.cc: host/hosts.cc host/session.h
tests/support/picture.h: host/main.cc
tests/demo_test.cc: tests/support/picture.h host/platform/linux/temporaries.h
windows/map_icon.cc: map/build.h screen/pacer.h
packaging/scale_icon.cc: windows/map_icon.cc'

# A tree in DIR from the lines on standard input, tracked by git.
make_tree() {
  mkdir -p "$1"
  while IFS=: read -r file includes; do
    mkdir -p "$1/$(dirname "$file")"
    : >>"$1/$file"
    for included in $includes; do printf '#include "%s"\n' "$included" >>"$1/$file"; done
  done
  (cd "$1" && git init -q && git add -A)
}

failures=0
fail() {
  echo "layers_test: $*" >&2
  failures=$((failures + 1))
}

printf '%s\n' "$CLEAN" | make_tree "$work/clean"
if ! sh "$check" "$work/clean" >"$work/clean.out" 2>&1; then
  fail "the clean tree was refused:"
  cat "$work/clean.out" >&2
fi

# One case a line: "what it shows|FILE|LINE added to FILE (created if new)|the fault told".
n=0
while IFS='|' read -r name file line expected; do
  n=$((n + 1))
  dir=$work/case$n
  printf '%s\n' "$CLEAN" | make_tree "$dir"
  mkdir -p "$dir/$(dirname "$file")"
  printf '%s\n' "$line" >>"$dir/$file"
  (cd "$dir" && git add -A)
  if sh "$check" "$dir" >"$dir.out" 2>"$dir.err"; then
    fail "$name: passed"
  elif ! grep -qF -- "$expected" "$dir.err"; then
    fail "$name: did not say '$expected' but:"
    cat "$dir.err" >&2
  fi
done <<'CASES'
the driver includes the remastered view above it|driver/demo.cc|#include "remaster/render_remaster.h"|driver/demo.cc (driver): includes remaster/render_remaster.h (remaster)
the core includes the screen, written with spaces|core/block.h|#  include "screen/pacer.h"|core/block.h (core): includes screen/pacer.h (screen)
a peer includes a peer|map/build.cc|#include "render/plane.h"|map/build.cc (map): includes render/plane.h (render)
the browser host includes the native host|web/host/page.cc|#include "host/process/options.h"|web/host/page.cc (web): includes host/process/options.h: web/ and dos/ never include host/
DOS includes the native platform|dos/dos_pc.cc|#include "host/platform/signals.h"|dos/dos_pc.cc (dos): includes host/platform/signals.h: web/ and dos/ never include host/
a host includes another host|host/window/window_host.cc|#include "host/main.cc"|host/window/window_host.cc (host/window): includes host/main.cc (host/main)
the session includes a host|host/session.h|#include "host/window/window_host.cc"|host/session.h (host/session): includes host/window/window_host.cc (host/window)
the platform includes the process above it|host/platform/linux/signals.cc|#include "host/process/options.h"|host/platform/linux/signals.cc (host/platform): includes host/process/options.h (host/process)
the process includes a Linux form|host/process/options.h|#include "host/platform/linux/temporaries.h"|host/process/options.h: includes host/platform/linux/temporaries.h, a form of one platform
one platform includes another's form|host/platform/windows/signals.cc|#include "host/platform/linux/temporaries.h"|host/platform/windows/signals.cc: includes host/platform/linux/temporaries.h, a form of one platform
the program includes a test's header|screen/pacer.h|#include "tests/support/picture.h"|screen/pacer.h: includes tests/support/picture.h, which is outside the program
the program includes a build tool|host/main.cc|#include "windows/map_icon.cc"|host/main.cc: includes windows/map_icon.cc, which is outside the program
a relative include that leaves the tree's names|driver/demo.cc|#include "../remaster/render_remaster.h"|driver/demo.cc: includes ../remaster/render_remaster.h, which is no file of the tree
a source file in no layer|plugins/extra.cc|#include "core/block.h"|plugins/extra.cc: in no layer
CASES

if [ "$failures" -ne 0 ]; then
  echo "layers_test: $failures of $((n + 1)) trees judged wrongly" >&2
  exit 1
fi
echo "layers_test: the clean tree passes and $n broken ones are refused"
