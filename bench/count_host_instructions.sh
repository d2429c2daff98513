#!/usr/bin/env bash
# Host instructions per emulated instruction on the two instruction mixes (the plain one, and the one
# with a subroutine call and a context switch per pass), counted by callgrind: the difference of two
# run lengths, so start-up and the single frame cancel out.
set -euo pipefail
bash "$(dirname "$0")/../scripts/setup.sh" >/dev/null  # valgrind among the packages
build=${1:-build/default}
if [[ ! -x $build/bench/write_rom || ! -x $build/runner/tivaloren-run ]]; then
  echo "count_host_instructions: building write_rom and tivaloren-run in $build" >&2
  cmake --build "$build" --target write_rom tivaloren-run >&2
fi
rom=$(mktemp --suffix=.rom)
out=$(mktemp)
trap 'rm -f "$rom" "$out"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$out" \
    "$build/runner/tivaloren-run" --instructions "$1" "$rom" 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
short=1000000 long=3000000
for mix in mix calls; do
  "$build/bench/write_rom" $mix "$rom"
  a=$(count $short) b=$(count $long)
  per=$(( (b - a) / (long - short) )) tenths=$(( (b - a) * 10 / (long - short) % 10 ))
  echo "$mix: host instructions per emulated instruction: $per.$tenths ($(( b - a )) for $(( long - short )))"
done
