#!/usr/bin/env bash
# Both whole shows built for Windows and run headless under wine give the native programs'
# reports tick for tick (music positions and screen hashes), their console text and their exit
# statuses, at normal speed and hurried by F1.
#   windows_shows.sh NATIVE_BIN WINDOWS_BIN WORK_FOLDER WINE_PREFIX
set -euo pipefail
native=$1 windows=$2 work=$3
export WINEPREFIX=$4 WINEDEBUG=-all
mkdir -p "$work"
port=windows under="under wine"
run_port() {
  # The report's path as wine names a file of this machine.
  (cd "$windows" && WAVLOR_KEYS="$2" WAVLOR_REPORT="Z:$3" wine "./$1.exe" > "$4" 2>&1)
}
source "$(dirname "$0")/compare_shows.sh"
compare_both_shows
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
