#!/bin/sh
# Checks the house's layering (HACKING.md). Every C++ source of the program
# has a layer, and each #include of a program file names a file of its own
# folder or of a layer below its own; web/ and dos/ never include host/.
# Tests, benchmarks, fuzz targets and the build's tools are outside the
# program: they may include any layer, and no layer includes them. A source
# file that is in no layer and in no place outside, or an include of one,
# fails the check. Prints each fault, one a line, and exits 1 if there is any.
#
# Usage: scripts/static/layers.sh [TREE]   (a git work tree; default the current directory)
set -eu

tree=${1:-.}

# The layers from the bottom up: "rank folder". Folders of one rank are
# peers, which don't include each other; a folder's sub-folders belong to it.
# A file named here (host/session.*) is a folder of its own.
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
5 host/platform
6 host/process
7 host/capture
8 host/session
9 host/headless
9 host/window
9 host/terminal
10 host/hosts
11 host/main'

# Outside the program: the tests, the benchmarks, the fuzz targets, and the
# tools the build runs (the icons' drawers, the browser tests' native side).
OUTSIDE='tests
bench
fuzz
packaging/overlay_font.cc
packaging/scale_icon.cc
windows
web/reference'

cd "$tree"
git ls-files '*.h' '*.cc' '*.c' '*.S' | awk -v layers="$LAYERS" -v outside="$OUTSIDE" '
function place_of(path,    i, best, bestLength, name) {
  best = ""
  bestLength = 0
  for (i = 1; i <= layerCount; ++i) {
    name = layerFolder[i]
    if ((index(path, name "/") == 1 || index(path, name ".") == 1) && length(name) > bestLength) {
      best = i
      bestLength = length(name)
    }
  }
  if (best != "") return best
  for (i = 1; i <= outsideCount; ++i) {
    name = outsidePlace[i]
    if (path == name || index(path, name "/") == 1) return "outside"
  }
  return ""
}
# The platform whose forms hold `path` (host/platform/NAME/...), or "".
function platform_of(path,    rest) {
  if (index(path, "host/platform/") != 1) return ""
  rest = substr(path, length("host/platform/") + 1)
  if (index(rest, "/") == 0) return ""
  return substr(rest, 1, index(rest, "/") - 1)
}
function fault(text) {
  print text > "/dev/stderr"
  failed = 1
}
BEGIN {
  layerCount = split(layers, lines, "\n")
  for (i = 1; i <= layerCount; ++i) {
    split(lines[i], parts, " ")
    layerRank[i] = parts[1] + 0
    layerFolder[i] = parts[2]
  }
  outsideCount = split(outside, outsidePlace, "\n")
  failed = 0
}
{
  file = $0
  tracked[file] = 1
  files[++fileCount] = file
}
END {
  for (n = 1; n <= fileCount; ++n) {
    file = files[n]
    place = place_of(file)
    if (place == "") {
      fault(file ": in no layer (give its folder a rank in scripts/static/layers.sh, or a place outside the program)")
      continue
    }
    while ((getline line < file) > 0) {
      # #include "path" and #include <path> where the path is a file of the tree.
      if (line !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
      included = line
      sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", included)
      sub(/[">].*$/, "", included)
      if (!(included in tracked)) {
        if (line ~ /^[ \t]*#[ \t]*include[ \t]*"/) fault(file ": includes " included ", which is no file of the tree")
        continue
      }
      if (place == "outside") continue
      target = place_of(included)
      if (target == "") {
        fault(file ": includes " included ", which is in no layer")
      } else if (target == "outside") {
        fault(file ": includes " included ", which is outside the program (tests and tools)")
      } else if ((layerFolder[place] == "web" || layerFolder[place] == "dos") && index(included, "host/") == 1) {
        fault(file " (" layerFolder[place] "): includes " included ": web/ and dos/ never include host/")
      } else if (target != place && layerRank[target] >= layerRank[place]) {
        fault(file " (" layerFolder[place] "): includes " included " (" layerFolder[target] \
              "): only its own folder or layers below its own")
      } else if (platform_of(included) != "" && platform_of(included) != platform_of(file)) {
        fault(file ": includes " included ", a form of one platform: include its service header in host/platform/")
      }
    }
    close(file)
  }
  if (!failed) print "layers: every source file has its place and every include runs down"
  exit failed
}'
