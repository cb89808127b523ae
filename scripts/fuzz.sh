#!/usr/bin/env bash
# scripts/fuzz.sh BUILD SECONDS [TARGET...]: runs each fuzz target of BUILD
# (a QOR_FUZZ build) for SECONDS, starting from seeds cut out of a fresh
# `qor-setup --demo` installation. The corpus each run grows is kept in
# BUILD/fuzz-corpus/TARGET for the next run; a crash leaves its input in
# BUILD/fuzz-crashes/TARGET and fails the run.
set -euo pipefail

build=$1
seconds=$2
shift 2
bin=$build/bin
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(record_decoder sequential_reader key_tables file_table hand_over record_journal print_job wand_transmission)

seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds"
demo=$seeds/demo
"$bin/qor-setup" --demo "$demo" >/dev/null

# seed DIR NAME CHOICE FILE: FILE with a first byte that chooses its decoder.
seed() {
  mkdir -p "$seeds/$1"
  { printf "\\x$(printf %02x "$3")"; cat "$4"; } >"$seeds/$1/$2"
}
# records TARGET-CHOICE LENGTH FILE: every record of FILE as a seed.
records() {
  local choice=$1 length=$2 file=$3 parts
  parts=$(mktemp -d)
  split -b "$length" -d -a 4 "$file" "$parts/r"
  for part in "$parts"/r*; do seed record_decoder "$(basename "$file").$(basename "$part")" "$choice" "$part"; done
  rm -rf "$parts"
}
find_file() { find "$demo" -maxdepth 1 -iname "$1" -print -quit; }

records 1 128 "$(find_file QdP11.Trn)"
records 2 338 "$(find_file QdP1.Mas)"
records 3 128 "$(find_file QdP3.Trn)"
records 3 128 "$(find_file QdP4.Trn)"
records 4 48 "$(find_file QdP0.Trn)"
records 5 64 "$(find_file Qd2.Mas)"
records 6 64 "$(find_file Qd2.Mas)"
records 7 128 "$(find_file Qd4.Mas)"
records 8 64 "$(find_file Qd2.Mas)"
seed sequential_reader company 1 "$(find_file QdB1.MAS)"
seed sequential_reader operators 2 "$(find_file QdO1.Trn)"
seed sequential_reader table 0 "$(find_file Qd1.Mas)"
seed sequential_reader keys 4 "$(find_file Qd3.Mas)"
mkdir -p "$seeds/key_tables" "$seeds/file_table" "$seeds/hand_over" "$seeds/record_journal" "$seeds/print_job" \
  "$seeds/wand_transmission"
cp "$(find_file Qd3.Mas)" "$seeds/key_tables/"
cp "$(find_file Qd1.Mas)" "$seeds/file_table/"
# The menu's hand-over for the operators (menu 6, option 2), and the
# journal of docs/formats.md: a demo installation has neither.
printf '\x06\x00\x02\x00' >"$seeds/hand_over/operators"
printf 'QORJ\x01\x24\x00\x00\x00\x5c\xb6\x85\x76\x01\x00CQDP1    MAS0B00\x01\x00\x05C:A.B\x02\x00\x03\x00\x00\x00\x01\x02\x03\x04' \
  >"$seeds/record_journal/example"
"$bin/fuzz/print_job_seeds" "$seeds/print_job"
"$bin/fuzz/wand_transmission_seeds" "$seeds/wand_transmission"
# Line noise before the STX, and parity bits set, as a real line gives them.
printf 'xx\x02I0002\r12\r4711A\r\x03' >"$seeds/wand_transmission/noise"
printf '\x82\xc9\xb0\xb0\xb0\xb1\x8d\xb1\xb2\xc1\x8d\x83' >"$seeds/wand_transmission/parity"

failed=()
for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  crashes=$build/fuzz-crashes/$target
  mkdir -p "$corpus" "$crashes"
  echo "== ${target}_fuzz for ${seconds} s"
  if ! "$bin/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$corpus" "$seeds/$target" 2>"$build/fuzz-$target.log"; then
    failed+=("$target")
  fi
  # The last progress line: executions, coverage, speed.
  grep -E '^#[0-9]+' "$build/fuzz-$target.log" | tail -1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$build/fuzz-$target.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "crashes in: ${failed[*]} (inputs in $build/fuzz-crashes, logs in $build/fuzz-*.log)" >&2
  exit 1
fi
