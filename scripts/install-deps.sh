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
  tmux procps faketime python3
  dpkg-dev groff-base man-db
  "$@"
)
# Only the tests of stations on several hosts and of a real print queue
# need these (an NFSv4 server and client, CUPS); where they cannot be
# installed those tests are skipped and say why.
optional=(nfs-ganesha nfs-ganesha-vfs libnfs-dev cups)

missing_of() {
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || echo "$p"
  done
}

mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_optional < <(missing_of "${optional[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]} ${missing_optional[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  elif [ ${#missing[@]} -gt 0 ]; then
    echo "These Debian packages are missing and I am not root: ${missing[*]}" >&2
    exit 1
  else
    echo "Not root, so not installing ${missing_optional[*]}: the tests that need them are skipped" >&2
    exit 0
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
if [ ${#missing_optional[@]} -gt 0 ] &&
   ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing_optional[@]}" </dev/null; then
  echo "Could not install ${missing_optional[*]}: the tests that need them are skipped" >&2
fi
