#!/bin/sh
# The zip for Windows users (make dist-windows): one folder named as the zip
# with cloudplane.exe as built, the same as cloudplane.scr (the
# screensaver), and README.txt and LICENSE.txt, the README
# and the licence with CR LF line ends; every file dated 2000-01-01, so that
# packing the same build again gives the same bytes.
#
# Usage: tests/windows/dist_test.sh ZIP EXE   (from the top of the tree)
set -eu

zip=$(cd "$(dirname "${1:?usage: dist_test.sh ZIP EXE}")" && pwd)/$(basename "$1")
exe=${2:?usage: dist_test.sh ZIP EXE}
folder=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "dist_test: $*" >&2
  failures=$((failures + 1))
}

cmake -E tar tf "$zip" | grep -v '/$' | sort >"$work/names"
printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/cloudplane.exe" "$folder/cloudplane.scr" >"$work/expected"
cmp -s "$work/names" "$work/expected" || fail "the zip holds $(tr '\n' ' ' <"$work/names")"

(cd "$work" && cmake -E tar xf "$zip")
cmp -s "$work/$folder/cloudplane.exe" "$exe" || fail "cloudplane.exe is not the one built ($exe)"
cmp -s "$work/$folder/cloudplane.scr" "$exe" || fail "cloudplane.scr is not the program built ($exe)"
grep -q 'right-click `cloudplane.scr`' "$work/$folder/README.txt" || fail "README.txt does not say how to install the screensaver"
for text in README.md:README.txt LICENSE:LICENSE.txt; do
  sed 's/$/\r/' "${text%%:*}" >"$work/crlf"
  cmp -s "$work/$folder/${text#*:}" "$work/crlf" || fail "${text#*:} is not ${text%%:*} with CR LF line ends"
done

if cmake -E tar tvf "$zip" | grep -v ' 1 Jan  2000 ' >"$work/dated"; then
  fail "files not dated 2000-01-01: $(cat "$work/dated")"
fi
cp "$zip" "$work/first.zip"
cpack --preset windows >/dev/null
cmp -s "$zip" "$work/first.zip" || fail "packing the same build again made another zip"

[ "$failures" -eq 0 ] || exit 1
echo "dist_test: $zip holds the executable, the screensaver, README.txt and LICENSE.txt, the same each time"
