#!/usr/bin/env bash
# No room calls up into a room above it: no symbol a room's library needs is defined by the
# library of a room above it. The libraries in order from the bottom; the build folder is
# the argument.
set -u
build=${1:?usage: room_calls.sh BUILD_DIR}
rooms=(checks music platform capture runtime)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for room in "${rooms[@]}"; do
  library="$build/$room/lib$room.a"
  [ -f "$library" ] || { echo "no $library: build it first"; exit 2; }
  nm -g --defined-only "$library" | awk 'NF == 3 && $2 ~ /[TDBRVW]/ {print $3}' | sort -u >"$work/$room.defined"
  nm -u "$library" | awk '{print $NF}' | sort -u >"$work/$room.needed"
done
status=0
for ((low = 0; low < ${#rooms[@]}; ++low)); do
  for ((high = low + 1; high < ${#rooms[@]}; ++high)); do
    calls=$(comm -12 "$work/${rooms[low]}.needed" "$work/${rooms[high]}.defined" | c++filt)
    if [ -n "$calls" ]; then
      echo "${rooms[low]}/ calls up into ${rooms[high]}/:"
      sed 's/^/  /' <<<"$calls"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "no room calls into a room above it"
exit "$status"
