#!/usr/bin/env bash
# The release's screenshots: one 400x300 PNG of each show, a chosen frame of a headless run.
#   scripts/release-screenshots.sh BIN OUT    BIN holds the programs and their assets;
#                                             writes OUT/wavlor.png and OUT/wavlor2.png
# Each show records a short lossless section at 400x300 (the 4:3 frame a monitor showed), and
# the frame at a given second of it is kept with its own colours in a palette, which keeps the
# file under the 64 KB a release listing takes.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: scripts/release-screenshots.sh BIN OUT" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# show, start, end of the section, second of the frame kept: wavlor's city in its lightning,
# wavlor2's knot in the tunnel flight.
shots=("wavlor 0x1500 0x1680 14.2" "wavlor2 0x0710 0x0890 10")
palette='split[a][b];[a]palettegen=max_colors=256:stats_mode=single[p];[b][p]paletteuse=dither=none'
for shot in "${shots[@]}"; do
  read -r show start end second <<< "$shot"
  (cd "$bin" && WAVLOR_HEADLESS=1 WAVLOR_START=$start WAVLOR_RECORD_END=$end \
    WAVLOR_RECORD="$work/$show.mkv" WAVLOR_RECORD_CODEC=lossless WAVLOR_RECORD_SIZE=400x300 \
    "./$show" > "$work/$show.log" 2>&1) ||
    { echo "release-screenshots: $show failed to record; see:" >&2; tail -n 3 "$work/$show.log" >&2; exit 1; }
  ffmpeg -v error -y -ss "$second" -i "$work/$show.mkv" -frames:v 1 -vf "$palette" "$out/$show.png"
  size=$(stat -c %s "$out/$show.png")
  if [ "$size" -ge 65536 ]; then
    echo "release-screenshots: $out/$show.png takes $size bytes, more than 64 KB" >&2
    exit 1
  fi
done
