#!/usr/bin/env bash
# Plays a minute of each show live under ThreadSanitizer (timer context, sound stream and
# drawing), in a virtual X display with ALSA's null device, and says whether TSan reported.
#   scripts/tsan-shows.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh all > /dev/null
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DWAVLOR_BENCHMARK=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread > /dev/null
cmake --build build-tsan -j "$(nproc)" --target wavlor wavlor2 > /dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
printf 'pcm.!default { type null }\n' > "$home/.asoundrc"
status=0
for show in wavlor wavlor2; do
  log="$PWD/build-tsan/tsan-$show.log"
  # Ctrl+C after the minute: the show leaves at its next frame with status 130.
  HOME="$home" TSAN_OPTIONS="log_path=$log.report" xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c "cd build-tsan/bin && (./$show > '$log' 2>&1 & p=\$!; sleep $seconds; kill -INT \$p; wait \$p)" ||
    true
  if ls "$log.report".* > /dev/null 2>&1; then
    echo "$show: ThreadSanitizer reported, see $log.report.*"
    status=1
  else
    echo "$show: $seconds s live, no ThreadSanitizer report"
  fi
done
exit $status
