#!/bin/sh
# The manual page's OPTIONS section documents exactly the options the
# program has: every name that `cloudplane --list-options` gives (the options
# --help shows), and no other, each as the tag of an entry (.TP).
#
# Usage: man_page_options.sh CLOUDPLANE PAGE
set -eu
binary=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$binary" --list-options | cut -f1 | tr ',' '\n' | sort -u >"$work/program"
# The line after each .TP of OPTIONS, less roff's escapes, word by word.
awk '/^\.SH / { options = ($2 == "OPTIONS") } options && tag { print } { tag = options && /^\.TP/ }' "$page" |
  sed 's/\\-/-/g; s/\\f[BIRP]//g' | tr ' ",' '\n\n\n' | grep -E '^--?[a-z][a-z0-9-]*$' | sort -u >"$work/page"

[ -s "$work/program" ] || { echo "man_page_options: $binary listed no options" >&2; exit 1; }
undocumented=$(comm -23 "$work/program" "$work/page")
unknown=$(comm -13 "$work/program" "$work/page")
if [ -n "$undocumented$unknown" ]; then
  [ -z "$undocumented" ] || echo "man_page_options: not in $page:" $undocumented >&2
  [ -z "$unknown" ] || echo "man_page_options: in $page but not in the program:" $unknown >&2
  exit 1
fi
echo "man_page_options: $(wc -l <"$work/page") option names documented, as the program has them"
