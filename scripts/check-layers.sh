#!/bin/bash
# Checks that no folder's code includes a header of a folder above it or
# beside it: the layer table of docs/architecture.md ("## Layers") says
# which folders each one sits on, and a folder may include its own headers
# and those of every folder it sits on, directly or through the folders
# below. Every #include "folder/header.h" of the product's code is read;
# the tests (*_test.cpp) may use the helpers of any layer and are not.
#
# Usage: check-layers.sh SOURCE_DIR
# Exit status 0 when every include keeps the table, 1 (with one line per
# include that breaks it, or per folder of code the table does not name)
# when not, 2 when the table cannot be read.

set -u
set -f  # "programs/*" is a row, not a pattern
root=${1:?usage: check-layers.sh SOURCE_DIR}
page="$root/docs/architecture.md"

declare -A sits_on  # row -> the rows it sits on, blank separated
declare -a rows

# The rows of the table: "| `folder/` | `below/`, `other/` |", the
# folders written with their trailing slash; "programs/*/" stands for
# each folder of programs/ as a layer of its own.
in_section=0
while IFS= read -r line; do
  if [[ $line == "## Layers" ]]; then in_section=1; continue; fi
  [[ $in_section == 1 && $line == "## "* ]] && break
  [[ $in_section == 1 && $line =~ ^\|\ \`([a-z0-9_/*]+)/\`\ \|(.*)\|[[:space:]]*$ ]] || continue
  row=${BASH_REMATCH[1]}
  below=$(grep -oE '`[a-z0-9_/*]+/`' <<<"${BASH_REMATCH[2]}" | tr -d '`' | sed 's|/$||' | tr '\n' ' ')
  rows+=("$row")
  sits_on[$row]=$below
done <"$page"
if [[ ${#rows[@]} == 0 ]]; then
  echo "check-layers: no layer table under \"## Layers\" in $page" >&2
  exit 2
fi

# The row of a folder ("programs/company" -> "programs/*"), the longest
# that holds it, or empty when none does; and the layer itself: a folder
# of programs/ for "programs/*", else the row. Left in `row` and `layer`,
# and kept for the next file of the folder.
declare -A row_cache layer_cache
place() {
  local folder=$1
  if [[ -n ${row_cache[$folder]+set} ]]; then
    row=${row_cache[$folder]} layer=${layer_cache[$folder]}
    return
  fi
  local candidate prefix longest=0 rest
  row=""
  for candidate in "${rows[@]}"; do
    prefix=${candidate%/\*}
    if [[ $candidate == */\* ]]; then
      [[ $folder == "$prefix"/* ]] || continue
    else
      [[ $folder == "$candidate" || $folder == "$candidate"/* ]] || continue
    fi
    if ((${#prefix} > longest)); then
      row=$candidate
      longest=${#prefix}
    fi
  done
  layer=$row
  if [[ $row == */\* ]]; then
    rest=${folder#"${row%/\*}"/}
    layer="${row%/\*}/${rest%%/*}"
  fi
  row_cache[$folder]=$row layer_cache[$folder]=$layer
}

# Every row a row sits on, directly or through others.
declare -A below_of
for row in "${rows[@]}"; do
  declare -A seen=()
  todo=(${sits_on[$row]})
  while ((${#todo[@]} > 0)); do
    next=${todo[0]}
    todo=("${todo[@]:1}")
    [[ -n ${seen[$next]:-} ]] && continue
    if [[ -z ${sits_on[$next]+set} ]]; then
      echo "check-layers: the row of $row/ sits on $next/, which has no row" >&2
      exit 2
    fi
    seen[$next]=1
    todo+=(${sits_on[$next]})
  done
  below_of[$row]=" ${!seen[*]} "
  unset seen
done

status=0
declare -A unnamed
cd "$root" || exit 2
while IFS=: read -r file number text; do
  folder=${file%/*}
  place "$folder"
  own_row=$row own_layer=$layer
  if [[ -z $own_row ]]; then
    [[ -z ${unnamed[$folder]:-} ]] && echo "$folder/ has code and no row in the layer table of docs/architecture.md"
    unnamed[$folder]=1
    status=1
    continue
  fi
  included=${text#\#include \"}
  included=${included%%\"*}
  [[ $included == */* ]] || continue
  place "${included%/*}"
  [[ -z $row ]] && continue  # a header from outside the tree (gtest/gtest.h)
  [[ $layer == "$own_layer" || ${below_of[$own_row]} == *" $row "* ]] && continue
  echo "$file:$number includes $included: $own_layer/ does not sit on $layer/"
  status=1
done < <(find . -path ./.git -prune -o -path './build*' -prune -o -path ./demo -prune -o \
           \( -name '*.h' -o -name '*.cpp' \) ! -name '*_test.cpp' -print |
         sed 's|^\./||' | sort | xargs grep -nE '^#include "' /dev/null)
exit $status
