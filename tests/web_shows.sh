#!/usr/bin/env bash
# Both whole shows built for WebAssembly and run headless under node give the native programs'
# reports tick for tick (music positions and screen hashes), their console text and their exit
# statuses, at normal speed and hurried by F1.
#   web_shows.sh NATIVE_BIN WEB_BIN WORK_FOLDER
set -euo pipefail
native=$1 web=$2 work=$3
mkdir -p "$work"
export WAVLOR_HEADLESS=1
unset WAVLOR_START WAVLOR_FPS WAVLOR_TIMES WAVLOR_RECORD
status=0
# The banner names the time each program was built.
stamp='s/\[[A-Z][a-z][a-z] [ 0-9][0-9] [0-9]* [0-9:]*\]/[built]/'

# Runs one show both ways at once, then compares.
compare() {
  local name=$1 show=$2 keys=$3
  local native_status=0 web_status=0
  (cd "$native" && WAVLOR_KEYS="$keys" WAVLOR_REPORT="$work/$name.native.report" \
    "./$show" > "$work/$name.native.out" 2>&1) &
  local native_run=$!
  (cd "$web" && WAVLOR_KEYS="$keys" WAVLOR_REPORT="$work/$name.web.report" \
    node "./$show.js" > "$work/$name.web.out" 2>&1) || web_status=$?
  wait "$native_run" || native_status=$?
  local lines
  lines=$(wc -l < "$work/$name.native.report")
  if [ "$native_status" != "$web_status" ]; then
    echo "$name: exit status $web_status under node, $native_status native"
    tail -5 "$work/$name.web.out"
    status=1
  elif ! cmp -s <(sed "$stamp" "$work/$name.native.out") <(sed "$stamp" "$work/$name.web.out"); then
    echo "$name: the console text differs"
    diff <(sed "$stamp" "$work/$name.native.out") <(sed "$stamp" "$work/$name.web.out") | head -10
    status=1
  elif ! cmp -s "$work/$name.native.report" "$work/$name.web.report"; then
    echo "$name: the reports differ (native first):"
    diff "$work/$name.native.report" "$work/$name.web.report" | head -10
    status=1
  elif [ "$lines" -lt 100 ]; then
    echo "$name: a report of only $lines lines"
    status=1
  else
    echo "$name: $lines report lines alike, status $native_status"
  fi
}

compare wavlor wavlor ""
compare wavlor-f1 wavlor "F1:tick=0-"
compare wavlor2 wavlor2 ""
# F1 cannot pass wavlor2's first scene, which waits for order 4, row 0 exactly.
compare wavlor2-f1 wavlor2 "F1:pos=0x401-"
exit $status
