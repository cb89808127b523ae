#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked:
#   demo   what the programs need to build and run (make demo)
#   test   that and every tool of the tests, the benchmarks and the
#          package (make test, make package, make guide)
# Any other argument is a package name (./make installs make, make fuzz
# adds clang). Does nothing when all of them are there; works as root
# without a terminal, and through sudo for anyone else.
set -euo pipefail

demo=(
  build-essential cmake ninja-build pkg-config
  libncurses-dev libdfp-dev libcairo2-dev libpaper-dev fonts-dejavu-core
)
test=(
  "${demo[@]}"
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zbar-tools poppler-utils tmux procps faketime python3
  dpkg-dev file lintian groff-base man-db
)
# Servers only the tests of stations on several hosts and of real print
# queues use (an NFSv4 server and client, CUPS with its PDF filters); the
# tests start private instances of their own. Where they cannot be
# installed those tests are skipped and say why.
servers=(nfs-ganesha nfs-ganesha-vfs libnfs-dev cups cups-filters cups-filters-core-drivers)

wanted=() optional=()
for argument in "$@"; do
  case "$argument" in
    demo) wanted+=("${demo[@]}") ;;
    test) wanted+=("${test[@]}") optional+=("${servers[@]}") ;;
    *) wanted+=("$argument") ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 demo|test|PACKAGE..." >&2; exit 2; }

missing_of() {
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || echo "$p"
  done
}

mapfile -t missing < <(missing_of "${wanted[@]}")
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

# The servers' packages would start their system services (cupsd,
# ganesha, rpcbind) at once; a policy-rc.d that refuses every start keeps
# them stopped while they install. One that is there already is the
# machine's and stays as it is.
policy=/usr/sbin/policy-rc.d
ours_policy=false
hold_services() {
  [ ${#missing_optional[@]} -gt 0 ] && [ ! -e "$policy" ] || return 0
  printf '#!/bin/sh\n# scripts/install-deps.sh: no service starts while the test servers install\nexit 101\n' |
    "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod 755 "$policy"
  ours_policy=true
}
let_services_go() {
  if $ours_policy; then "${sudo[@]}" rm -f "$policy"; fi
}
trap let_services_go EXIT

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  hold_services
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing_optional[@]}" </dev/null ||
    echo "Could not install ${missing_optional[*]}: the tests that need them are skipped" >&2
fi
