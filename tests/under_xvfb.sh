#!/usr/bin/env bash
# Runs a command under a virtual X display, with ALSA's default device set to the null one.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
printf 'pcm.!default { type null }\n' > "$home/.asoundrc"
HOME="$home" exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
