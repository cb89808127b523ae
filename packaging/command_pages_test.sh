#!/usr/bin/env bash
# Every command of the installation has its manual page under its own name
# (a page of its own, or a link to the page that serves it) and its --help
# names it; every command that a page's NAME line names is one of the
# installation's commands.
# Usage: command_pages_test.sh BIN MAN_BUILD COMMAND...
set -uo pipefail
bin=$1 man=$2
shift 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ $# -gt 0 ] || fail "no commands given"

for command in "$@"; do
  named=$(TERM=dumb timeout 10 "$bin/$command" --help </dev/null | sed -n 's/^More in its manual page: man //p')
  [ "$named" = "$command" ] || fail "$command --help names the manual page '$named', not its own"
  [ -e "$man/$command.1.gz" ] || fail "$command has no manual page: no $command.1.gz in $man"
done

for page in "$man"/*.1; do
  names=$(sed -n '/^\.SH NAME$/{n;s/ \\- .*//p;q}' "$page")
  [ -n "$names" ] || fail "$(basename "$page"): no NAME line"
  for name in ${names//,/ }; do
    [[ " $* " == *" $name "* ]] || fail "$(basename "$page") names $name, which is not a command of the installation"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "$# commands, each with its manual page"
