#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target (build/fuzz/fuzz/*_fuzzer) for SECONDS
# each (default 60). A target NAME_fuzzer starts from the seeds fuzz/NAME/seeds.sh makes and keeps
# what it learns in build/fuzz/corpus/NAME, so longer runs build on shorter ones. On a finding the
# reproducer stays in build/fuzz/findings/NAME/ and the script exits 1; rerun one with
#   build/fuzz/fuzz/NAME_fuzzer build/fuzz/findings/NAME/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS]   (SECONDS per target, a whole number, default 60)" >&2
  exit 2
fi
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

work=build/fuzz
failed=()
shopt -s nullglob
for fuzzer in "$work"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  seeds=$work/seeds/$name corpus=$work/corpus/$name findings=$work/findings/$name
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings"
  if [[ -x fuzz/$name/seeds.sh ]]; then fuzz/"$name"/seeds.sh "$seeds"; fi
  echo "== $name: ${seconds}s"
  log=$work/$name.log
  if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb):' "$log" | sed 's/^/  /'
  else
    tail -n 40 "$log"
    echo "fuzz: $name found a problem; reproducer: $(ls -t "$findings"/* 2>/dev/null | head -n 1)" >&2
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]} (see $work/findings/)" >&2
  exit 1
fi
