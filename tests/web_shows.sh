#!/usr/bin/env bash
# Both whole shows built for WebAssembly and run headless under node give the native programs'
# reports tick for tick (music positions and screen hashes), their console text and their exit
# statuses, at normal speed and hurried by F1.
#   web_shows.sh NATIVE_BIN WEB_BIN WORK_FOLDER
set -euo pipefail
native=$1 web=$2 work=$3
mkdir -p "$work"
port=web under="under node"
run_port() {
  (cd "$web" && WAVLOR_KEYS="$2" WAVLOR_REPORT="$3" node "./$1.js" > "$4" 2>&1)
}
source "$(dirname "$0")/compare_shows.sh"
compare_both_shows
exit $status
