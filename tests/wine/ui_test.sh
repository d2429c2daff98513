#!/usr/bin/env bash
# The Windows program under Wine, driven like a user would: menus by keyboard, the Open File dialog by
# typing a path, report boxes closed by Enter. Runs inside an X server (xvfb-run) in a prefix made by
# make-prefix.sh.
# usage: ui_test.sh TIVALOREN_EXE WINDOW_PROBE_EXE PREFIX WORKDIR ARTIFACTDIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/uilib.sh"

exe=$(realpath "$1") probe_exe=$(realpath "$2")
export WINEPREFIX=$(realpath "$3") WINEDEBUG=-all LC_ALL=ja_JP.UTF-8
work=$(realpath -m "$4") artifacts=$(realpath -m "$5")
mkdir -p "$work" "$artifacts"
: >"$work/wine.log"
W64=/usr/lib/wine/wine64
TITLE='Tivaloren v0.02J'
SPLASH="$here/../../assets/splash.bmp"

started=$(now)
elapsed() { awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%6.2f", b - a }'; }
step() { echo "[$(elapsed) s] $*"; }
fail() {
  echo "FAIL: $*" >&2
  screenshot "$artifacts/failure.png" || true
  tail -n 20 "$work/wine.log" >&2 || true
  exit 1
}

probe() { "$W64" "$probe_exe" "$@" | tr -d '\r'; }

# Test ROMs, written as bytes. FRAME sets up the screen and then reads the VDP status for ever, so
# every vertical blank draws and presents a frame: a green backdrop (colour 4) with one red 8x8 tile
# (pattern 1, all bits set, colour 2) in the top-left corner, which shows the frame's place and way up.
rom() { local hex=${1// /}; printf "$(sed 's/../\\x&/g' <<<"$hex")" >"$2"; }
vdp_writes() {  # PORT BYTE ...: each byte moved to its port, by LI R0 and MOVB R0,@PORT
  while [ $# -gt 0 ]; do printf '0200 %s00 D800 %s ' "$2" "$1"; shift 2; done
}
C=8C02 D=8C00
frame_program="$(vdp_writes \
  $C 04 $C 87  $C 0C $C 83  $C 01 $C 84  $C 20 $C 85  $C 02 $C 86 \
  $C 00 $C 40  $D 01 \
  $C 00 $C 43  $D 20 \
  $C 08 $C 48  $D FF $D FF $D FF $D FF $D FF $D FF $D FF $D FF) D060 8802 10FD"
#  VR7 backdrop 4, VR3 CT at 0300, VR4 PDT at 0800, VR5/VR6 sprites at 1000 (all zero: none drawn);
#  name 1 at the first tile; colour byte 20 for patterns 0-7; pattern 1 all set; then the status loop.
rom "$frame_program" "$work/frame.bin"
rom "0000 $frame_program" "$work/illegal.bin"          # an undefined word, then the frame program
rom '0000 10FE' "$work/reporting.bin"                  # an undefined word over and over
/usr/bin/convert -size 256x192 xc:'#00FF00' -fill '#FF0000' -draw 'rectangle 0,0 7,7' "$work/frame.png"

APP=
wait_exit() {  # PID TIMEOUT: the process's exit code, or 124 when it had to be killed
  local end=$(($(date +%s) + $2))
  while kill -0 "$1" 2>/dev/null; do
    if [ "$(date +%s)" -ge "$end" ]; then
      kill "$1"
      wait "$1" || true
      return 124
    fi
    sleep 0.1
  done
  wait "$1"
}
cleanup() {
  if [ -n "$APP" ]; then kill "$APP" 2>/dev/null || true; fi
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# The client area as a picture; its origin is asked of the program once it is up.
client_shot() {
  screenshot "$work/screen.png"
  crop "$work/screen.png" "$cx" "$cy" 256 192 "$work/client.png"
}
shows_splash() { client_shot && [ "$(pixel_difference "$work/client.png" "$SPLASH")" = 0 ]; }
# The top-left part only, which a report box (placed by Wine near the window's lower right) leaves free.
shows_splash_top_left() {
  client_shot
  crop "$work/client.png" 0 0 200 150 "$work/part.png"
  crop "$SPLASH" 0 0 200 150 "$work/splash-part.png"
  [ "$(pixel_difference "$work/part.png" "$work/splash-part.png")" = 0 ]
}
shows_frame() { client_shot && [ "$(pixel_difference "$work/client.png" "$work/frame.png")" = 0 ]; }

# Without a window manager, Wine sometimes makes the desktop the foreground window when a dialog
# closes, and keys then reach no window; a user would click the window, and so does the test.
activate_main() {
  probe foreground && return 0
  xdotool mousemove "$((cx + 128))" "$((cy + 96))" click 1
  wait_for 10 probe foreground
}

open_menu() {  # KEY: a menu of the menu bar through its mnemonic
  activate_main
  xdotool windowfocus --sync "$MAIN" key "alt+$1"
  wait_for 10 probe menu
}

choose() {  # MENU-KEY ITEM-KEY: a menu item through its mnemonics
  open_menu "$1"
  xdotool key "$2"
}

open_rom() {  # PATH: File > Open, typing the path into the dialog
  choose f o
  local dialog
  dialog=$(wait_win '^開く$' 20)
  [ -z "${VERBOSE:-}" ] || step "  Open dialog up"
  xdotool type --delay 5 "$("$W64" winepath -w "$1" | tr -d '\r')"
  xdotool key Return
  wait_gone "$dialog" 10
  [ -z "${VERBOSE:-}" ] || step "  Open dialog gone"
}

report_box() { probe report "$TITLE"; }
no_report_box() { ! probe report "$TITLE" >/dev/null; }

# A report box with the given text, owned by the main window; prints its X id.
expect_report() {
  wait_for 10 report_box >/dev/null || fail "no report box"
  local report
  report=$(report_box)
  grep -qx 'OWNER=main' <<<"$report" || fail "report box not owned by the main window: $report"
  grep -qxF "$1" <<<"$report" || fail "report box does not read '$1': $report"
  wait_for 10 report_xid >/dev/null || fail "the report box has no X window"
  report_xid
}
report_xid() {  # the box has the main window's title; its X window is the other one
  xdotool search --onlyvisible --name "^$TITLE\$" | grep -vx "$MAIN" | head -1 | grep .
}

step "start"
"$W64" "$exe" 2>>"$work/wine.log" & APP=$!
MAIN=$(wait_win "^$TITLE\$" 60)
step "main window up"
read -r wx wy ww wh style < <(probe frame)
[ "$wx $wy $ww $wh" = "200 120 264 238" ] || fail "main window at $wx $wy $ww x $wh"
(( (0x$style & 0x90CF0000) == 0x90CF0000 )) || fail "main window style $style"
read -r cx cy cw ch < <(probe client)
step "client area ${cw}x${ch} at $cx,$cy"
wait_for 10 shows_splash || fail "no splash at the client origin"
step "splash at the client origin"

open_menu f
screenshot "$work/screen.png"
crop "$work/screen.png" "$((wx - 10))" "$((wy - 10))" 420 300 "$artifacts/menu.png"
xdotool key o
dialog=$(wait_win '^開く$' 20)
xdotool type --delay 5 "$("$W64" winepath -w "$work/frame.bin" | tr -d '\r')"
xdotool key Return
wait_gone "$dialog" 10
wait_for 10 shows_frame || fail "no frame at the client origin"
step "Open through the dialog: frames at the client origin, 1:1 and upright"
choose f s
wait_for 10 shows_splash || fail "Stop did not bring back the splash"
step "Stop: splash again"

open_rom "$work/illegal.bin"
box=$(expect_report 'Illegal opcode!')
# The Open dialog covered the client area; what it uncovered is still the splash, not a frame.
shows_splash_top_left || fail "a frame was shown before the report"
screenshot "$work/screen.png"
crop "$work/screen.png" "$((wx - 100))" "$((wy - 10))" 520 300 "$artifacts/report.png"
xdotool windowfocus --sync "$box" key Return
wait_gone "$box" 10
wait_for 10 shows_frame || fail "the machine did not go on after the report"
step "undefined word: report box, then the machine goes on"

cp "$work/frame.bin" "$work/illegal.bin"  # Restart must not read the file again
choose f r
box=$(expect_report 'Illegal opcode!')
xdotool windowfocus --sync "$box" key Return
wait_gone "$box" 10
wait_for 10 shows_frame || fail "no frame after Restart"
step "Restart: the loaded image runs again from its start"
choose f s
wait_for 10 shows_splash || fail "Stop after Restart"

# Stop and Restart while the machine shows a report box, or is about to show one: the box is closed,
# the thread ends, and the window stays responsive. The commands are posted, as the menu would post
# them; the box keeps the menu itself out of reach.
open_rom "$work/reporting.bin"
expect_report 'Illegal opcode!' >/dev/null
restarts=50
probe post 1000 "$restarts"  # queued back to back: most find the next box about to open
wait_for 10 report_box >/dev/null || fail "no report box after the restarts"
probe post 40001
wait_for 10 no_report_box || fail "Stop left the report box open"
wait_for 10 shows_splash || fail "no splash after Stop with a report box open"
probe responsive || fail "the main window does not answer"
step "Stop and $restarts Restarts with a report box open: box closed, splash, window answers"

choose h v
about=$(wait_win '^バージョン情報$' 20)
screenshot "$work/screen.png"
crop "$work/screen.png" "$((wx - 100))" "$((wy - 10))" 520 300 "$artifacts/about.png"
xdotool key Escape
# Escape has no visible effect; give it time to take one before checking the box is still there.
sleep 0.5
xwininfo -id "$about" | grep -q IsViewable || fail "Escape closed the about box"
xdotool key Return
wait_gone "$about" 10
step "About: Escape leaves it open, Enter closes it"

# WAY: ends the running program by the menu's Exit (which stops the machine first) or by closing the
# window (which does not: the machine ends with the process). Either way the exit code is 0.
end_while_running() {
  open_rom "$work/frame.bin"
  wait_for 10 shows_frame || fail "no frame before the end"
  if [ "$1" = exit ]; then
    choose f x
  else
    activate_main
    xdotool windowfocus --sync "$MAIN" key alt+F4
  fi
  local code=0
  wait_exit "$APP" 20 || code=$?
  APP=
  [ "$code" = 0 ] || fail "exit code $code"
  /usr/lib/wine/wineserver -w
}

end_while_running exit
step "Exit while running: exit code 0"

"$W64" "$exe" 2>>"$work/wine.log" & APP=$!
MAIN=$(wait_win "^$TITLE\$" 60)
end_while_running close
step "second run: closing the window while running: exit code 0"
step "passed"
