#!/usr/bin/env bash
# Builds the Debian packages the way a Debian build machine does: in a fresh
# Debian 12 chroot made by debootstrap (buildd variant), with only what
# `apt-get build-dep ./` installs from debian/control, then
# `dpkg-buildpackage -us -uc -b` with its own tests. A Build-Depends line
# that is missing fails here, where the developer's machine would hide it.
#   bash tools/package_clean_room.sh [--keep DIR] [MIRROR]
# Needs root, debootstrap and a reachable Debian mirror (default
# http://deb.debian.org/debian); about 3 minutes and 1.5 GB in /tmp.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
keep=""
if [[ ${1:-} == --keep ]]; then keep=$(realpath -m "$2"); shift 2; fi
mirror=${1:-http://deb.debian.org/debian}
[[ $(id -u) == 0 ]] || { echo "package_clean_room: run it as root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "package_clean_room: apt-get install debootstrap" >&2; exit 2; }

work=$(mktemp -d /tmp/quarn-clean-room.XXXXXX)
chroot_dir=$work/bookworm
cleanup() {
  mountpoint -q "$chroot_dir/proc" && umount "$chroot_dir/proc"
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "== $1 ($((SECONDS)) s)"; }

step "debootstrap bookworm"
debootstrap --variant=buildd bookworm "$chroot_dir" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
mkdir -p "$chroot_dir/src/quarn"
# The checkout's tracked files, as tools/package.sh takes them.
(cd "$root" && git ls-files -z | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
  tar -xf - -C "$chroot_dir/src/quarn"
mount -t proc proc "$chroot_dir/proc"

run_in() {  # run_in LOG COMMAND
  if ! chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      DEBIAN_FRONTEND=noninteractive bash -c "$2" >"$work/$1" 2>&1; then
    tail -40 "$work/$1"
    echo "package_clean_room: $1 failed" >&2
    exit 1
  fi
}
step "apt-get build-dep ./"
run_in build-dep.log 'cd /src/quarn && apt-get update -q && apt-get build-dep -y ./'
grep -E 'newly installed' "$work/build-dep.log" || true
step "dpkg-buildpackage -us -uc -b"
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
run_in build.log "cd /src/quarn && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -us -uc -b"
grep -E '^\[  PASSED  \]|^\[  FAILED  \]' "$work/build.log" || true
ls -l "$chroot_dir"/src/*.deb
if [[ -n $keep ]]; then mkdir -p "$keep" && cp "$chroot_dir"/src/*.deb "$keep/"; fi
step "done"
