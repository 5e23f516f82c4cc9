#!/bin/sh
# Checks the house's layering (HACKING.md): every #include "..." of the
# program's sources names a file of its own folder or of a layer below its
# own; web/ and dos/ never include host/. Prints each include that breaks
# the rule and fails if there is any. Tests, benchmarks and fuzz targets may
# include anything and are not checked.
#
# Usage: scripts/static/layers.sh   (from the top of the tree)
set -eu

# The layers from the bottom up: "rank folder". Folders of one rank are
# peers, which don't include each other; a folder's sub-folders belong to it.
LAYERS='0 core
1 display
1 map
1 render
2 driver
2 machine
3 remaster
3 dos
4 screen
5 web
5 host/process
6 host/capture
7 host/session
8 host/headless
8 host/window
8 host/terminal
9 host/main'

layer_of() {
  case $1 in
    host/session.*) echo "7 host/session" ;;
    host/main.* | host/hosts.*) echo "9 host/main" ;;
    *)
      best=""
      while read -r rank folder; do
        case $1 in "$folder"/*) best="$rank $folder" ;; esac
      done <<LIST
$LAYERS
LIST
      echo "$best"
      ;;
  esac
}

status=0
for file in $(git ls-files '*.h' '*.cc' | grep -v -E '^(tests|bench|fuzz)/'); do
  set -- $(layer_of "$file")
  [ $# -eq 2 ] || continue
  rank=$1
  folder=$2
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    set -- $(layer_of "$included")
    if [ $# -ne 2 ]; then
      echo "$file: includes $included, which is in no layer" >&2
      status=1
      continue
    fi
    [ "$2" = "$folder" ] && continue
    if [ "$1" -ge "$rank" ] || { [ "$folder" = web ] || [ "$folder" = dos ]; } && case $included in host/*) true ;; *) false ;; esac; then
      echo "$file ($folder) includes $included ($2): only layers below its own" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "layers: every include runs down"
exit $status
