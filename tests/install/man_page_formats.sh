#!/bin/sh
# The manual page's list under --record names exactly the recording formats
# the program writes: an entry (.TP) tagged with each format's file ending,
# FILE.ENDING, for every format that `cloudplane --list-formats' gives, and
# none for an ending the program does not know.
#
# Usage: man_page_formats.sh CLOUDPLANE PAGE
set -eu
binary=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$binary" --list-formats | cut -f2 | cut -d' ' -f1 | sort -u >"$work/program"
# The tags of the entries: ".IB FILE .gif" and the like.
awk 'tag && $1 == ".IB" && $2 == "FILE" { print $3 } { tag = /^\.TP/ }' "$page" | sort -u >"$work/page"

[ -s "$work/program" ] || { echo "man_page_formats: $binary listed no formats" >&2; exit 1; }
undocumented=$(comm -23 "$work/program" "$work/page")
unknown=$(comm -13 "$work/program" "$work/page")
if [ -n "$undocumented$unknown" ]; then
  [ -z "$undocumented" ] || echo "man_page_formats: no entry in $page for:" $undocumented >&2
  [ -z "$unknown" ] || echo "man_page_formats: entries in $page for formats the program has not:" $unknown >&2
  exit 1
fi
echo "man_page_formats: $(wc -l <"$work/page") formats documented, as the program has them"
