#!/usr/bin/env bash
# One of the release's archives, staged and packed: the programs (or the page), their assets,
# the info file, file_id.diz, the screenshots and libopenmpt's licence, in one top folder.
#   scripts/release-archive.sh KIND INPUT VERSION SHOTS DIST
#     KIND     linux (INPUT: the static programs and their assets), windows (INPUT: the .exe
#              files and their assets), web (INPUT: the page's folder, build/web/site)
#     SHOTS    the folder holding wavlor.png and wavlor2.png
#   writes DIST/wavlor-VERSION-linux-x86_64.tar.gz, DIST/wavlor-VERSION-windows-x64.zip or
#   DIST/wavlor-VERSION-web.zip, and prints its path. The archives hold their files in a fixed
#   order with fixed times, so the same inputs give the same bytes.
set -euo pipefail

if [ $# -ne 5 ]; then
  echo "usage: scripts/release-archive.sh linux|windows|web INPUT VERSION SHOTS DIST" >&2
  exit 2
fi
kind=$1 input=$2 version=$3 shots=$4 dist=$5
here=$(cd "$(dirname "$0")" && pwd)
assets=(wavlor.dat wavlor.xm world.asc cube.asc patate.asc bizar.asc bizar2.asc wavlor2.dat
  wavlor2.xm)
case "$kind" in
  linux) name=wavlor-$version-linux-x86_64 ;;
  windows) name=wavlor-$version-windows-x64 ;;
  web) name=wavlor-$version-web ;;
  *) echo "release-archive: unknown kind \"$kind\" (linux, windows or web)" >&2; exit 2 ;;
esac
[ -d "$input" ] || { echo "release-archive: $input is not a folder" >&2; exit 1; }
for shot in wavlor wavlor2; do
  [ -f "$shots/$shot.png" ] || { echo "release-archive: $shots/$shot.png is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/$name
mkdir "$stage"

# copy FILE...: files of INPUT into the stage, each required.
copy() {
  for file in "$@"; do
    [ -f "$input/$file" ] || { echo "release-archive: $input/$file is missing" >&2; exit 1; }
    cp "$input/$file" "$stage/$file"
  done
}

case "$kind" in
  linux)
    copy wavlor wavlor2 "${assets[@]}"
    cat > "$stage/run" <<'RUN'
#!/bin/sh
# Plays wavlor, then wavlor2, in windows; "./run --full-screen" plays both full screen.
cd "$(dirname "$0")" || exit 1
if [ "$1" = --full-screen ]; then
  ./wavlor full && ./wavlor2 480
else
  ./wavlor && ./wavlor2
fi
RUN
    chmod 755 "$stage/run" "$stage/wavlor" "$stage/wavlor2"
    ;;
  windows)
    copy wavlor.exe wavlor2.exe "${assets[@]}"
    printf '%s\r\n' '@echo off' 'rem Plays wavlor, then wavlor2, in windows.' 'cd /d "%~dp0"' \
      'wavlor.exe' 'if not errorlevel 1 wavlor2.exe' > "$stage/run.bat"
    ;;
  web)
    cp -r "$input/." "$stage/"
    ;;
esac
cp "$shots/wavlor.png" "$stage/screenshot-wavlor.png"
cp "$shots/wavlor2.png" "$stage/screenshot-wavlor2.png"
cp "$here/release/LICENSE-libopenmpt.txt" "$stage/LICENSE-libopenmpt.txt"
"$here/release-text.sh" info "$kind" "$version" > "$stage/README.txt"
"$here/release-text.sh" diz "$kind" "$version" > "$stage/file_id.diz"

mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
find "$stage" -exec touch -h -d "@$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 0)" {} +
cd "$work"
case "$kind" in
  linux)
    archive=$dist/$name.tar.gz
    tar --sort=name --owner=0 --group=0 --numeric-owner -cf - "$name" | gzip -9n > "$archive.part"
    ;;
  *)
    archive=$dist/$name.zip
    rm -f "$archive.part"
    find "$name" -print | LC_ALL=C sort | zip -X -q -9 "$archive.part" -@
    ;;
esac
mv "$archive.part" "$archive"
echo "$archive"
