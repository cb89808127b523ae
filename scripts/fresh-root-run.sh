#!/usr/bin/env bash
# The README followed literally on fresh Debian 12 machines: a minbase root
# made by debootstrap from the mirror apt uses here, with git and
# ca-certificates alone, a fresh clone of this repository's HEAD in it, and
# the README's two commands run in a chroot, first as root, then in another
# fresh root as an ordinary user with sudo. Then the package of the first
# run is installed in a third fresh root and purged again.
#
#   scripts/fresh-root-run.sh [DIRECTORY]    (as root; default /var/tmp/qor-fresh-root)
#
# JOBS=N limits the build's jobs (default: every core). Each step's time
# is written as it ends, and a summary at the end; the logs stay in
# DIRECTORY/*.log. Exit status 0 only when every step passed.
set -uo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-/var/tmp/qor-fresh-root}"
jobs="${JOBS:-$(nproc)}"
suite=bookworm
[ "$(id -u)" -eq 0 ] || { echo "fresh-root-run: debootstrap and chroot need root" >&2; exit 2; }
bash "$repo/scripts/install-deps.sh" debootstrap tmux || exit 1

# The mirror apt already uses: the first Debian URI of its sources.
mirror=$(grep -hoE '^(URIs:|deb) +https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null |
  head -1 | awk '{print $2}')
mirror="${mirror:-http://deb.debian.org/debian}"

mkdir -p "$work"
summary="$work/summary.txt"
: >"$summary"
failed=0
mounted=()
tmux_socket="$work/tmux"

note() { echo "$*" | tee -a "$summary"; }
unmount_all() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R -l "${mounted[$i]}" 2>/dev/null; done
  mounted=()
}
cleanup() {
  tmux -S "$tmux_socket" kill-server 2>/dev/null
  unmount_all
}
trap cleanup EXIT

# step NAME COMMAND...: runs and times one step, its output in NAME.log.
step() {
  local name=$1 start end status
  shift
  start=$(date +%s)
  "$@" >"$work/$name.log" 2>&1
  status=$?
  end=$(date +%s)
  if [ $status -eq 0 ]; then note "PASS $name: $((end - start)) s"; else
    note "FAIL $name: exit $status after $((end - start)) s (log: $work/$name.log)"
    tail -30 "$work/$name.log"
    failed=1
  fi
  return $status
}

base="$work/base"
make_base() {
  rm -rf --one-file-system "$base"
  debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$base" "$mirror"
}

# A fresh root: a copy of the base, its mounts for programs that need
# /proc, pseudo-terminals and name lookup.
fresh_root() {
  local root=$1
  unmount_all
  # Never across a mount that is still there (the host's /dev).
  rm -rf --one-file-system "$root"
  cp -a "$base" "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mounted+=("$root/proc") && mount -t proc proc "$root/proc"
  mounted+=("$root/sys") && mount -t sysfs sysfs "$root/sys"
  mounted+=("$root/dev") && mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
  mounted+=("$root/tmp") && mount -t tmpfs tmpfs "$root/tmp"
}

in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=xterm-256color "$@"
}

# The clone as the user makes it: the repository's HEAD, owned by the user.
clone_into() {
  local root=$1 home=$2 owner=$3
  git clone -q --no-local "$repo" "$root$home/qor" &&
    chroot "$root" chown -R "$owner" "$home/qor"
}

# `./make demo` in a terminal of 80 x 25: it must come to QMENU's main
# menu, which Esc ends. Only what the programs need is installed by then.
demo_in() {
  local root=$1 user=$2 status_file="$root/tmp/demo-status"
  rm -f "$status_file"
  tmux -S "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 -s demo \
    "env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=tmux-256color LANG=C.UTF-8 chroot $root \
       su -l $user -c 'cd ~/qor && ./make demo JOBS=$jobs; echo \$? > /tmp/demo-status'; sleep 600" ||
    return 1
  tmux -S "$tmux_socket" pipe-pane -t demo "cat >> $work/demo-terminal-$user.txt"
  local waited=0
  until tmux -S "$tmux_socket" capture-pane -p -t demo | grep -q "Select Menu"; do
    sleep 2
    waited=$((waited + 2))
    if [ -s "$status_file" ] || [ $waited -gt 3600 ]; then
      tmux -S "$tmux_socket" capture-pane -p -t demo
      tmux -S "$tmux_socket" kill-server
      return 1
    fi
  done
  tmux -S "$tmux_socket" capture-pane -p -t demo
  tmux -S "$tmux_socket" send-keys -t demo Escape
  for _ in $(seq 30); do [ -s "$status_file" ] && break; sleep 1; done
  tmux -S "$tmux_socket" kill-server
  [ "$(cat "$status_file" 2>/dev/null)" = 0 ] || return 1
  for server in cups nfs-ganesha libnfs-dev googletest; do
    if in_root "$root" dpkg-query -W -f='${Status}' "$server" 2>/dev/null | grep -q "ok installed"; then
      echo "the demo installed $server, which the programs do not need"
      return 1
    fi
  done
}

test_in() {
  local root=$1 user=$2
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 chroot "$root" su -l "$user" -c "cd ~/qor && ./make test JOBS=$jobs" </dev/null
}

add_sudo_user() {
  local root=$1
  in_root "$root" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo </dev/null' &&
    in_root "$root" useradd --create-home --shell /bin/bash shop &&
    in_root "$root" usermod -aG sudo shop &&
    echo 'shop ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/shop" &&
    chmod 440 "$root/etc/sudoers.d/shop"
}

# The package installed with apt in a fresh root, a demo shop made and
# run, and the package purged: nothing of it may stay.
package_in() {
  local root=$1 deb=$2
  cp "$deb" "$root/tmp/" || return 1
  local name
  name=$(basename "$deb")
  in_root "$root" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$name </dev/null" ||
    return 1
  in_root "$root" sh -c 'qor-setup --demo /root/shop && test -f /root/shop/Qd1.Mas && QMENU --version' || return 1
  test -f "$root/usr/share/doc/qor/copyright" && test -f "$root/usr/share/doc/qor/changelog.Debian.gz" || {
    echo "no copyright or changelog.Debian.gz in /usr/share/doc/qor"
    return 1
  }
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^/$' >"$work/package-files"
  in_root "$root" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq qor </dev/null' || return 1
  if in_root "$root" dpkg-query -W -f='${Status}\n' qor 2>/dev/null | grep -qv "not-installed"; then
    echo "dpkg still knows qor: $(in_root "$root" dpkg-query -W -f='${Status}' qor)"
    return 1
  fi
  local left=0
  while read -r file; do
    case "$file" in /usr | /usr/bin | /usr/share | /usr/share/man | /usr/share/man/man1 | /usr/share/doc) continue ;; esac
    if [ -e "$root$file" ] || [ -L "$root$file" ]; then echo "left after purge: $file"; left=1; fi
  done <"$work/package-files"
  ls "$root/var/lib/dpkg/info/" | grep -E '^qor[.:]' && left=1
  return $left
}

step debootstrap make_base || exit 1

note "== as root"
root="$work/root-as-root"
fresh_root "$root"
step root-clone clone_into "$root" /root root:root &&
  step root-demo demo_in "$root" root &&
  step root-test test_in "$root" root &&
  step root-package in_root "$root" sh -c "cd /root/qor && make package JOBS=$jobs"
deb=$(ls "$root"/root/qor/build/qor_*.deb 2>/dev/null | head -1)
cp "$root"/root/qor/build/Testing/Temporary/LastTest.log "$work/root-LastTest.log" 2>/dev/null

note "== as a user with sudo"
root="$work/root-as-user"
fresh_root "$root"
step user-sudo add_sudo_user "$root" &&
  step user-clone clone_into "$root" /home/shop shop:shop &&
  step user-demo demo_in "$root" shop &&
  step user-test test_in "$root" shop
cp "$root"/home/shop/qor/build/Testing/Temporary/LastTest.log "$work/user-LastTest.log" 2>/dev/null

note "== the package"
if [ -n "$deb" ]; then
  root="$work/root-package"
  fresh_root "$root"
  step package-install-purge package_in "$root" "$deb"
else
  note "FAIL package: the root run made no package"
  failed=1
fi

unmount_all
note "== summary"
cat "$summary"
exit $failed
