#!/bin/sh
# The zip for Windows users (make dist-windows): one folder named as the zip
# with cloudplane.exe as built, and README.txt and LICENSE.txt, the README
# written for Windows (packaging/windows/README.txt) and the licence, with
# CR LF line ends; every file dated 2000-01-01, so that packing the same
# build again gives the same bytes. The README reads as a Windows user's:
# it starts cloudplane.exe, names only options the program has (OPTIONS is
# `cloudplane --list-options`), tells every key the window has (HELP is
# `cloudplane --help`, its keys in the window), says nothing of the Linux
# build's tools, and fits 80 columns.
#
# Usage: tests/windows/dist_test.sh ZIP EXE OPTIONS HELP   (from the top of the tree)
set -eu

usage="usage: dist_test.sh ZIP EXE OPTIONS HELP"
zip=$(cd "$(dirname "${1:?$usage}")" && pwd)/$(basename "$1")
exe=${2:?$usage}
options=${3:?$usage}
help=${4:?$usage}
folder=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "dist_test: $*" >&2
  failures=$((failures + 1))
}

cmake -E tar tf "$zip" | grep -v '/$' | sort >"$work/names"
printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/cloudplane.exe" >"$work/expected"
cmp -s "$work/names" "$work/expected" || fail "the zip holds $(tr '\n' ' ' <"$work/names")"

(cd "$work" && cmake -E tar xf "$zip")
cmp -s "$work/$folder/cloudplane.exe" "$exe" || fail "cloudplane.exe is not the one built ($exe)"
for text in packaging/windows/README.txt:README.txt LICENSE:LICENSE.txt; do
  sed 's/$/\r/' "${text%%:*}" >"$work/crlf"
  cmp -s "$work/$folder/${text#*:}" "$work/crlf" || fail "${text#*:} is not ${text%%:*} with CR LF line ends"
done
readme=packaging/windows/README.txt
grep -q 'cloudplane\.exe --' "$readme" || fail "README.txt does not show how to start cloudplane.exe with options"
for section in 'Starting it' 'Keys in the window' 'Options in short' 'Licence'; do
  grep -qx "$section" "$readme" || fail "README.txt has no section '$section'"
done
if grep -nE 'make (run|test|build|install|deb)|apt-get|sudo|<img|\.so\b|/usr/|Xvfb|\$\(' "$readme" >"$work/unix"; then
  fail "README.txt speaks of the Linux build: $(cat "$work/unix")"
fi
if awk 'length($0) > 80' "$readme" | grep . >"$work/wide"; then fail "README.txt has lines wider than 80: $(cat "$work/wide")"; fi
cut -f1 "$options" | tr ',' '\n' >"$work/options"
for option in $(grep -oE -- '(^|[ (])--[a-z][a-z-]*' "$readme" | sed 's/^[ (]//' | sort -u); do
  grep -qx -- "$option" "$work/options" || fail "README.txt names $option, which the program does not have"
done
# The keys: the first column of the help's window keys, "Alt+Enter, F11"
# being two; the words in lower case ("any key") are told in prose.
sed -n '/^keys in the window:/,/^[^ ]/p' "$help" | sed -n 's/^  \([^ ].*[^ ]\)  .*/\1/p' | tr ',' '\n' |
  sed 's/^ *//' | grep '^[A-Z]' >"$work/keys" || true
[ -s "$work/keys" ] || fail "$help lists no keys in the window"
sed -n '/^Keys in the window$/,/^Options in short$/p' "$readme" >"$work/readme-keys"
while IFS= read -r key; do
  grep -qFw -- "$key" "$work/readme-keys" || fail "README.txt's keys do not tell $key"
done <"$work/keys"

if cmake -E tar tvf "$zip" | grep -v ' 1 Jan  2000 ' >"$work/dated"; then
  fail "files not dated 2000-01-01: $(cat "$work/dated")"
fi
cp "$zip" "$work/first.zip"
cpack --preset windows >/dev/null
cmp -s "$zip" "$work/first.zip" || fail "packing the same build again made another zip"

[ "$failures" -eq 0 ] || exit 1
echo "dist_test: $zip holds the executable, README.txt (for Windows) and LICENSE.txt, the same each time"
