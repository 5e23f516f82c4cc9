#!/bin/sh
# Rebuilds the checked-in corpus of each target: merge.sh BUILD_DIR TARGET...
#
# A fresh folder gets the hand-made seeds (write_seeds.py) and any crash-*
# input kept from a fixed finding; then the inputs of the checked-in corpus
# and of the last `make fuzz` run that cover an edge none of those covers
# are added, the fewest that cover them all. The result replaces
# fuzz/corpus/TARGET.
set -eu
build=$1
shift
fresh=$build/corpus-merge
rm -rf "$fresh"
python3 fuzz/write_seeds.py "$fresh"
for target in "$@"; do
  corpus=fuzz/corpus/$target
  mkdir -p "$corpus" "$fresh/$target"
  for kept in "$corpus"/crash-*; do
    [ -f "$kept" ] && cp "$kept" "$fresh/$target/"
  done
  scratch=""
  [ -d "$build/fuzz-runs/$target/corpus" ] && scratch=$build/fuzz-runs/$target/corpus
  # shellcheck disable=SC2086 # $scratch is one folder or nothing
  "$build/$target" -set_cover_merge=1 -use_counters=0 "$fresh/$target" "$corpus" $scratch \
    >"$fresh/$target.log" 2>&1
  rm -f "$corpus"/*
  cp "$fresh/$target"/* "$corpus/"
  echo "fuzz: $target corpus: $(ls "$corpus" | wc -l) files"
done
