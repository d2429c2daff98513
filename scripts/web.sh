#!/usr/bin/env bash
# Builds the browser edition (the web preset: Emscripten from Debian's packages) into build/web/site
# and serves it on 127.0.0.1; prints the address. Ctrl+C stops it. Optional: the port.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
exec /usr/bin/python3 scripts/serve-web.py build/web/site "${1:-0}"
