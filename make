#!/bin/sh
# ./make demo, ./make test: the README's two commands on a machine that has
# no make yet (a fresh Debian with git alone). Installs make, as root or
# through sudo, then runs it with the arguments given.
set -e
cd "$(dirname "$0")"
command -v make >/dev/null 2>&1 || bash scripts/install-deps.sh make
exec make "$@"
