#!/usr/bin/env bash
# Every program and tool answers --help (or -h) and --version on standard output
# with exit status 0; the full-screen programs, the commands that take no
# arguments, do it before they touch the terminal, refuse any other argument
# on one line with exit status 2, and start as before without arguments.
# Usage: standard_options_test.sh BIN VERSION PROGRAM...
set -uo pipefail
bin=$1 version=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
full_screen=()
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No terminal and one that cannot be used: a program that opened it would
# stop with exit status 1 instead of answering.
run() { TERM=dumb timeout 10 "$bin/$1" "${@:2}" </dev/null >out 2>err; }

for program in "$@"; do
  run "$program" --version
  status=$?
  [ $status -eq 0 ] || fail "$program --version: exit $status: $(cat err)"
  [ "$(cat out)" = "$program (qor) $version" ] || fail "$program --version: '$(cat out)'"
  [ -s err ] && fail "$program --version: wrote on standard error: $(cat err)"

  for help in --help -h; do
    run "$program" $help
    status=$?
    [ $status -eq 0 ] || fail "$program $help: exit $status: $(cat err)"
    [ "$(head -n 1 out | cut -d' ' -f1-2)" = "usage: $program" ] || fail "$program $help: '$(head -n 1 out)'"
    grep -q -- '--version' out || fail "$program $help: does not name --version"
    grep -q $'\x1b' out && fail "$program $help: terminal control bytes on standard output"
    [ -s err ] && fail "$program $help: wrote on standard error: $(cat err)"
  done
  [ "$(head -n 1 out)" = "usage: $program" ] && full_screen+=("$program")

  # Help that cannot be written is no success.
  TERM=dumb timeout 10 "$bin/$program" --help </dev/null >/dev/full 2>err
  status=$?
  [ $status -eq 1 ] || fail "$program --help >/dev/full: exit $status, want 1"
  grep -q "^$program: cannot write" err || fail "$program --help >/dev/full: '$(cat err)'"
done

[ ${#full_screen[@]} -gt 0 ] || fail "no command takes no arguments: the full-screen programs are missing"
for program in "${full_screen[@]}"; do
  for argument in --bogus x -x; do
    run "$program" "$argument"
    status=$?
    [ $status -eq 2 ] || fail "$program $argument: exit $status, want 2"
    [ -s out ] && fail "$program $argument: wrote on standard output"
    [ "$(wc -l <err)" -eq 1 ] || fail "$program $argument: want one line on standard error: $(cat err)"
    grep -q "^$program: .*usage: $program" err || fail "$program $argument: '$(cat err)'"
  done
  # Without arguments the program goes on to open the terminal, which
  # is not there, as before.
  run "$program"
  status=$?
  [ $status -eq 1 ] || fail "$program without arguments: exit $status, want 1"
  grep -q "^$program: This program needs a terminal" err || fail "$program without arguments: '$(cat err)'"
done

# The tools' own arguments stay theirs.
for usage in "qor-setup" "qor-setup --bogus DIR" "qor-print-preview" "qor-print-preview --bogus a b"; do
  # shellcheck disable=SC2086
  run $usage
  status=$?
  [ $status -eq 2 ] || fail "$usage: exit $status, want 2"
  grep -q "^usage: ${usage%% *} " err || fail "$usage: '$(cat err)'"
done

[ "$failures" -eq 0 ] || exit 1
echo "$# commands answer, ${#full_screen[@]} of them full-screen"
