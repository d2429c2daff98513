#!/usr/bin/env bash
# Builds and runs every test: the format check, the warnings-as-errors build and clang-tidy over it,
# the sanitizer build, the browser edition in headless Chromium, then a short round of the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh

jobs=$(nproc)
for preset in default sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  if [[ $preset == default ]]; then bash scripts/check-tidy.sh build/default; fi
done
bash scripts/test-web.sh
bash scripts/fuzz.sh 15  # a short round of every fuzz target; longer: bash scripts/fuzz.sh 600
bash scripts/test-windows.sh
bash scripts/test-qt.sh
