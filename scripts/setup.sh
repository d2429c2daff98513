#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing, and the Japanese locale
# the Windows program's tests run under. Quick when everything is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages.txt")
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "setup: generating ja_JP.UTF-8"
  as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

# npm installs the locked packages below (the page's editor bundle: CodeMirror, esbuild, fflate; the
# test clients; the extension's packer). A nodejs that brings its own npm conflicts with Debian's npm
# package, so that one is installed only where no npm command exists.
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: installing npm"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi

# The npm packages, exactly as their committed lock files say: those the tests drive the program
# with, the VS Code extension's packer and language client, and the page's editor (bundled at build time, so the web build then works offline). Again
# when a lock file changed since.
for folder in tests/dap/client editors/vscode host/web/editor; do
  dir="$here/../$folder"
  if [[ ! -f $dir/node_modules/.package-lock.json || $dir/package-lock.json -nt $dir/node_modules/.package-lock.json ]]; then
    echo "setup: npm ci in $folder"
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
done
