#!/usr/bin/env bash
# Builds the Debian packages as Debian builds them and checks them:
#   1. dpkg-buildpackage -us -uc -b from a copy of the checkout's tracked
#      files in a temporary folder (DEB_BUILD_OPTIONS="nocheck parallel=N":
#      tools/test.sh ran the tests already);
#   2. lintian --fail-on error,warning over every binary package;
#   3. what the packages hold and depend on: the game in /usr/games, its
#      folder in /usr/lib/games/quarn with links into /usr/share/games/quarn,
#      packed pictures and no design PNGs, the manual pages, the unit, the
#      sizes (the game at most 40 MB installed and 25 MB to download);
#   4. installs them (apt, as root), starts the game (quarn --version) and
#      purges them again: nothing of theirs may be left behind, and the
#      site's user goes while its state folder stays.
#   bash tools/package.sh [--keep DIR] [--no-install]
# --keep DIR copies the built packages into DIR; --no-install stops after 3.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
keep=""
install=1
while [[ $# -gt 0 ]]; do
  case $1 in
    --keep) keep=$(realpath -m "$2"); shift 2 ;;
    --no-install) install=0; shift ;;
    -*) echo "usage: tools/package.sh [--keep DIR] [--no-install]" >&2; exit 2 ;;
    # A build folder, as the script once took: the packages are now built
    # from a copy of the source, so it is not needed.
    *) echo "package.sh: $1 is not used (the packages are built from a copy of the source)"; shift ;;
  esac
done
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is not installed (bash tools/deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/quarn-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
src=$work/quarn-$version
mkdir -p "$src"
# The checkout's tracked files as they are now (a file deleted but not yet
# committed is passed over); outside a git checkout, the folder without its
# build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$src"
else
  (cd "$root" && tar --exclude='./build*' --exclude='./b' --exclude='./obj-*' --exclude='./debian/.debhelper' --exclude=node_modules -cf - .) |
    tar -xf - -C "$src"
fi

echo "== dpkg-buildpackage (quarn $version, in $src)"
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
start=$SECONDS
if ! (cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1); then
  tail -40 "$work/build.log"
  echo "package.sh: dpkg-buildpackage failed (the whole log was $work/build.log)" >&2
  exit 1
fi
echo "   built in $((SECONDS - start)) s"
arch=$(dpkg --print-architecture)
game=$work/quarn_${version}_$arch.deb
site=$work/quarn-site_${version}_$arch.deb
debs=("$work"/*.deb)
[[ -n $keep ]] && mkdir -p "$keep" && cp "${debs[@]}" "$keep/"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

echo "== lintian --fail-on error,warning"
if ! lintian --fail-on error,warning --tag-display-limit 0 "${debs[@]}"; then
  fail "lintian reports errors or warnings"
fi

echo "== contents"
for d in "$game" "$site" "$work/quarn-dbgsym_${version}_$arch.deb" "$work/quarn-site-dbgsym_${version}_$arch.deb"; do
  [[ -f $d ]] || fail "no package $(basename "$d")"
done
[[ -f $game && -f $site ]] || exit 1
listing() { dpkg-deb -c "$1" | awk '{ print $6 ($7 == "->" ? " -> " $8 : "") }' | sed 's|^\./|/|'; }
game_files=$(listing "$game")
site_files=$(listing "$site")
for f in /usr/games/quarn /usr/lib/games/quarn/quarn /usr/lib/games/quarn/Quarn_Ext \
         "/usr/lib/games/quarn/assets -> ../../../share/games/quarn/assets" \
         "/usr/lib/games/quarn/sounds -> ../../../share/games/quarn/sounds" \
         "/usr/lib/games/quarn/Docs -> ../../../share/games/quarn/Docs" \
         /usr/share/games/quarn/assets/design3/background.qraw /usr/share/games/quarn/assets/design3/background@2x.qraw \
         /usr/share/games/quarn/assets/pieces/A_black.qraw /usr/share/games/quarn/assets/dialogs/start.png \
         /usr/share/games/quarn/assets/icon/quarn_16.qraw /usr/share/games/quarn/sounds/16.wav \
         /usr/share/games/quarn/Docs/Operation_Manual.pdf /usr/share/games/quarn/Docs/Bedienungsanleitung.pdf \
         /usr/share/applications/quarn.desktop /usr/share/icons/hicolor/48x48/apps/quarn.png \
         /usr/share/metainfo/org.example.quarn.metainfo.xml /usr/share/man/man6/quarn.6.gz \
         /usr/share/doc/quarn/copyright /usr/share/doc/quarn/changelog.gz; do
  grep -qE "^$(sed 's/[.[*^$]/\\&/g' <<<"$f")( -> .*)?\$" <<<"$game_files" || fail "missing in quarn: $f"
done
grep -q '^/usr/games/quarn -> ' <<<"$game_files" || fail "/usr/games/quarn is not a link to the game"
grep -qE '/(design[0-9]+|pieces)/[^/]*\.png$' <<<"$game_files" && fail "quarn holds design PNGs"
grep -q 'Quarn_Ext_qt' <<<"$game_files" && fail "quarn holds the Qt Multimedia output, which plays nowhere libpulse-simple does not"
grep -q '^/usr/bin/' <<<"$game_files" && fail "quarn installs into /usr/bin"
grep -q 'quarn-site' <<<"$game_files" && fail "quarn holds the site"
for f in /usr/bin/quarn-site /lib/systemd/system/quarn-site.service /etc/quarn-site.conf \
         /usr/lib/sysusers.d/quarn-site.conf /usr/lib/tmpfiles.d/quarn-site.conf \
         /usr/share/quarn-site/NEWS /usr/share/quarn-site/nginx-site.conf /usr/share/quarn-site/static/Placing_pieces.png \
         /usr/share/man/man8/quarn-site.8.gz /usr/share/doc/quarn-site/README.Debian /usr/share/doc/quarn-site/copyright; do
  grep -qxF "$f" <<<"$site_files" || fail "missing in quarn-site: $f"
done
grep -q '^/var/lib/quarn-site' <<<"$site_files" && fail "quarn-site holds its state folder, which a purge would then take"
grep -q '/lib/games/quarn' <<<"$site_files" && fail "quarn-site holds the game"

depends=$(dpkg-deb -f "$game" Depends)
for d in libqt6widgets6 libpulse0 qt6-wayland libzstd1 fonts-liberation fonts-dejavu-core; do
  grep -qw "$d" <<<"$depends" || fail "quarn does not depend on $d: $depends"
done
depends=$(dpkg-deb -f "$site" Depends)
for d in libqt6sql6-sqlite libqt6sql6-psql libqt6sql6; do
  grep -qw "$d" <<<"$depends" || fail "quarn-site does not depend on $d: $depends"
done
control=$(dpkg-deb --ctrl-tarfile "$site" | tar -t)
grep -qx ./conffiles <<<"$control" && dpkg-deb --ctrl-tarfile "$site" | tar -xO ./conffiles | grep -qx /etc/quarn-site.conf ||
  fail "/etc/quarn-site.conf is not a conffile"
# The unit is enabled, started and stopped by debhelper's own snippets
# (deb-systemd-helper, deb-systemd-invoke); no hand-written line calls
# systemctl.
for script in postinst prerm postrm; do
  dpkg-deb --ctrl-tarfile "$site" | tar -xO "./$script" 2>/dev/null |
    sed '/^# Automatically added by dh_/,/^# End automatically added section/d' | grep -qw 'systemctl' &&
    fail "the site's $script calls systemctl itself"
done

echo "== sizes"
printf '%-34s %12s %12s\n' package download installed
total_download=0 total_installed=0
for d in "${debs[@]}"; do
  download=$(stat -c %s "$d")
  installed=$(( $(dpkg-deb -f "$d" Installed-Size) * 1024 ))
  awk -v n="$(basename "$d")" -v d="$download" -v i="$installed" 'BEGIN { printf "%-34s %9.1f MB %9.1f MB\n", n, d / 1e6, i / 1e6 }'
  if [[ $(basename "$d") == quarn_* ]]; then
    total_download=$((total_download + download)) total_installed=$((total_installed + installed))
  fi
done
((total_installed <= 40000000)) || fail "the game takes $total_installed bytes installed, more than 40 MB"
((total_download <= 25000000)) || fail "the game's package is $total_download bytes, more than 25 MB"

if [[ $install == 1 && $failed == 0 ]]; then
  echo "== install, start, purge"
  if [[ $(id -u) -ne 0 ]]; then
    echo "package.sh: installing needs root; run with --no-install otherwise" >&2
    exit 2
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q -o DPkg::Lock::Timeout=600 "$game" "$site" >"$work/install.log" 2>&1 ||
    { tail -20 "$work/install.log"; fail "the packages do not install"; }
  if [[ $failed == 0 ]]; then
    owned=$(dpkg -L quarn quarn-site | grep -v '^/\.$' | sort -u)
    out=$(/usr/games/quarn --version 2>&1) && [[ $out == "Quarn $version"* ]] || fail "quarn --version says: $out"
    getent passwd quarn-site >/dev/null || fail "installing quarn-site made no user quarn-site"
    [[ $(stat -c %U /var/lib/quarn-site 2>/dev/null) == quarn-site ]] || fail "/var/lib/quarn-site is not the service's"
    state_existed=0
    [[ -e /var/lib/quarn-site/package-test ]] && state_existed=1
    touch /var/lib/quarn-site/package-test
    apt-get purge -y -q -o DPkg::Lock::Timeout=600 quarn quarn-site >"$work/purge.log" 2>&1 ||
      { tail -20 "$work/purge.log"; fail "the packages do not purge"; }
    # Folders that other packages own too stay, as they should.
    left=$(while read -r f; do
             [[ -e $f || -L $f ]] || continue
             [[ -d $f ]] && dpkg -S "$f" >/dev/null 2>&1 && continue
             echo "$f"
           done <<<"$owned")
    [[ -z $left ]] || fail "left behind after the purge: $(tr '\n' ' ' <<<"$left")"
    for f in /usr/lib/games/quarn /usr/share/games/quarn /etc/quarn-site.conf /lib/systemd/system/quarn-site.service; do
      [[ -e $f ]] && fail "left behind after the purge: $f"
    done
    getent passwd quarn-site >/dev/null && fail "purging quarn-site left its user"
    getent group quarn-site >/dev/null && fail "purging quarn-site left its group"
    [[ -e /var/lib/quarn-site/package-test ]] || fail "purging quarn-site took its state folder"
    [[ $state_existed == 1 ]] || rm -f /var/lib/quarn-site/package-test
    rmdir /var/lib/quarn-site 2>/dev/null || true
  fi
fi

if ((failed)); then
  echo "package.sh: FAILED"
  exit 1
fi
echo "package.sh: ok ($(basename "$game"), $(basename "$site"))"
