#!/bin/sh
# Installs the Debian packages that building, running and testing need, when
# any is missing: with apt-get as root, through sudo otherwise. On a system
# without apt it names the packages and stops.
set -eu

# One list a feature in scripts/deps/*.list: package names, # for comments.
# A package that several features need is named once. With arguments, only
# the lists they name are read (`install-deps.sh windows` reads windows.list);
# with none, every list.
DEPS=$(dirname "$0")/deps
if [ $# -eq 0 ]; then
  set -- "$DEPS"/*.list
else
  names=$#
  for name in "$@"; do
    if [ ! -f "$DEPS/$name.list" ]; then
      echo "cloudplane: no package list $DEPS/$name.list; the lists are:" \
        "$(for list in "$DEPS"/*.list; do basename "$list" .list; done | tr '\n' ' ')" >&2
      exit 2
    fi
    set -- "$@" "$DEPS/$name.list"
  done
  shift "$names"
fi
PACKAGES=$(cat "$@" | sed 's/#.*//' | tr -s ' \t' '\n' | sort -u)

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
