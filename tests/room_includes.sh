#!/usr/bin/env bash
# Dependencies between the rooms run one way, downwards: every quoted include of a room's
# files must name a header of that room or of a room it may use. Prints each one that
# does not and fails; run from anywhere, with the source tree's root as its argument.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# room: the rooms below it that it may include (besides its own files)
declare -A uses=(
  [checks]=""
  [music]="checks"
  [platform]="music"
  [capture]="platform music"
  [runtime]="capture platform music checks"
  [z3d]=""
  [effects]="z3d"
  [wavlor]="runtime capture platform music checks z3d effects"
  [wavlor2]="runtime capture platform music checks z3d effects"
  [tools/formats]=""
  [tools/art]="tools/formats"
  [tools/music]="tools/formats"
  [tools]="tools/art tools/music tools/formats"
  [tools/review]="runtime capture platform music checks z3d effects wavlor wavlor2"
)

status=0
for room in "${!uses[@]}"; do
  for file in "$room"/*.cpp "$room"/*.h; do
    [ -f "$file" ] || continue
    while IFS= read -r header; do
      found=no
      for allowed in "$room" ${uses[$room]}; do
        if [ -f "$allowed/$header" ]; then
          found=yes
          break
        fi
      done
      if [ "$found" = no ]; then
        echo "$file includes \"$header\", which is not in $room or a room it may use (${uses[$room]:-none})"
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done
[ "$status" -eq 0 ] && echo "every room includes only its own headers and those of the rooms below it"
exit "$status"
