#!/usr/bin/env bash
# The main job: builds everything and runs the demo ROM.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
# Headless: 60 frames of the demo ROM, the last one in demo.png, and one summary line.
build/default/runner/tivaloren-run --frames 60 --screenshot demo.png --summary build/default/roms/demo.rom
echo "demo: the last frame is in $PWD/demo.png"
# With a display, the desktop program opens the demo as well, until its window is closed.
if [[ -n ${DISPLAY:-} && -x build/default/host/qt/tivaloren ]]; then
  build/default/host/qt/tivaloren build/default/roms/demo.rom
fi
