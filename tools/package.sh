#!/usr/bin/env bash
# Builds the Debian packages from the build folder (after tools/test.sh or
# tools/play.sh built it) and checks what they hold: the game's program
# folder, command, desktop entry, icons and metadata; and, when the site is
# built, the quarn-site package beside it.
#   bash tools/package.sh [BUILD_DIR]       (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" -j"$(nproc)" --target quarn
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/quarn_*.deb | head -1)"
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
missing=0
for f in ./usr/bin/quarn ./usr/lib/quarn/quarn ./usr/lib/quarn/Quarn_Ext \
         ./usr/lib/quarn/assets/design3/background.png ./usr/lib/quarn/assets/pieces/A_black.png \
         ./usr/lib/quarn/sounds/16.wav ./usr/lib/quarn/Docs/Operation_Manual.pdf \
         ./usr/lib/quarn/Docs/Bedienungsanleitung.pdf ./usr/share/applications/quarn.desktop \
         ./usr/share/icons/hicolor/48x48/apps/quarn.png ./usr/share/metainfo/org.example.quarn.metainfo.xml; do
  grep -qxF "$f" <<<"$contents" || { echo "missing in the package: $f"; missing=1; }
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "the package does not depend on Qt"; missing=1; }
[[ $(basename "$deb") == quarn_5.0.2_amd64.deb ]] || { echo "the game's package is named $(basename "$deb")"; missing=1; }
grep -q quarn-site <<<"$contents" && { echo "the game's package holds the site"; missing=1; }

# The site's package, made by the same run when the site is built: the
# service, its unit, its configuration file (a conffile), its state folder,
# the pictures and NEWS, and the SQL driver plugins among its dependencies.
if grep -qE '^set\(CPACK_COMPONENTS_ALL "([^"]*;)?site(;|")' "$build/CPackConfig.cmake"; then
  site_deb="$(ls -t "$build"/quarn-site_*.deb 2>/dev/null | head -1)"
  if [[ -z $site_deb ]]; then
    echo "no quarn-site package was made"
    missing=1
  else
    site_contents="$(dpkg-deb -c "$site_deb" | awk '{print $6}')"
    for f in ./usr/bin/quarn-site ./usr/lib/systemd/system/quarn-site.service ./etc/quarn-site.conf \
             ./var/lib/quarn-site/ ./usr/share/quarn-site/NEWS ./usr/share/quarn-site/nginx-site.conf \
             ./usr/share/quarn-site/static/Placing_pieces.png; do
      grep -qxF "$f" <<<"$site_contents" || { echo "missing in the site package: $f"; missing=1; }
    done
    grep -q '^./usr/lib/quarn/' <<<"$site_contents" && { echo "the site package holds the game"; missing=1; }
    depends="$(dpkg-deb -f "$site_deb" Depends)"
    for d in libqt6sql6-sqlite libqt6sql6-psql libqt6sql6 adduser; do
      grep -qw "$d" <<<"$depends" || { echo "the site package does not depend on $d: $depends"; missing=1; }
    done
    conffiles="$(dpkg-deb --ctrl-tarfile "$site_deb" | tar -xO ./conffiles 2>/dev/null || true)"
    grep -qx /etc/quarn-site.conf <<<"$conffiles" || { echo "/etc/quarn-site.conf is not a conffile"; missing=1; }
    control="$(dpkg-deb --ctrl-tarfile "$site_deb" | tar -t)"
    for script in postinst prerm postrm; do
      grep -qx "./$script" <<<"$control" || { echo "no $script in the site package"; missing=1; }
    done
    echo "site package: $site_deb"
  fi
fi
((missing == 0)) || exit 1
echo "package ok: $deb"
