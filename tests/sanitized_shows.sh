#!/usr/bin/env bash
# Plays both shows headless from the sanitized build, at normal speed and hurried by F1; any
# AddressSanitizer or UndefinedBehaviorSanitizer finding ends a run with a non-zero status.
set -euo pipefail
cd "$1"
# Allegro keeps some of its own allocations until the process ends: leaks are not looked for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
export WAVLOR_HEADLESS=1
status=0
run() {
  local show=$1 keys=$2
  if WAVLOR_KEYS="$keys" "./$show" > "run-$show.log" 2>&1; then
    echo "$show (keys \"$keys\"): clean"
  else
    echo "$show (keys \"$keys\"): status $?"
    tail -40 "run-$show.log"
    status=1
  fi
}
run wavlor ""
run wavlor "F1:tick=0-"
run wavlor2 ""
# F1 cannot pass wavlor2's first scene, which waits for order 4, row 0 exactly.
run wavlor2 "F1:pos=0x401-"
exit $status
