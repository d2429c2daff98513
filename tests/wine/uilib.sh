# Helpers for the Wine UI test (sourced). They poll every 0.1 s and never sleep blindly.

now() { echo "$EPOCHREALTIME"; }

# REGEX [TIMEOUT] -> X id of the first visible window whose title matches.
wait_win() {
  local end=$(($(date +%s) + ${2:-30})) id
  while [ "$(date +%s)" -lt "$end" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "timeout waiting for window /$1/" >&2
  return 1
}

# XID [TIMEOUT] -> 0 once the window is unmapped or destroyed.
wait_gone() {
  local end=$(($(date +%s) + ${2:-30}))
  while [ "$(date +%s)" -lt "$end" ]; do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  echo "timeout waiting for window $1 to go" >&2
  return 1
}

# TIMEOUT COMMAND... -> 0 as soon as the command succeeds.
wait_for() {
  local end=$(($(date +%s) + $1))
  shift
  while [ "$(date +%s)" -lt "$end" ]; do
    "$@" && return 0
    sleep 0.1
  done
  echo "timeout waiting for: $*" >&2
  return 1
}

screenshot() { /usr/bin/import -window root "$1"; }

# PNG X Y W H OUT -> the region as its own picture.
crop() { /usr/bin/convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6"; }

# A B -> the number of pixels that differ.
pixel_difference() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true; }
