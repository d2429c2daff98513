#!/usr/bin/env bash
# Seeds for the assembler target: every source in roms/, each followed by the shared files that
# sources copy (the fuzzer's input format: main text, then NUL, name, newline, text per file).
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"
shared=("$root"/roms/vdp.asm "$root"/roms/font.asm "$root"/roms/tests/lib/*.asm)
for source in "$root"/roms/*.asm "$root"/roms/tests/*.asm; do
  {
    cat "$source"
    for file in "${shared[@]}"; do
      printf '\0%s\n' "$(basename "$file")"
      cat "$file"
    done
  } >"$out/$(basename "$source" .asm)"
done
