#!/bin/sh
# The manual page documents exactly what the program has:
#
#   options  every option name that `cloudplane --list-options` gives (the
#            options --help shows), and no other, each as the tag of an
#            entry (.TP) of OPTIONS;
#   formats  every recording format that `cloudplane --list-formats` gives,
#            and no other, each as an entry of the list under --record
#            tagged with its file ending (.IB FILE .gif);
#   keys     every key of the window that `cloudplane --help` lists (its
#            first column; "Alt+Enter, F11" being two), and no other, each
#            in the tag of an entry of KEYS.
#
# Usage: man_page_lists.sh options|formats|keys CLOUDPLANE PAGE
set -eu
what=$1
binary=$2
page=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $what in
  options)
    "$binary" --list-options | cut -f1 | tr ',' '\n' | sort -u >"$work/program"
    # The line after each .TP of OPTIONS, less roff's escapes, word by word.
    awk '/^\.SH / { options = ($2 == "OPTIONS") } options && tag { print } { tag = options && /^\.TP/ }' "$page" |
      sed 's/\\-/-/g; s/\\f[BIRP]//g' | tr ' ",' '\n\n\n' | grep -E '^--?[a-z][a-z0-9-]*$' | sort -u >"$work/page"
    ;;
  formats)
    "$binary" --list-formats | cut -f2 | cut -d' ' -f1 | sort -u >"$work/program"
    awk 'tag && $1 == ".IB" && $2 == "FILE" { print $3 } { tag = /^\.TP/ }' "$page" | sort -u >"$work/page"
    ;;
  keys)
    # A key's name: F1, Pause, Alt+Enter (not "any key", nor "PC" in prose).
    shape='^(F[0-9]+|[A-Z][a-z]+(\+[A-Z][a-z]+)*)$'
    "$binary" --help | sed -n '/^keys in the window:/,/^[^ ]/p' | sed -n 's/^  \([^ ].*[^ ]\)  .*/\1/p' |
      tr ', ' '\n\n' | grep -E "$shape" | sort -u >"$work/program"
    awk '/^\.SH / { keys = ($2 == "KEYS") } keys && tag { print } { tag = keys && /^\.TP/ }' "$page" |
      sed 's/^\.B[RI]* //; s/\\f[BIRP]//g' | tr ' ",' '\n\n\n' | grep -E "$shape" | sort -u >"$work/page"
    ;;
  *)
    echo "usage: man_page_lists.sh options|formats|keys CLOUDPLANE PAGE" >&2
    exit 2
    ;;
esac

[ -s "$work/program" ] || { echo "man_page_lists: $binary listed no $what" >&2; exit 1; }
undocumented=$(comm -23 "$work/program" "$work/page")
unknown=$(comm -13 "$work/program" "$work/page")
if [ -n "$undocumented$unknown" ]; then
  [ -z "$undocumented" ] || echo "man_page_lists: $what not in $page:" $undocumented >&2
  [ -z "$unknown" ] || echo "man_page_lists: $what in $page but not in the program:" $unknown >&2
  exit 1
fi
echo "man_page_lists: $(wc -l <"$work/page") $what documented, as the program has them"
