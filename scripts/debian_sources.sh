# Sourced by the scripts that fetch Debian source packages
# (scripts/windows/libraries.sh, scripts/wayland/protocols.sh):
#
#   . scripts/debian_sources.sh
#   debian_sources APT_DIR NAME
#
# writes APT_DIR/sources.list.d/NAME.sources, a deb-src entry for the Debian
# archive and suites that apt's own sources name (a mirror or proxy there is
# used as it is), or for CLOUDPLANE_DEBIAN_MIRROR, and makes the folders
# that apt needs under APT_DIR. Sets `release` (the release's codename) and
# `archives` (the archives' addresses, for messages); calls `fail` (the
# caller's) when there is no archive to name.
debian_sources() {
  mkdir -p "$1/sources.list.d" "$1/lists/partial" "$1/cache/archives/partial"
  rm -f "$1/sources.list.d/"*
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [ -f "$keyring" ] || fail "$keyring is missing (the debian-archive-keyring package has it)"
  targets=$(apt-get indextargets --format '$(ORIGIN) $(TARGET_OF) $(REPO_URI) $(RELEASE)' 2>/dev/null |
    awk '$1 == "Debian" && $2 == "deb" { print $3, $4 }' | sort -u)
  release=$(printf '%s\n' "$targets" | awk '$2 !~ /-/ { print $2; exit }')
  if [ -n "${CLOUDPLANE_DEBIAN_MIRROR:-}" ]; then
    release=${release:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
    targets="$CLOUDPLANE_DEBIAN_MIRROR $release"
  fi
  [ -n "$targets" ] && [ -n "$release" ] ||
    fail "apt's sources name no Debian archive; set CLOUDPLANE_DEBIAN_MIRROR to one (http://deb.debian.org/debian)"
  printf '%s\n' "$targets" | awk -v keyring="$keyring" '
    { suites[$1] = suites[$1] " " $2 }
    END {
      for (uri in suites) {
        printf "Types: deb-src\nURIs: %s\nSuites:%s\nComponents: main\nSigned-By: %s\n\n", uri, suites[uri], keyring
      }
    }' >"$1/sources.list.d/$2.sources"
  archives=$(printf '%s\n' "$targets" | awk '{ print $1 }' | sort -u | tr '\n' ' ' | sed 's/ $//')
}
