#!/bin/bash
# The layer check on a small tree whose includes break its table in every
# way the check must see, and keep it in every way it must allow.
# Usage: check-layers-test.sh SCRIPTS_DIR

set -u
check="${1:?usage: check-layers-test.sh SCRIPTS_DIR}/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {  # put FILE INCLUDED...: a source file including the given headers
  local file=$1
  shift
  mkdir -p "$tree/$(dirname "$file")"
  : >"$tree/$file"
  for included in "$@"; do echo "#include \"$included\"" >>"$tree/$file"; done
}

mkdir -p "$tree/docs"
cat >"$tree/docs/architecture.md" <<'EOF'
# Architecture

## Layers

| folder | sits on |
|---|---|
| `base/` | nothing |
| `platform/` | `base/` |
| `records/` | `platform/` |
| `programs/*/` | `records/` |
| `tools/` | `records/` |
| `bench/` | `programs/*/`, `tools/` |

## Next section

| `lonely/` | `base/` |
EOF

put base/text.h "base/other.h" "gtest/gtest.h"
put base/decimal.cpp "platform/errors.h"                      # upward
put platform/files.h "base/text.h"
put records/stations.cpp "base/text.h" "platform/files.h"     # base through platform
put records/stations_test.cpp "programs/one/menu.h"           # a test: not read
put programs/one/menu.h "records/stations.h"
put programs/one/menu.cpp "programs/one/menu.h" "programs/two/form.h"  # beside it
put programs/two/form.h "base/text.h"
put tools/setup.cpp "programs/one/menu.h"                     # upward
put bench/save_bench.cpp "programs/two/form.h" "tools/setup.h"
put lonely/thing.cpp "base/text.h"                            # no row

expected="base/decimal.cpp:1 includes platform/errors.h: base/ does not sit on platform/
lonely/ has code and no row in the layer table of docs/architecture.md
programs/one/menu.cpp:2 includes programs/two/form.h: programs/one/ does not sit on programs/two/
tools/setup.cpp:1 includes programs/one/menu.h: tools/ does not sit on programs/one/"

failed=0
actual=$(bash "$check" "$tree")
status=$?
if [[ $status != 1 ]]; then
  echo "FAIL: the check ended with $status on a tree that breaks its table, not 1"
  failed=1
fi
if [[ $actual != "$expected" ]]; then
  echo "FAIL: the check said"
  echo "$actual"
  echo "where it should have said"
  echo "$expected"
  failed=1
fi

# The same tree with every fault taken away passes.
rm -r "$tree/lonely"
put base/decimal.cpp "base/text.h"
put programs/one/menu.cpp "programs/one/menu.h"
put tools/setup.cpp "records/stations.h"
actual=$(bash "$check" "$tree")
status=$?
if [[ $status != 0 || -n $actual ]]; then
  echo "FAIL: the check ended with $status on a tree that keeps its table, saying: $actual"
  failed=1
fi

# A table that names a row it has not: the check cannot judge.
sed -i 's/| `tools\/` | `records\/` |/| `tools\/` | `reports\/` |/' "$tree/docs/architecture.md"
bash "$check" "$tree" 2>/dev/null
status=$?
if [[ $status != 2 ]]; then
  echo "FAIL: a table naming a folder without a row ended with $status, not 2"
  failed=1
fi

exit $failed
