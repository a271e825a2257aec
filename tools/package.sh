#!/usr/bin/env bash
# Builds the Debian package from the build folder (after tools/test.sh or
# tools/play.sh built it) and checks what it holds: the program folder, the
# command, the desktop entry, the icons and the metadata.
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
((missing == 0)) || exit 1
echo "package ok: $deb"
