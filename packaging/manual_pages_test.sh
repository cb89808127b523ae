#!/usr/bin/env bash
# Every manual page formats without a groff warning and has the sections a
# reader looks for. Usage: manual_pages_test.sh PAGE...
set -uo pipefail
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ $# -gt 0 ] || fail "no pages given"

for page in "$@"; do
  name=$(basename "$page")
  warnings=$(groff -z -ww -man -Tutf8 "$page" 2>&1) || fail "$name: groff exit $?"
  [ -z "$warnings" ] || fail "$name: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page" || fail "$name: no $section section"
  done
  grep -n '@[A-Za-z_]*@' "$page" && fail "$name: a placeholder is left"
done

[ "$failures" -eq 0 ] || exit 1
echo "all ${#} pages clean"
