#!/bin/sh
# Makes the Wine prefix the UI test runs in: 64-bit, Japanese code page, the Japanese fonts mapped to
# IPA, Wine's own fonts found, and windows that draw their own frames (no window manager under Xvfb).
# usage: make-prefix.sh PREFIXDIR
set -eu
export WINEPREFIX="$(realpath -m "$1")" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8
unset DISPLAY
here=$(dirname "$(realpath "$0")")
W=/usr/lib/wine/wine64

rm -rf "$WINEPREFIX"
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$here/wine-ja.reg.txt"; } > "$reg"  # UTF-16LE with BOM

$W wineboot -i                     # under the same LC_ALL as the test, or the font settings are redone
$W regedit /S "$reg"               # after wineboot, which rewrites the font substitutes
for face in "Tahoma" "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2"; do
  $W reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$face" /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null
done
/usr/lib/wine/wineserver -w        # registry written, server gone

# regedit reports nothing when it imports nothing.
imported() { grep -qF "$2" "$WINEPREFIX/$1" || { echo "registry import failed: $2" >&2; exit 1; }; }
imported system.reg '"MS Shell Dlg"="IPAPGothic"'
imported user.reg '"Managed"="N"'
imported user.reg '"ShowCrashDialog"=dword:00000000'
