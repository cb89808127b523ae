#!/bin/bash
# The link check on a small tree of pages that holds each kind of broken
# link it must name, and links of each kind it must let pass.
# Usage: check-doc-links-test.sh SCRIPTS_DIR

set -u
check="${1:?usage: check-doc-links-test.sh SCRIPTS_DIR}/check-doc-links.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/docs/guide" "$tree/bench"
: >"$tree/bench/README.md"

cat >"$tree/README.md" <<'PAGE'
# The shop

[guide](docs/guide/index.md) [its keys](docs/guide/index.md#the-keys-you-press-f1-esc)
[again](docs/guide/index.md#start-1) [marked](docs/guide/index.md#marked)
[web](https://example.org/x) [here](#the-shop) [code](`not a link`)
[gone](docs/guide/gone.md)
[bench](bench/README.md)
PAGE
cat >"$tree/docs/guide/index.md" <<'PAGE'
# Start
## The keys you press: `F1`, Esc
## Start
<a id="marked"></a>
```
# not a heading
```
[back](../../README.md#the-shop) [none](#not-a-heading) [typo](../../README.md#the-shops)
PAGE

want="check-doc-links: README.md: (docs/guide/gone.md): no such file
check-doc-links: README.md: (bench/README.md): not installed with the documentation
check-doc-links: docs/guide/index.md: (#not-a-heading): index.md has no heading #not-a-heading
check-doc-links: docs/guide/index.md: (../../README.md#the-shops): README.md has no heading #the-shops"
got=$(python3 "$check" "$tree" 2>&1)
status=$?
if [ "$status" -ne 1 ] || [ "$got" != "$want" ]; then
  echo "status $status, wanted 1; got:"
  echo "$got"
  echo "wanted:"
  echo "$want"
  exit 1
fi
