#!/usr/bin/env bash
# qor-check as a shop runs it: the exit status for whole, damaged and
# wrong use, the drives of the environment and of --drive, and JSON.
set -uo pipefail
check=$1
setup=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
status() { "$@" >/dev/null 2>&1; echo $?; }

"$setup" --demo "$dir/shop" >/dev/null || exit 1
shop=$dir/shop

[ "$(status "$check" "$shop")" = 0 ] || fail "a whole shop: want exit 0"
out=$("$check" "$shop")
[ "$out" = "11 files checked: all whole; 15 files of the point-of-sale programs are not there" ] ||
  fail "a whole shop: '$out'"
json=$("$check" --json "$shop")
case $json in *'"status": "whole"'*'"exit_status": 0'*'"findings": []'*) ;; *) fail "json of a whole shop: $json" ;; esac

for usage in "" "--frobnicate $shop" "--drive F $shop" "--drive 1=/tmp $shop" "--wait x $shop" "$shop $shop" \
    "$dir/none"; do
  # shellcheck disable=SC2086
  [ "$(status "$check" $usage)" = 2 ] || fail "usage '$usage': want exit 2"
done
"$check" --help | grep -q '^usage: qor-check' || fail "--help"
"$check" --version | grep -q '^qor-check ' || fail "--version"

# The department file on drive F: found through QOR_DRIVE_F or --drive,
# and named with the setting to make when the drive is not mapped.
mkdir "$dir/f"
mv "$shop/QdP11.Trn" "$dir/f/"
awk 'NR == 13 * 7 - 5 { print "\"F\"\r"; next } { print }' "$shop/Qd1.Mas" > "$dir/table" && mv "$dir/table" "$shop/Qd1.Mas"
out=$("$check" "$shop")
[ $? = 1 ] || fail "unmapped drive: want exit 1"
case $out in *"F:QdP11.Trn: drive F is not mapped; set QOR_DRIVE_F to its directory"*) ;; *) fail "unmapped: '$out'" ;; esac
[ "$(status env QOR_DRIVE_F="$dir/f" "$check" "$shop")" = 0 ] || fail "QOR_DRIVE_F: want exit 0"
[ "$(status "$check" --drive f="$dir/f" "$shop")" = 0 ] || fail "--drive: want exit 0"

# Damage: exit 1 and the line naming it, and nothing in the shop changed.
printf '\xab' | dd of="$shop/QdP3.Trn" bs=1 seek=2 conv=notrunc 2>/dev/null
snapshot() { (cd "$shop" && ls -la --time-style=full-iso && cat ./* .??*) | md5sum; }
before=$(snapshot)
out=$(QOR_DRIVE_F="$dir/f" "$check" "$shop")
[ $? = 1 ] || fail "damage: want exit 1"
case $out in *"C:QdP3.Trn: record 1: item 1: a number has a digit above 9 at byte 1"*) ;; *) fail "damage: '$out'" ;; esac
[ "$(snapshot)" = "$before" ] || fail "the check changed the shop"

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
