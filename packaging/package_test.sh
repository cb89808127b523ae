#!/usr/bin/env bash
# The Debian package as a shop installs it: built by CPack, its file list
# and dependencies, and, unpacked into a scratch root, commands that run
# from their installed paths and start one another by name on PATH.
# Usage: package_test.sh CPACK BUILD_DIR PACKAGE_STEM PROGRAM...
set -uo pipefail
cpack=$1 build=$2 stem=$3
shift 3
programs=("$@")
dir=$(mktemp -d)
socket="$dir/tmux"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
give_up() {
  fail "$*"
  exit 1
}

# The package, into a folder of its own so that `make package`'s is left alone.
(cd "$build" && "$cpack" -G DEB --config CPackConfig.cmake -B "$dir/out") >"$dir/cpack.log" 2>&1 ||
  give_up "cpack: $(cat "$dir/cpack.log")"
deb="$dir/out/${stem}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || give_up "no $deb; made: $(ls "$dir/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libncursesw6 libcairo2 fonts-dejavu-core libstdc++6; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
    fail "Depends lacks $needed: $depends"
done

# Every file in its place, and nothing else: no libraries, headers or tests.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; s|/$||' | sort >"$dir/files"
expected=()
for program in "${programs[@]}"; do expected+=("usr/bin/$program"); done
for page in "$build"/man/*.1.gz; do
  expected+=("usr/share/man/man1/$(basename "$page")")
done
expected+=(usr/share/doc/qor/README.md usr/share/doc/qor/docs/printing.md usr/share/doc/qor/copyright
  usr/share/doc/qor/changelog.Debian.gz)
for file in "${expected[@]}"; do
  grep -qx "$file" "$dir/files" || fail "the package lacks $file"
done
grep -vE '^(|usr|usr/bin(/[^/]+)?|usr/share|usr/share/man(/man[1-8](/[^/]+)?)?|usr/share/doc(/qor(/.*)?)?)$' \
  "$dir/files" >"$dir/strays" && fail "files outside bin/, man/ and doc/qor/: $(cat "$dir/strays")"
grep -q '^usr/share/doc/qor/docs/man' "$dir/files" && fail "the manual pages' sources are in doc/qor/"

# Debian's rules, as lintian checks them: no error (warnings are listed).
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$dir/lintian" 2>&1
  grep '^W: ' "$dir/lintian" | sed 's/^/lintian warning: /'
  grep -q '^E: ' "$dir/lintian" && fail "lintian finds errors: $(grep '^E: ' "$dir/lintian")"
else
  echo "lintian is not installed: the package is not checked against Debian's rules"
fi
# Each file taken out whole before its first line is looked at: a reader
# that stops early ends the writers before it with SIGPIPE, which pipefail
# takes for a failure whenever the bytes come in more than one write.
extract() { dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/qor/$1" >"$dir/$1"; }
extract changelog.Debian.gz && gzip -dc "$dir/changelog.Debian.gz" >"$dir/changelog.Debian"
head -n 1 "$dir/changelog.Debian" | grep -q "^qor ($(dpkg-deb -f "$deb" Version)) " ||
  fail "changelog.Debian.gz does not begin with this version"
extract copyright
head -n 1 "$dir/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright is not in the machine-readable format"

root="$dir/root"
dpkg-deb -x "$deb" "$root" || give_up "dpkg-deb -x failed"
installed_path="$root/usr/bin:/usr/bin:/bin"
for program in "${programs[@]}"; do
  [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done

# `man QPRICE` finds the page of the five programs through its link.
[ "$(readlink "$root/usr/share/man/man1/QPRICE.1.gz")" = qor-programs.1.gz ] || fail "QPRICE.1.gz is no link to the programs' page"
MANWIDTH=80 man --manpath="$root/usr/share/man" -P cat QPRICE 2>/dev/null | grep 'QUTIL, QMONTH, QPRICE' >/dev/null ||
  fail "man QPRICE does not show the programs' page"

# Every manual page that a command's --help names is installed.
for program in "${programs[@]}"; do
  page=$("$root/usr/bin/$program" --help | sed -n 's/^More in its manual page: man //p')
  [ -z "$page" ] || [ -e "$root/usr/share/man/man1/$page.1.gz" ] || fail "$program --help names a missing page $page"
done

# The installed tools work from their own paths.
# A clean environment but for the settings of a sanitized build.
clean_environment=(PATH="$installed_path" HOME="$dir" LANG=C.UTF-8)
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name:-}" ] && clean_environment+=("$name=${!name}")
done
in_root() { env -i "${clean_environment[@]}" "$@"; }
in_root qor-setup --demo "$dir/shop" >"$dir/setup.log" 2>&1 || fail "qor-setup --demo: $(cat "$dir/setup.log")"
[ -f "$dir/shop/Qd1.Mas" ] && [ -f "$dir/shop/QdB1.MAS" ] || give_up "qor-setup --demo made no installation"
printf 'HELLO\r\n' | in_root qor-print-preview --printer 13 - "$dir/job.pdf" || fail "qor-print-preview: exit $?"
[ "$(head -c 5 "$dir/job.pdf" 2>/dev/null)" = "%PDF-" ] || fail "qor-print-preview wrote no PDF"

# QMENU starts QCOMPANY by name, which hands back to QMENU by name: both
# found on PATH in the scratch root.
{
  printf 'cd %q && env -i' "$dir/shop"
  printf ' %q' "${clean_environment[@]}" TERM=xterm-256color QOR_STATION=1 QMENU
  printf '\necho $? > %q\nsleep 60\n' "$dir/status"
} >"$dir/station.sh"
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -s package "bash $(printf %q "$dir/station.sh")" ||
  give_up "tmux did not start"
screen() { tmux -S "$socket" capture-pane -p -t package; }
wait_for() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  give_up "no '$1' on the screen:"$'\n'"$(screen)"
}
# The program in the pane: the first process below the pane's shells.
running() {
  local pids pid next exe
  pids=$(tmux -S "$socket" display-message -p -t package '#{pane_pid}')
  while [ -n "$pids" ]; do
    next=""
    for pid in $pids; do
      exe=$(readlink "/proc/$pid/exe")
      case $exe in */sh | */bash | */dash | */env) next="$next $(pgrep -P "$pid")" ;; *) echo "$exe" && return ;; esac
    done
    pids=$next
  done
}
keys() { tmux -S "$socket" send-keys -t package "$@"; }

wait_for "Select Menu"
keys 6
wait_for "Utilities Menu"
keys 4
wait_for "Edit Company Information, then press <Esc>"
[ "$(running)" = "$root/usr/bin/QCOMPANY" ] || fail "QCOMPANY runs from '$(running)'"
keys Escape
wait_for "Select Menu"
[ "$(running)" = "$root/usr/bin/QMENU" ] || fail "QMENU runs from '$(running)'"
keys Escape
for _ in $(seq 200); do
  [ -s "$dir/status" ] && break
  sleep 0.05
done
[ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || fail "QMENU ended with '$(cat "$dir/status" 2>/dev/null)'"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") installs ${#programs[@]} commands that run from their installed paths"
