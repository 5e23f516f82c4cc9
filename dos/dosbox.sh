#!/bin/sh
# Runs a DOS program in DOSBox from a folder of its own.
#
#   dosbox.sh run FOLDER CYCLES PROGRAM [ARGS]   headless; waits at most
#       $DOSBOX_TIMEOUT seconds (default 300). Leaves in FOLDER the program's
#       redirected standard output (OUT.TXT), its ERRORLEVEL (RC.TXT) and
#       whatever files it wrote; exits 0 when DOSBox ended in time.
#   dosbox.sh window CYCLES PROGRAM [ARGS]       in a window on $DISPLAY,
#       until the program ends.
#
# CYCLES is a DOSBox cycles setting, e.g. max or "fixed 25000" (about a
# 386DX at 33 MHz, at which the animation takes some 20 s). The
# generated configuration has no sound and no EMS, XMS or UMBs, so DOS runs
# in real mode with all conventional memory free.
set -eu

die() { echo "dosbox.sh: $*" >&2; exit 2; }
command -v dosbox >/dev/null 2>&1 || die "dosbox is not installed"

# write_config FILE CYCLES AUTOEXEC-LINES...
write_config() {
  file=$1 cycles=$2
  shift 2
  {
    printf '[sdl]\nfullscreen=false\noutput=surface\n'
    printf '[dosbox]\nmachine=svga_s3\nmemsize=16\n'
    printf '[cpu]\ncore=auto\ncputype=auto\ncycles=%s\n' "$cycles"
    printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n'
    printf '[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n'
    printf '[dos]\nxms=false\nems=false\numb=false\n'
    printf '[autoexec]\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } >"$file"
}

mode=${1:-}
case $mode in
  run)
    [ $# -ge 4 ] || die "usage: dosbox.sh run FOLDER CYCLES PROGRAM [ARGS]"
    folder=$2 cycles=$3 program=$4
    shift 4
    [ -d "$folder" ] || die "no folder $folder"
    [ -f "$program" ] || die "no program $program"
    name=$(basename "$program")
    cp "$program" "$folder/$name"
    # ERRORLEVEL k holds for every k up to the exit code, so the last SET
    # leaves the code itself. (The shell opens a redirect even when the IF
    # fails, so only the final ECHO writes a file; [autoexec] is too short
    # for all this, so it goes in a batch file.)
    {
      printf '@%s %s >OUT.TXT\r\n' "$name" "$*"
      seq 0 255 | sed 's/.*/IF ERRORLEVEL & SET RC=&\r/'
      printf 'ECHO %%RC%%>RC.TXT\r\n'
    } >"$folder/RUN.BAT"
    write_config "$folder/dosbox.conf" "$cycles" "MOUNT C \"$folder\"" "C:" "CALL RUN.BAT" "EXIT"
    # DOSBox keeps its own settings under $HOME; give it the run folder.
    HOME=$folder SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      timeout -k 5 "${DOSBOX_TIMEOUT:-300}" dosbox -conf "$folder/dosbox.conf" -exit >"$folder/dosbox.log" 2>&1 ||
      die "DOSBox did not finish in ${DOSBOX_TIMEOUT:-300} s or failed; see $folder/dosbox.log"
    if grep -q "Exit to error" "$folder/dosbox.log"; then die "DOSBox stopped: $(grep "Exit to error" "$folder/dosbox.log")"; fi
    ;;
  window)
    [ $# -ge 3 ] || die "usage: dosbox.sh window CYCLES PROGRAM [ARGS]"
    cycles=$2 program=$3
    shift 3
    [ -f "$program" ] || die "no program $program"
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    name=$(basename "$program")
    cp "$program" "$folder/$name"
    write_config "$folder/dosbox.conf" "$cycles" "MOUNT C \"$folder\"" "C:" "$name $*" "EXIT"
    HOME=$folder dosbox -conf "$folder/dosbox.conf" -exit
    ;;
  *) die "usage: dosbox.sh run FOLDER CYCLES PROGRAM [ARGS] | dosbox.sh window CYCLES PROGRAM [ARGS]" ;;
esac
