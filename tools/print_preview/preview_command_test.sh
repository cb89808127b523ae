#!/usr/bin/env bash
# The preview tool as a station uses it: a job file or standard input, the
# printer given or taken from the installation, clear failures.
set -uo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
is_pdf() { [ "$(head -c 5 "$1" 2>/dev/null)" = "%PDF-" ]; }

printf 'FIRST\r\n\f\r\nSECOND\r\n\f\r\n' > job.prn

"$tool" --printer 9 job.prn given.pdf || fail "printer given: exit $?"
is_pdf given.pdf || fail "printer given: no PDF"

printf 'PIPED\r\n' | "$tool" --printer 11 - piped.pdf || fail "standard input: exit $?"
is_pdf piped.pdf || fail "standard input: no PDF"

# OUT "-" is standard output, so the PDF can go on to a printer command.
printf 'TO STDOUT\r\n' | "$tool" --printer 9 - - > stdout.pdf || fail "standard output: exit $?"
is_pdf stdout.pdf || fail "standard output: no PDF"
[ -e ./- ] && fail "standard output: wrote a file named -"

# Without an installation the tool asks for the printer code.
message=$("$tool" job.prn none.pdf 2>&1)
[ $? -eq 1 ] || fail "no installation: want exit 1"
case $message in *Qd2.Mas*--printer*) ;; *) fail "no installation: message '$message'" ;; esac
# A job that is not there is named before the printer is looked for.
message=$("$tool" /missing.prn none.pdf 2>&1)
[ $? -eq 1 ] || fail "missing job, no installation: want exit 1"
case $message in *"/missing.prn"*) ;; *) fail "missing job, no installation: message '$message'" ;; esac
case $message in *Qd2.Mas*) fail "missing job, no installation: names Qd2.Mas: '$message'" ;; esac

# Station 1's record (record 2 of 64 bytes) names printer 11.
{ printf '\001\061'; head -c 62 /dev/zero; printf '\002\061\061'; head -c 61 /dev/zero; } > Qd2.Mas
env -u QOR_STATION "$tool" job.prn station.pdf || fail "installed printer: exit $?"
is_pdf station.pdf || fail "installed printer: no PDF"

# A station the installation does not count is refused as the programs refuse it.
message=$(QOR_STATION=2 "$tool" job.prn refused.pdf 2>&1)
[ $? -eq 1 ] || fail "station above the count: want exit 1"
case $message in *"ERROR STATION # 2 > 1"*) ;; *) fail "station above the count: message '$message'" ;; esac

# The paper: given, or the system's as libpaper reads it (PAPERSIZE here).
media_box() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 x \2/p'; }
if command -v pdfinfo >/dev/null; then
  for paper in "--paper a4:595.276 x 841.89" "--paper letter:612 x 792" "PAPERSIZE=a4:595.276 x 841.89" \
    "PAPERSIZE=letter:612 x 792"; do
    how=${paper%%:*} size=${paper#*:}
    case $how in
      --paper*) env -u PAPERSIZE PAPERCONF=/dev/null "$tool" $how --printer 9 job.prn paper.pdf ;;
      *) env "$how" "$tool" --printer 9 job.prn paper.pdf ;;
    esac || fail "$how: exit $?"
    [ "$(media_box paper.pdf)" = "$size" ] || fail "$how: page size '$(media_box paper.pdf)', want '$size'"
  done
fi

"$tool" missing.prn out.pdf 2>/dev/null
[ $? -eq 1 ] || fail "missing job: want exit 1"
# A crafted file name reaches the terminal escaped.
esc=$'\x1b'
for names in "${esc}[31mmissing.prn out.pdf" "job.prn no-such-dir/${esc}[31mout.pdf"; do
  # shellcheck disable=SC2086
  message=$("$tool" --printer 9 $names 2>&1 >/dev/null)
  [ $? -eq 1 ] || fail "escaped name '$names': want exit 1"
  case $message in *"\x1b[31m"*) ;; *) fail "escaped name: message '$message'" ;; esac
  case $message in *"$esc"*) fail "escaped name: a raw ESC in '$message'" ;; esac
done

for usage in "job.prn" "--printer X job.prn out.pdf" "--printer 9 job.prn" "a b c" \
  "--printer 0 job.prn out.pdf" "--printer 12 job.prn out.pdf" "--printer 14 job.prn out.pdf" \
  "--printer 20 job.prn out.pdf" "--printer 011 job.prn out.pdf" "--paper legal job.prn out.pdf" \
  "--paper a4 --paper a4 job.prn out.pdf" "--paper job.prn out.pdf"; do
  # shellcheck disable=SC2086
  "$tool" $usage 2>/dev/null
  [ $? -eq 2 ] || fail "usage '$usage': want exit 2"
done

[ $failures -eq 0 ] && echo "all preview command checks passed"
exit $((failures > 0))
