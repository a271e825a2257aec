#!/usr/bin/env bash
# The maker's site in its surroundings: the systemd unit and configuration
# file, nginx in front of the real service, the pages in a real headless
# Chromium, and the real game under Xvfb asking the real service for its
# rank. Installs what only these tests need (nginx, Chromium, wrk, Node.js
# with the pinned puppeteer-core), builds the service and the game, and runs
# the ctest label site_ops. Run after tools/site_test.sh, which installs the
# site's libraries. Usage: tools/site_ops_test.sh [BUILD_DIR] (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
packages=(nginx-light chromium wrk nodejs openssl curl python3 systemd xvfb xdotool)
command -v npm >/dev/null || packages+=(npm)
bash tools/install_packages.sh "${packages[@]}"
(cd tests/site_ops/browser && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
grep -q "quarn-site" "$build/Makefile" || { echo "site_ops_test: quarn-site was not configured" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" --target quarn quarn-site quarn-profile-maker quarn_site_pictures
# Everything is installed now, so a test that would skip fails instead.
(cd "$build" && QUARN_SITE_OPS_REQUIRED=1 ctest --output-on-failure -L site_ops)
