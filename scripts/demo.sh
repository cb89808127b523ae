#!/usr/bin/env bash
# Starts the demo: QMENU in the demo installation demo/, made with
# qor-setup --demo the first time. Usage: scripts/demo.sh BUILD_DIRECTORY
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in
  /*) ;;
  *) build="$root/$build" ;;
esac
bin="$build/bin"
demo="$root/demo"

for program in qor-setup QMENU; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; build first (make demo does)" >&2
    exit 1
  fi
done

# An empty demo/ is made into an installation too; anything else in it is
# the user's and is left alone (qor-setup refuses to overwrite it anyway).
if [ ! -d "$demo" ] || [ -z "$(ls -A "$demo")" ]; then
  "$bin/qor-setup" --demo "$demo"
fi

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo: QMENU needs a terminal; run make demo in one" >&2
  exit 1
fi

cd "$demo"
export PATH="$bin:$PATH"
exec QMENU
