#!/usr/bin/env bash
# Host instructions per drawn frame (768 tiles, 32 magnified 16x16 sprites) on the best path the
# processor offers and on the plain path, counted by callgrind: the difference of two frame counts,
# so start-up cancels out.
set -euo pipefail
bash "$(dirname "$0")/../scripts/setup.sh" >/dev/null  # valgrind among the packages
build=${1:-build/default}
bench=$build/bench/render_bench
if [[ ! -x $bench ]]; then
  echo "$bench is missing: build it with cmake --build --preset default --target render_bench" >&2
  exit 1
fi
count() {  # FRAMES [ENVIRONMENT...]
  env "${@:2}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bench" --frames="$1" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
short=10 long=110
for path in best plain; do
  settings=()
  [[ $path == plain ]] && settings=(TIVALOREN_SIMD=0)
  a=$(count $short "${settings[@]}") b=$(count $long "${settings[@]}")
  echo "host instructions per frame, $path path: $(( (b - a) / (long - short) ))"
done
