#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and
# those named as arguments (`make fuzz` adds clang). Does nothing when all
# of them are there; works as root without a terminal.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libncurses-dev libdfp-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev fonts-dejavu-core zbar-tools poppler-utils
  tmux procps faketime
  dpkg-dev groff-base man-db
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "These Debian packages are missing and I am not root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
