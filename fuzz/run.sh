#!/bin/sh
# Runs one fuzz target for a bounded time: run.sh BUILD_DIR TARGET SECONDS.
#
# New inputs go to a scratch corpus under BUILD_DIR/fuzz-runs/TARGET; the
# checked-in corpus fuzz/corpus/TARGET is only read. On a finding the input
# is kept in BUILD_DIR/findings/TARGET/ and the script fails.
set -u
build=$1
target=$2
seconds=$3

work=$build/fuzz-runs/$target
findings=$build/findings/$target
rm -rf "$work"
mkdir -p "$work/corpus" "$findings"
dict=""
[ -f "fuzz/$target.dict" ] && dict="-dict=fuzz/$target.dict"

# shellcheck disable=SC2086 # $dict is one option or nothing
"$build/$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
  -artifact_prefix="$findings/" $dict "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1
status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/log" >&2
  echo "fuzz: $target found a problem (exit $status); the input is in $findings/, the log in $work/log" >&2
  exit 1
fi
echo "fuzz: $target: no finding in ${seconds}s, ${runs:-?} runs, ${rate:-?} per second"
