#!/usr/bin/env bash
# Makes a fresh wine prefix for the Windows tests of one test run (wine's first start takes about
# half a minute; the tests then share it).
#   wine_prefix.sh PREFIX
set -euo pipefail
prefix=$1
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No display: wineboot needs none, and makes no windows.
env -u DISPLAY wineboot --init > "$prefix.log" 2>&1 || { tail -5 "$prefix.log"; exit 1; }
wineserver --wait
