#!/usr/bin/env bash
# Seeds for the language server target: framed sessions as an editor sends them (initialize, open a
# source from roms/, hover, definition, completion, semantic tokens, a change, shutdown, exit).
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"

frame() { printf 'Content-Length: %d\r\n\r\n%s' "$(printf '%s' "$1" | wc -c)" "$1"; }
json_text() { python3 -c 'import json,sys; print(json.dumps(sys.stdin.read()))' <"$1"; }

uri=file:///seed/main.asm
at='"textDocument":{"uri":"'$uri'"},"position":{"line":2,"character":9}'
n=0
for source in "$root"/roms/examples/*.asm "$root"/roms/vdp.asm; do
  n=$((n + 1))
  {
    frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
    frame '{"jsonrpc":"2.0","method":"initialized","params":{}}'
    frame '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"'$uri'","languageId":"tms9900","version":1,"text":'"$(json_text "$source")"'}}}'
    frame '{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{'"$at"'}}'
    frame '{"jsonrpc":"2.0","id":3,"method":"textDocument/definition","params":{'"$at"'}}'
    frame '{"jsonrpc":"2.0","id":4,"method":"textDocument/completion","params":{'"$at"'}}'
    frame '{"jsonrpc":"2.0","id":5,"method":"textDocument/semanticTokens/full","params":{"textDocument":{"uri":"'$uri'"}}}'
    frame '{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"'$uri'","version":2},"contentChanges":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":3}},"text":"X"}]}}'
    frame '{"jsonrpc":"2.0","id":6,"method":"shutdown"}'
    frame '{"jsonrpc":"2.0","method":"exit"}'
  } >"$out/session_$n"
done
