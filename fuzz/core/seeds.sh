#!/usr/bin/env bash
# Seeds for the core target: each ROM the default build assembled (built here if missing), behind a
# start state that runs 4095 instructions from the reset state (WP >F000, PC >4000) with the VDP
# registers at zero.
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/fuzz/default_build.sh"
mkdir -p "$out"
[[ -f $root/build/default/roms/demo.rom ]] || default_build roms
for rom in "$root"/build/default/roms/*.rom "$root"/build/default/roms/*/*.rom; do
  [[ -f $rom ]] || continue
  { printf '\x0f\xff\xf0\x00\x40\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'; cat "$rom"; } >"$out/$(basename "$rom" .rom)"
done
