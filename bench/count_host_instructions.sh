#!/usr/bin/env bash
# Host instructions per emulated instruction on the instruction mix, counted by callgrind: the
# difference of two run lengths, so start-up and the single frame cancel out.
set -euo pipefail
bash "$(dirname "$0")/../scripts/setup.sh" >/dev/null  # valgrind among the packages
build=${1:-build/default}
rom=$(mktemp --suffix=.rom)
trap 'rm -f "$rom" callgrind.out.bench.*' EXIT
"$build/bench/write_rom" mix "$rom"
count() {
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out.bench.$1 \
    "$build/runner/tivaloren-run" --instructions "$1" "$rom" 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
short=1000000 long=3000000
a=$(count $short) b=$(count $long)
echo "host instructions per emulated instruction: $(( (b - a) / (long - short) ))"
