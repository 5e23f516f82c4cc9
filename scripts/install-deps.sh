#!/bin/sh
# Installs the Debian packages that a feature needs, when any is missing:
# with apt-get as root, through sudo otherwise. On a system without apt it
# names the packages and stops.
#
# Usage: scripts/install-deps.sh [LIST...]   LIST names scripts/deps/LIST.list
# (build, test, static, fuzz, dos, web, ...); with none, every list.
set -eu

# One list a feature in scripts/deps/*.list: package names, # for comments.
lists=""
for name in "$@"; do
  list="$(dirname "$0")/deps/$name.list"
  if [ ! -f "$list" ]; then
    echo "cloudplane: no package list named $name (scripts/deps/$name.list)" >&2
    exit 2
  fi
  lists="$lists $list"
done
[ -n "$lists" ] || lists=$(ls "$(dirname "$0")"/deps/*.list)
# shellcheck disable=SC2086
PACKAGES=$(cat $lists | sed 's/#.*//' | tr -s ' \t' '\n' | sort -u)

# A package counts as there when it is installed or when an installed package
# provides it (a nodejs from elsewhere that carries its own npm, say).
PROVIDED=$(dpkg-query -W -f='${Status}\t${Provides}\n' 2>/dev/null | grep "^install ok installed" | cut -f2 |
  tr ',' '\n' | sed 's/(.*)//; s/:.*//; s/ //g')

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" &&
    ! printf '%s\n' "$PROVIDED" | grep -qx "$package"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "cloudplane: this system has no apt-get; install these packages (or their equivalents) and try again:$missing" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "cloudplane: missing packages:$missing; run as root or install sudo" >&2
  exit 1
fi

echo "cloudplane: installing$missing" >&2
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
