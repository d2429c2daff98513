#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over the project's own sources in the compile
# database of a build (default build/default; build it first, the Qt tests include generated files).
# Prints each finding and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
version=$(clang-tidy --version | sed -n 's/.*LLVM version \([0-9]*\).*/\1/p')
if [[ "$version" != 14 ]]; then
  echo "check-tidy: clang-tidy 14 is needed, found '$(clang-tidy --version | tr '\n' ' ')'" >&2
  exit 1
fi
if [[ ! -f $build/compile_commands.json ]]; then
  echo "check-tidy: $build/compile_commands.json is missing: configure and build with cmake --preset default" >&2
  exit 1
fi
folders='(bench|bus|cpu|fuzz|host|machine|runner|shared|tests|tools|vdp)'
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "^$(pwd)/$folders/" >"$log" 2>&1 || status=$?
if ((status != 0)); then
  grep -v -e '^clang-tidy' -e 'warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
    -e '^Use -header-filter=' "$log" >&2 || true
  echo "check-tidy: findings above (fix them, or explain a deliberate case with // NOLINT(check))" >&2
  exit 1
fi
echo "check-tidy: $(grep -c '^clang-tidy' "$log") files clean"
