#!/usr/bin/env bash
# Builds the Windows program (32-bit, the deliverable, and 64-bit) and runs the 64-bit one under Wine
# in a virtual X server: this kernel runs no 32-bit Linux binaries, so 32-bit Wine cannot run here.
# The Wine prefix is kept in build/wine-prefix and made again only when its recipe or Wine changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

for preset in windows-x86 windows-x64; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

exe32=build/windows-x86/host/win32/tivaloren.exe
file "$exe32" | grep -q 'PE32 executable (GUI) Intel 80386' || { echo "$exe32 is not a 32-bit GUI program" >&2; exit 1; }
# Only DLLs that come with Windows.
dlls=$(i686-w64-mingw32-objdump -p "$exe32" | awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' ')
for dll in $dlls; do
  case $dll in
    comdlg32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | user32.dll) ;;
    *) echo "$exe32 needs $dll" >&2; exit 1 ;;
  esac
done

work=build/wine-test
mkdir -p "$work"
probe=$work/window_probe.exe
if [[ ! $probe -nt tests/wine/window_probe.cpp ]]; then
  x86_64-w64-mingw32-g++-win32 -std=c++20 -O2 -Wall -Wextra -Werror -static tests/wine/window_probe.cpp -o "$probe"
fi

prefix=build/wine-prefix
recipe=$(cat tests/wine/make-prefix.sh tests/wine/wine-ja.reg.txt <(/usr/lib/wine/wine64 --version) | sha256sum)
if [[ ! -f $prefix/.recipe || $(cat "$prefix/.recipe") != "$recipe" ]]; then
  echo "== Wine prefix"
  # A first boot of Wine on a busy machine now and then fails to load its own kernel32.dll; the
  # prefix is made from scratch each time, so one more try is clean.
  sh tests/wine/make-prefix.sh "$prefix" || { echo "== Wine prefix, again"; sh tests/wine/make-prefix.sh "$prefix"; }
  echo "$recipe" >"$prefix/.recipe"
fi

echo "== Wine UI test"
timeout 600 xvfb-run -a -s '-screen 0 1024x768x24' \
  bash tests/wine/ui_test.sh build/windows-x64/host/win32/tivaloren.exe "$probe" "$prefix" "$work" build/artifacts
