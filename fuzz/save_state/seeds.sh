#!/usr/bin/env bash
# Seeds for the save-state target: the states of the demo and the tutorial's program, saved after
# some frames by the runner of the default build (both built here if missing), and the states an
# earlier version wrote, which the tests keep.
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/fuzz/default_build.sh"
runner=$root/build/default/runner/tivaloren-run
mkdir -p "$out"
if [[ ! -x $runner || ! -f $root/build/default/roms/demo.rom ]]; then default_build tivaloren-run roms; fi
for name in demo first_program; do
  "$runner" --frames 3 --save-state "$out/$name.state" "$root/build/default/roms/$name.rom"
done
cp "$root"/tests/machine/data/*.state "$out/"
