#!/bin/sh
# Each installed completion script loads in its shell and completes the
# program's options and their values: an option's name from its start, the
# files of each ending for --record, --export-map and --screenshot (after
# its frame), and every word of every option's value that OPTIONS offers.
#
# Usage: completions_test.sh SHARE OPTIONS   SHARE is the installed share/
# folder, OPTIONS the output of `cloudplane --list-options`.
set -eu
share=$1
options=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files and the folder the value completions choose from.
mkdir "$work/files" "$work/files/sub"
touch "$work/files/a.gif" "$work/files/b.rgb" "$work/files/c.png" "$work/files/d.txt"
cd "$work/files"

# Each case: the line typed, then the completions expected, sorted, as words
# (a description after a tab, the text up to a frame's colon and a folder's
# slash are left out).
cat >"$work/cases" <<CASES
cloudplane --vi|--view
cloudplane --headless --sta|--stats
cloudplane --record |- a.gif b.rgb sub
cloudplane --export-map |c.png sub
cloudplane --screenshot 5:|c.png sub
cloudplane --headless --keyboard |none stdin
cloudplane --record a.gif --gif-frames |all real
CASES
# And every option's words (its fourth column less the file patterns).
awk -F'\t' '{ words = ""
  n = split($4, candidate, " ")
  for (i = 1; i <= n; i++) if (candidate[i] ~ /^[a-z0-9][a-z0-9-]*$/) words = words " " candidate[i]
  if (words != "") { sub(/.*,/, "", $1); print $1 "|" words } }' "$options" |
  while IFS='|' read -r option words; do
    echo "cloudplane $option |$(printf '%s\n' $words | sort | tr '\n' ' ' | sed 's/ $//')"
  done >>"$work/cases"

complete_bash() {
  bash --norc --noprofile -c '
    . /usr/share/bash-completion/bash_completion
    . "$1"
    line=$2
    # The words as readline makes them: at blanks, and a colon as a word.
    spaced=$(printf "%s" "$line" | sed "s/:/ : /g")
    read -ra COMP_WORDS <<<"$spaced"
    case $spaced in *" ") COMP_WORDS+=("") ;; esac
    COMP_LINE=$line COMP_POINT=${#line} COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _cloudplane cloudplane "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$share/bash-completion/completions/cloudplane" "$1"
}

complete_zsh() {
  zsh -f "$here/zsh_complete.zsh" "$zsh_folder" "$1"
}

complete_fish() {
  fish --no-config -c 'source $argv[1]; and complete -C $argv[2]' \
    "$share/fish/vendor_completions.d/cloudplane.fish" "$1"
}

zsh_folder=$(dirname "$(ls "$share"/zsh/*/_cloudplane)")
failures=0
for shell in bash zsh fish; do
  while IFS='|' read -r line expected; do
    got=$(complete_$shell "$line" | cut -f1 | sed 's/.*://; s#/$##' | grep -v '^$' | sort -u | tr '\n' ' ' |
      sed 's/ $//')
    if [ "$got" = "$expected" ]; then
      echo "completions: $shell: '$line' -> $got"
    else
      echo "completions: $shell: '$line' gave '$got', expected '$expected'" >&2
      failures=$((failures + 1))
    fi
  done <"$work/cases"
done
[ "$failures" -eq 0 ]
