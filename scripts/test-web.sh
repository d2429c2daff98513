#!/usr/bin/env bash
# The browser edition: builds the web preset, runs the CPU's and the renderer's tests and the ROMs
# on its core under node, then drives the page in Debian's Chromium (headless, through Selenium)
# against the default build's native assembler and runner results.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== web"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
if [[ ! -x build/default/runner/tivaloren-run || ! -f build/default/roms/first_program.rom ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" --target tivaloren-run roms
fi
# The CPU's tests on the wasm core under node (all but the one that needs a second thread).
node --no-experimental-fetch build/web/tests/cpu_tests.js \
  --gtest_filter=-EndlessXChainTest.StopRequestedFromAnotherThreadEndsTheChain
# The renderer's tests on the wasm core under node: on its SIMD path (compared with the plain one),
# then with every machine on the plain path.
node --no-experimental-fetch build/web/tests/vdp_tests.js --gtest_brief=1
TIVALOREN_SIMD=0 node --no-experimental-fetch build/web/tests/vdp_tests.js --gtest_brief=1
# The wasm core under node: every ROM ends in the native runner's save state, byte for byte, drawn
# on the SIMD path and again on the plain one.
for simd in 1 0; do
  TIVALOREN_SIMD=$simd node --no-experimental-fetch tests/web/rom_states.js build/web/site/tivaloren.js \
    build/default/runner/tivaloren-run . build/default/roms
done
/usr/bin/python3 tests/web/page_test.py build/web/site build/default
