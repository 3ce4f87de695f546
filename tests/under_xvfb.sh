#!/usr/bin/env bash
# Runs a command under a virtual X display, with ALSA's default device set to the null one.
# Xvfb picks a free display number itself (-displayfd): xvfb-run -a guesses one from the lock
# files in /tmp, which two test runs at once (or a run in a chroot beside one outside) can both
# guess, and the second server then fails to start.
set -euo pipefail
home=$(mktemp -d)
server=""
trap '[ -z "$server" ] || { kill "$server"; wait "$server"; } 2> /dev/null; rm -rf "$home"' EXIT
printf 'pcm.!default { type null }\n' > "$home/.asoundrc"
mkfifo "$home/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$home/display" 2> "$home/xvfb.log" &
server=$!
# The number comes once the server accepts connections; nothing comes if it fails to start.
if ! read -r -t 30 number < "$home/display" || [ -z "$number" ]; then
  echo "under_xvfb: Xvfb did not start: $(tail -n 1 "$home/xvfb.log")" >&2
  exit 1
fi
status=0
HOME="$home" DISPLAY=":$number" "$@" || status=$?
exit "$status"
