#!/usr/bin/env bash
# bench/large_shop.sh DIR [FACTOR]: a demo shop whose point-of-sale files
# hold FACTOR times their record limit (default 1, at most 2) of random
# records, with index and map files for the keyed ones: 38 files, about
# 13.5 MB at FACTOR 1. For timing qor-backup against tar (bench/README.md).
set -euo pipefail
dir=${1:?usage: large_shop.sh DIR [FACTOR]}
factor=${2:-1}
bin=$(cd "$(dirname "$0")/../build/bin" && pwd)

"$bin/qor-setup" --demo "$dir" >/dev/null
# row: file, record length, record limit, key length (the default table)
while read -r file length limit key; do
  records=$(awk -v l="$limit" -v f="$factor" 'BEGIN { printf "%d", l * f }')
  head -c $((records * length)) /dev/urandom >"$dir/$file"
  if [ "$key" -gt 0 ]; then
    base=${file%%.*}
    head -c $(((records * (key + 6) + 511) / 512 * 512)) /dev/urandom >"$dir/$base.IDX"
    head -c $((records * 4)) /dev/urandom >"$dir/$base.MAP"
  fi
done <<'ROWS'
QdC2.Mas 256 15000 10
QdR1.Mas 256 15000 17
QdR2.Trn 256 2000 8
QdR3.Trn 128 2000 0
QdR4.Mas 64 15000 0
QdR5.Trn 128 1000 0
QdA1.Trn 128 8000 20
QdA3.Trn 128 8000 20
QdA6.Trn 128 2000 10
QdT1.Trn 128 50 0
QdA4.Trn 64 50 0
QdA5.Trn 64 50 0
QdA2.Trn 64 50 0
QdA7.Trn 128 50 0
QdA9.Trn 64 50 0
ROWS
