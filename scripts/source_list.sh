#!/bin/sh
# Prints the files of one list in cmake/program_sources.cmake, set(NAME ...),
# one a line: the builds that make runs without CMake (DOS) compile what the
# CMake builds do. Fails on a list it doesn't find, or one that names
# anything but plain files (a variable, a generator expression).
#
# Usage: scripts/source_list.sh NAME   (from the top of the tree)
set -eu
name=${1:?usage: source_list.sh NAME}
awk -v name="$name" '
  !open && $0 ~ "^set\\(" name "([ \t]|$)" { open = 1; found = 1; sub("^set\\(" name, "") }
  open {
    line = $0
    sub(/#.*/, "", line)
    closed = sub(/\).*/, "", line)
    count = split(line, words, /[ \t]+/)
    for (i = 1; i <= count; ++i) {
      if (words[i] == "") continue
      if (words[i] ~ /[$<>"]/) { print "source_list.sh: " name " names " words[i] ", not a file" > "/dev/stderr"; exit 1 }
      print words[i]
    }
    if (closed) open = 0
  }
  END { if (!found) { print "source_list.sh: no set(" name " ...) in cmake/program_sources.cmake" > "/dev/stderr"; exit 1 } }
' cmake/program_sources.cmake
