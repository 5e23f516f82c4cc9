#!/bin/sh
# Frames per second of the DOS program in DOSBox at DOSBox cycles settings,
# and how long the 3,051 frames of the whole flight take at that rate.
#
#   bench.sh DOSDIR [CYCLES...]    DOSDIR holds CLOUDCAP.COM (make dos);
#       CYCLES defaults to max, "fixed 25000" and "fixed 10350" (make
#       run-dos's, about the VGA's 70.086 frames a second)
#
# CLOUDCAP.COM N stops after the frame with FrameCounter N. Each figure is
# (frames between two stop points) / (difference of their wall times), so
# DOSBox's start and exit, the program's start-up and its map build cancel
# out; each time is the best of three runs.
set -eu
dir=${1:?usage: bench.sh DOSDIR}
script=$(dirname "$0")/dosbox.sh
first=-1499

# best_time CYCLES N: the shortest wall time, in seconds, of three runs.
best_time() {
  best=""
  for _ in 1 2 3; do
    folder=$(mktemp -d)
    start=$(date +%s.%N)
    sh "$script" run "$folder" "$1" "$dir/CLOUDCAP.COM" "$2"
    end=$(date +%s.%N)
    [ "$(tr -d '\r\n' <"$folder/RC.TXT")" = 0 ] || { echo "bench.sh: CLOUDCAP.COM $2 failed" >&2; exit 1; }
    rm -rf "$folder"
    best=$(echo "$start $end $best" | awk '{ t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3 }')
  done
  echo "$best"
}

# measure CYCLES LAST: frames per second over FrameCounter first..LAST.
measure() {
  short=$(best_time "$1" $first)
  long=$(best_time "$1" "$2")
  awk -v cycles="$1" -v frames=$(($2 - first)) -v seconds="$long - $short" 'BEGIN {
    split(seconds, t, " - "); s = t[1] - t[2]
    printf "cycles=%-12s %5d frames in %7.2f s: %7.1f frames/s, the flight in %5.1f s\n",
      cycles, frames, s, frames / s, 3051 * s / frames }'
}

shift
[ $# -gt 0 ] || set -- max "fixed 25000" "fixed 10350"
for cycles in "$@"; do
  measure "$cycles" 1551
done
