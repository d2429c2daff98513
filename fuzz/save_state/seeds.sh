#!/usr/bin/env bash
# Seeds for the save-state target: the states of a few ROMs the default build assembled, saved after
# some frames by the runner.
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
runner=$root/build/default/runner/tivaloren-run
mkdir -p "$out"
[[ -x $runner ]] || exit 0
for rom in "$root"/build/default/roms/demo.rom "$root"/build/default/roms/examples/*.rom; do
  [[ -f $rom ]] || continue
  "$runner" --frames 3 --save-state "$out/$(basename "$rom" .rom).state" "$rom" 2>/dev/null || true
done
