#!/usr/bin/env bash
# The desktop program's threads under ThreadSanitizer: the tsan preset builds the tests (the
# window, the 200 start/stop/restart cycles, the hand-overs, the screenshot) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== tsan"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)"
ctest --preset tsan -j "$(nproc)"
