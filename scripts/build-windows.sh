#!/usr/bin/env bash
# Both programs built for 64-bit Windows, each one static .exe (no DLLs beside it), with the
# generated assets they read beside them:
#   build/windows/bin/wavlor.exe    wavlor.dat, wavlor.xm, world.asc, cube.asc, patate.asc,
#   build/windows/bin/wavlor2.exe   bizar.asc, bizar2.asc, wavlor2.dat, wavlor2.xm
# Installs what is missing and builds the native assets and the Windows libraries (once, into a
# cache) through scripts/setup.sh windows, then lists the folder's files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
folder=build/windows/bin
for file in wavlor.exe wavlor2.exe wavlor.dat wavlor.xm world.asc cube.asc patate.asc bizar.asc \
  bizar2.asc wavlor2.dat wavlor2.xm; do
  [ -f "$folder/$file" ] || { echo "build-windows: $folder/$file is missing" >&2; exit 1; }
done
echo "Windows programs and their assets in $folder"
