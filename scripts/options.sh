# How ./run-shows and ./record-shows refuse an option: one line naming it, before anything is
# installed or built. Sourced; the command defines usage().

# A value as given, fit for that one line: control characters shown as ?, a long one cut.
printable() {
  local text=${1//[$'\001'-$'\037'$'\177']/?}
  [ ${#text} -le 160 ] || text="${text:0:160}..."
  printf '%s' "$text"
}

# refuse OPTION VALUE EXPECTED: a value that cannot be used, with the status the programs give
# a setting they cannot use.
refuse() {
  echo "${0##*/}: bad $1 \"$(printable "$2")\": $3" >&2
  exit 4
}

# refuse_unknown OPTION and needs_value OPTION: a command line that does not parse, with the usage.
refuse_unknown() {
  echo "${0##*/}: unknown option \"$(printable "$1")\"" >&2
  usage >&2
  exit 2
}
needs_value() {
  echo "${0##*/}: $1 needs a value" >&2
  usage >&2
  exit 2
}
