# Sourced by the tests that compare both shows built for another platform with the native
# programs: each show run headless both ways at once, at normal speed and hurried by F1, must
# give the same report tick for tick (music positions and screen hashes), console text and exit
# status. The sourcing script sets `native` and `work`, names the other build in `port` (for file
# names) and `under` (for messages), and defines `run_port SHOW KEYS REPORT OUTPUT`, which runs
# that build's SHOW with WAVLOR_KEYS=KEYS, its report to REPORT and its console to OUTPUT.
export WAVLOR_HEADLESS=1
unset WAVLOR_START WAVLOR_FPS WAVLOR_TIMES WAVLOR_RECORD
status=0
# The banner names the time each program was built.
stamp='s/\[[A-Z][a-z][a-z] [ 0-9][0-9] [0-9]* [0-9:]*\]/[built]/'

# Runs one show both ways at once, then compares.
compare() {
  local name=$1 show=$2 keys=$3
  local native_status=0 port_status=0
  (cd "$native" && WAVLOR_KEYS="$keys" WAVLOR_REPORT="$work/$name.native.report" \
    "./$show" > "$work/$name.native.out" 2>&1) &
  local native_run=$!
  run_port "$show" "$keys" "$work/$name.$port.report" "$work/$name.$port.out" || port_status=$?
  wait "$native_run" || native_status=$?
  local lines
  lines=$(wc -l < "$work/$name.native.report")
  if [ "$native_status" != "$port_status" ]; then
    echo "$name: exit status $port_status $under, $native_status native"
    tail -5 "$work/$name.$port.out"
    status=1
  elif ! cmp -s <(sed "$stamp" "$work/$name.native.out") \
    <(sed "$stamp" "$work/$name.$port.out"); then
    echo "$name: the console text differs"
    diff <(sed "$stamp" "$work/$name.native.out") <(sed "$stamp" "$work/$name.$port.out") |
      head -10
    status=1
  elif ! cmp -s "$work/$name.native.report" "$work/$name.$port.report"; then
    echo "$name: the reports differ (native first):"
    diff "$work/$name.native.report" "$work/$name.$port.report" | head -10
    status=1
  elif [ "$lines" -lt 100 ]; then
    echo "$name: a report of only $lines lines"
    status=1
  else
    echo "$name: $lines report lines alike, status $native_status"
  fi
}

# Both whole shows, at normal speed and hurried by F1.
compare_both_shows() {
  compare wavlor wavlor ""
  compare wavlor-f1 wavlor "F1:tick=0-"
  compare wavlor2 wavlor2 ""
  # F1 cannot pass wavlor2's first scene, which waits for order 4, row 0 exactly.
  compare wavlor2-f1 wavlor2 "F1:pos=0x401-"
}
