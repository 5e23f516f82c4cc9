#!/bin/sh
# Runs a DOS program in DOSBox from a folder of its own.
#
#   dosbox.sh run FOLDER CYCLES PROGRAM [ARGS]   headless; waits at most
#       $DOSBOX_TIMEOUT seconds (default 300). Leaves in FOLDER the program's
#       redirected standard output (OUT.TXT), its ERRORLEVEL (RC.TXT) and
#       whatever files it wrote; exits 0 when DOSBox ended in time.
#   dosbox.sh window CYCLES PROGRAM [ARGS]       in a 4:3 window on the X
#       display $DISPLAY (DOSBOX_SCALER, default normal3x: 960x720), until
#       the program ends. Without a display it says so in one line and
#       exits 1 rather than letting DOSBox fall back to drawing on the
#       terminal.
#
# CYCLES is a DOSBox cycles setting, e.g. max or "fixed 10350" (at which the
# animation runs at about 70 frames a second, as on the VGA). The generated
# configuration has no sound and no EMS, XMS or UMBs, so DOS runs in real
# mode with all conventional memory free.
set -eu

die() { echo "dosbox.sh: $*" >&2; exit 2; }
fail() { echo "cloudplane: $*" >&2; exit 1; }
command -v dosbox >/dev/null 2>&1 || fail "dosbox is not installed (make deps installs it)"

# write_config FILE CYCLES RENDER AUTOEXEC-LINES...: RENDER is the [render]
# section's lines.
write_config() {
  file=$1 cycles=$2 render=$3
  shift 3
  {
    printf '[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n'
    printf '[render]\n%s\n' "$render"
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
    write_config "$folder/dosbox.conf" "$cycles" "" "MOUNT C \"$folder\"" "C:" "CALL RUN.BAT" "EXIT"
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
    # DOSBox draws through SDL 1.2, which speaks X11 only (on Wayland through
    # Xwayland) and, with no X display, would fall back to text on the
    # terminal: it is held to X11 and its failure to open one reported.
    if [ -z "${DISPLAY:-}" ]; then
      [ -z "${WAYLAND_DISPLAY:-}" ] ||
        fail "cannot open the DOSBox window: DISPLAY is not set, and DOSBox needs X11 (on Wayland, Xwayland)"
      fail "cannot open the DOSBox window: there is no display (DISPLAY is not set)"
    fi
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    name=$(basename "$program")
    cp "$program" "$folder/$name"
    # Aspect correction stretches the 200 lines to 240, the 4:3 of a VGA
    # monitor; the scaler multiplies both.
    write_config "$folder/dosbox.conf" "$cycles" "$(printf 'aspect=true\nscaler=%s' "${DOSBOX_SCALER:-normal3x}")" \
      "@ECHO OFF" "MOUNT C \"$folder\" >NUL" "C:" "CLS" "$name $*" "EXIT"
    status=0
    HOME=$folder SDL_VIDEODRIVER=x11 dosbox -conf "$folder/dosbox.conf" -exit >"$folder/dosbox.log" 2>&1 || status=$?
    reason=$(sed -n 's/^Exit to error: //p' "$folder/dosbox.log" | head -n 1)
    case $reason in
      '') ;;
      *"init SDL"*) fail "cannot open the DOSBox window: no X display answers at DISPLAY=$DISPLAY ($reason)" ;;
      *) fail "DOSBox stopped: $reason" ;;
    esac
    [ "$status" = 0 ] || fail "DOSBox failed (exit status $status): $(tail -n 1 "$folder/dosbox.log")"
    ;;
  *) die "usage: dosbox.sh run FOLDER CYCLES PROGRAM [ARGS] | dosbox.sh window CYCLES PROGRAM [ARGS]" ;;
esac
