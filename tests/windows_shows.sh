#!/usr/bin/env bash
# Both whole shows built for Windows and run headless under wine give the native programs'
# reports tick for tick (music positions and screen hashes), their console text and their exit
# statuses, at normal speed and hurried by F1.
#   windows_shows.sh NATIVE_BIN WINDOWS_BIN WORK_FOLDER WINE_PREFIX
set -euo pipefail
native=$1 windows=$2 work=$3
export WINEPREFIX=$4 WINEDEBUG=-all
mkdir -p "$work"
export WAVLOR_HEADLESS=1
unset WAVLOR_START WAVLOR_FPS WAVLOR_TIMES WAVLOR_RECORD
status=0
# The banner names the time each program was built.
stamp='s/\[[A-Z][a-z][a-z] [ 0-9][0-9] [0-9]* [0-9:]*\]/[built]/'

# Runs one show both ways at once, then compares.
compare() {
  local name=$1 show=$2 keys=$3
  local native_status=0 windows_status=0
  (cd "$native" && WAVLOR_KEYS="$keys" WAVLOR_REPORT="$work/$name.native.report" \
    "./$show" > "$work/$name.native.out" 2>&1) &
  local native_run=$!
  # The report's path as wine names a file of this machine.
  (cd "$windows" && WAVLOR_KEYS="$keys" WAVLOR_REPORT="Z:$work/$name.windows.report" \
    wine "./$show.exe" > "$work/$name.windows.out" 2>&1) || windows_status=$?
  wait "$native_run" || native_status=$?
  local lines
  lines=$(wc -l < "$work/$name.native.report")
  if [ "$native_status" != "$windows_status" ]; then
    echo "$name: exit status $windows_status under wine, $native_status native"
    tail -5 "$work/$name.windows.out"
    status=1
  elif ! cmp -s <(sed "$stamp" "$work/$name.native.out") \
    <(sed "$stamp" "$work/$name.windows.out"); then
    echo "$name: the console text differs"
    diff <(sed "$stamp" "$work/$name.native.out") <(sed "$stamp" "$work/$name.windows.out") |
      head -10
    status=1
  elif ! cmp -s "$work/$name.native.report" "$work/$name.windows.report"; then
    echo "$name: the reports differ (native first):"
    diff "$work/$name.native.report" "$work/$name.windows.report" | head -10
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
# A missing module: its message and status, as on Linux.
mkdir -p "$work/no-module"
cp "$windows/wavlor2.exe" "$windows/wavlor2.dat" "$work/no-module/"
cp "$native/wavlor2" "$work/no-module/"
(cd "$work/no-module" && { ./wavlor2 > native.out 2>&1 || echo "status $?" >> native.out; })
(cd "$work/no-module" && { wine ./wavlor2.exe > windows.out 2>&1 || echo "status $?" >> windows.out; })
if ! cmp -s <(sed "$stamp" "$work/no-module/native.out") \
  <(sed "$stamp" "$work/no-module/windows.out"); then
  echo "no-module: the console text or status differs (native first):"
  diff "$work/no-module/native.out" "$work/no-module/windows.out" | head -10
  status=1
else
  echo "no-module: $(tail -n 1 "$work/no-module/windows.out"), the same message"
fi
exit $status
