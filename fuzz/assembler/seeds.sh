#!/usr/bin/env bash
# Seeds for the assembler target: every source in roms/, followed by the files it copies (directly
# or through another copied file), in the fuzzer's input format: the main text, then per file a
# NUL, its name, a newline and its text.
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"

# The file names a source's COPY lines give (the fuzzer finds a file by its name alone).
copied_names() {
  sed -n "s/^[^*;]*[[:space:]]COPY[[:space:]]*'\([^']*\)'.*/\1/p" "$1" | xargs -r -n1 basename
}

mapfile -t sources < <(find "$root/roms" -name '*.asm' | sort)
for source in "$root"/roms/*.asm "$root"/roms/tests/*.asm; do
  declare -A added=()
  pending=("$source")
  {
    cat "$source"
    while ((${#pending[@]})); do
      current=${pending[0]}
      pending=("${pending[@]:1}")
      for name in $(copied_names "$current"); do
        [[ -n ${added[$name]:-} ]] && continue
        for candidate in "${sources[@]}"; do
          [[ $(basename "$candidate") == "$name" ]] || continue
          added[$name]=1
          pending+=("$candidate")
          printf '\0%s\n' "$name"
          cat "$candidate"
          break
        done
      done
    done
  } >"$out/$(basename "$source" .asm)"
  unset added
done
