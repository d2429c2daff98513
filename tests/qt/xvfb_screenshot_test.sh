#!/usr/bin/env bash
# The real window on an X server: placed at 200,120, the splash at the client origin while idle,
# a ROM named on the command line running at start, and the debugger window opened by its key and
# paused over an assembler source named on the command line (its operands named by its labels),
# within the 800x600 screen, its screenshot kept in ARTIFACTS. Skips (77) without Xvfb and its tools.
# Usage: xvfb_screenshot_test.sh PATH/TO/tivaloren ARTIFACTS
set -euo pipefail

app=$1
artifacts=$(realpath -m "${2:-artifacts}")
for tool in xvfb-run xauth xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# A random first display number keeps clear of other X servers started at the same moment.
if [[ ${TIVALOREN_IN_XVFB:-} != 1 ]]; then
  TIVALOREN_IN_XVFB=1 exec xvfb-run -a -n $((200 + RANDOM % 700)) -s '-noreset -screen 0 800x600x24' "$0" "$@"
fi

work=$(mktemp -d)
# The recent-files list goes to the scratch folder, not the user's settings.
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
app_pid=
trap '[[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null; rm -rf "$work"' EXIT

wait_window() {  # -> X id of the main window
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name '^Tivaloren v0\.02J$' 2>/dev/null | head -1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "FAIL: no main window" >&2
  return 1
}

# Client pixels as #RRGGBB, one per line. The screen sits right under the menu bar: while idle it is
# the bottom 192 rows of the window, which gives the menu bar's height; later a status bar may sit
# below the screen.
screen_top=
client_pixels() {  # X_ID X Y [X Y]...
  local id=$1; shift
  read -r wx wy wh < <(xwininfo -id "$id" |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Height:/{h=$2} END{print x, y, h}')
  local cy=$((wy + screen_top)) format=
  while (($#)); do format+="%[hex:p{$((wx + $1)),$((cy + $2))}]\n"; shift 2; done
  import -window root "$work/shot.png"
  /usr/bin/convert "$work/shot.png" -format "$format" info: | sed 's/^/#/'
}

# Polls until the pixels are as expected: the window paints a little after it appears.
expect_pixels() {  # WHAT X_ID "X Y" "#RRGGBB"...
  local what=$1 id=$2; shift 2
  [[ -n $screen_top ]] ||
    screen_top=$(($(xwininfo -id "$id" | awk '/Height:/{print $2}') - 192))
  local coords=() want=()
  while (($#)); do coords+=($1); want+=("$2"); shift 2; done
  local got
  for _ in $(seq 50); do
    got=$(client_pixels "$id" "${coords[@]}" | paste -sd' ')
    [[ $got == "${want[*]}" ]] && { echo "ok: $what"; return 0; }
    sleep 0.2
  done
  echo "FAIL: $what: got $got, want ${want[*]}" >&2
  return 1
}

start() {
  "$app" "$@" &
  app_pid=$!
}
# File > Exit by its mnemonics; the program must end by itself, with status 0.
exit_through_menu() {
  xdotool windowfocus --sync "$1"
  xdotool key --delay 300 alt+f x
  local state
  for _ in $(seq 100); do
    state=$(ps -o stat= -p "$app_pid" || true)
    [[ -z $state || $state == Z* ]] && break
    sleep 0.1
  done
  local status=0
  [[ -z $state || $state == Z* ]] || { echo "FAIL: File > Exit did not end the program" >&2; return 1; }
  wait "$app_pid" || status=$?
  app_pid=
  [[ $status == 0 ]] || { echo "FAIL: exit status $status" >&2; return 1; }
  echo "ok: File > Exit, status 0"
}

# Idle: the splash, 1:1 at the client origin.
start
id=$(wait_window)
read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
[[ "$x $y" == "200 120" ]] || { echo "FAIL: window at $x,$y, not 200,120" >&2; exit 1; }
echo "ok: window at 200,120"
expect_pixels "splash while idle" "$id" \
  "5 5" "#000080" "22 32" "#FFFF00" "44 32" "#FF0000" "64 32" "#00FF00" "128 133" "#808080" "5 150" "#000000"
exit_through_menu "$id"

# A ROM on the command line runs at start: it sets the backdrop (VR7) to green, reads the status
# after each frame and loops, so its frames replace the splash.
printf '\x02\x00\x04\x87\xd8\x00\x8c\x02\x06\xc0\xd8\x00\x8c\x02\xd0\x60\x88\x02\x10\xfd' >"$work/green.rom"
start "$work/green.rom"
id=$(wait_window)
expect_pixels "ROM from the command line" "$id" "0 0" "#00FF00" "128 96" "#00FF00" "255 191" "#00FF00"

exit_through_menu "$id"

# A source on the command line is assembled and runs the same program; Ctrl+D opens the debugger
# beside the main window; Pause stops the machine and fills its views, operands named by the labels.
cat >"$work/green.asm" <<'SOURCE'
VDPWA  EQU >8C02
VDPST  EQU >8802
START  LI   R0,>0487
       MOVB R0,@VDPWA
       SWPB R0
       MOVB R0,@VDPWA
POLL   MOVB @VDPST,R1
       JMP  POLL
SOURCE
start "$work/green.asm"
id=$(wait_window)
expect_pixels "source from the command line" "$id" "0 0" "#00FF00" "128 96" "#00FF00"
xdotool windowfocus --sync "$id"
xdotool key ctrl+d
debugger=
for _ in $(seq 100); do
  debugger=$(xdotool search --onlyvisible --name '^デバッガ$' 2>/dev/null | head -1) || true
  [[ -n $debugger ]] && break
  sleep 0.1
done
[[ -n $debugger ]] || { echo "FAIL: Ctrl+D opened no debugger window" >&2; exit 1; }
xdotool windowfocus --sync "$debugger"
xdotool key Pause
sleep 1
mkdir -p "$artifacts"
import -window "$debugger" "$artifacts/debugger.png"
read -r width height colours < <(/usr/bin/convert "$artifacts/debugger.png" -format '%w %h %k\n' info:)
((width >= 600 && height >= 400 && width <= 800 && height <= 600 && colours > 8)) ||
  { echo "FAIL: the debugger's screenshot is ${width}x${height} with $colours colours" >&2; exit 1; }
echo "ok: debugger window, screenshot in $artifacts/debugger.png"
exit_through_menu "$id"
echo "1 passed, 0 failed"
