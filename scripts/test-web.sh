#!/usr/bin/env bash
# The browser edition: builds the web preset, then drives the page in Debian's Chromium (headless,
# through Selenium) against the default build's native assembler and runner results.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== web"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
if [[ ! -f build/default/roms/first_program.rom ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" --target roms
fi
/usr/bin/python3 tests/web/page_test.py build/web/site build/default
