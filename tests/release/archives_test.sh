#!/usr/bin/env bash
# The release's archives as scripts/release-archive.sh packs them (the step ./make-release
# uses): each holds, in its one top folder, exactly the files the README lists for it, the start
# script and programs executable in the tarball, an info file naming the version and a
# file_id.diz of at most 10 lines of 45 characters.
#   tests/release/archives_test.sh SOURCE BIN SITE WORK
# BIN: the programs and assets of a build (they stand in for the static ones and, renamed, for
# the Windows ones: only names and modes are looked at); SITE: the page's folder, or - when the
# page is not built (its archive is then not looked at).
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: archives_test.sh SOURCE BIN SITE WORK" >&2
  exit 2
fi
source_dir=$1 bin=$2 site=$3 work=$4
rm -rf "$work"
mkdir -p "$work/shots" "$work/windows" "$work/dist"
version=$(sed -n 's/^project(wavlor VERSION \([0-9][0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# Stand-ins: only the names of the screenshots and the Windows programs matter here.
printf 'PNG' > "$work/shots/wavlor.png"
printf 'PNG' > "$work/shots/wavlor2.png"
for file in "$bin"/*.dat "$bin"/*.xm "$bin"/*.asc; do cp "$file" "$work/windows/"; done
printf 'MZ' > "$work/windows/wavlor.exe"
printf 'MZ' > "$work/windows/wavlor2.exe"

# The README's list for an archive: the text block after its marker line.
readme_list() {
  awk -v marker="<!-- files of the $1 archive -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$source_dir/README.md" | sort
}

# check KIND INPUT: packs the archive and compares it with the README.
check() {
  local kind=$1 input=$2 archive listing top before=$failures
  archive=$("$source_dir/scripts/release-archive.sh" "$kind" "$input" "$version" "$work/shots" \
    "$work/dist") || { fail "$kind: release-archive.sh failed"; return; }
  case "$archive" in
    *.tar.gz) listing=$(tar -tzf "$archive" | grep -v '/$') ;;
    *) listing=$(unzip -Z1 "$archive" | grep -v '/$') ;;
  esac
  top=$(basename "$archive" | sed 's/\.tar\.gz$//; s/\.zip$//')
  if grep -qv "^$top/" <<< "$listing"; then
    fail "$kind: files outside the top folder $top/"
  fi
  local expected
  expected=$(readme_list "$kind")
  [ -n "$expected" ] || fail "$kind: the README lists no files for it"
  if [ "$(sed "s|^$top/||" <<< "$listing" | sort)" != "$expected" ]; then
    fail "$kind: the archive's files differ from the README's list (< README, > archive):"
    diff <(echo "$expected") <(sed "s|^$top/||" <<< "$listing" | sort) | grep '^[<>]'
  fi
  mkdir -p "$work/unpacked-$kind"
  case "$archive" in
    *.tar.gz) tar -xzf "$archive" -C "$work/unpacked-$kind" ;;
    *) unzip -q "$archive" -d "$work/unpacked-$kind" ;;
  esac
  local folder=$work/unpacked-$kind/$top
  grep -q "version $version" "$folder/README.txt" 2>/dev/null ||
    fail "$kind: README.txt does not name version $version"
  local lines widest
  lines=$(wc -l < "$folder/file_id.diz")
  widest=$(awk '{ if (length > w) w = length } END { print w + 0 }' "$folder/file_id.diz")
  [ "$lines" -ge 3 ] && [ "$lines" -le 10 ] || fail "$kind: file_id.diz has $lines lines"
  [ "$widest" -le 45 ] || fail "$kind: file_id.diz has a line of $widest characters"
  grep -q "$version" "$folder/file_id.diz" || fail "$kind: file_id.diz does not name the version"
  if [ "$kind" = linux ]; then
    for program in run wavlor wavlor2; do
      [ -x "$folder/$program" ] || fail "linux: $program is not executable"
    done
    sh -n "$folder/run" || fail "linux: run is not a shell script"
  fi
  [ "$failures" -ne "$before" ] ||
    echo "$kind: $(wc -l <<< "$listing") files in $top/, as the README lists"
}

check linux "$bin"
check windows "$work/windows"
if [ "$site" != - ]; then
  check web "$site"
else
  echo "web: the page is not built in this configuration; its archive not looked at"
fi
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
