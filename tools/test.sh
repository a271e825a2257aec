#!/usr/bin/env bash
# Builds everything and runs every test: once as a normal build, once the
# core and Qt tests under the address and undefined-behaviour sanitizers.
#   bash tools/test.sh           everything, as CI runs it
#   bash tools/test.sh --quick   the edit loop: one build, the core and Qt tests
#                                (no end-to-end, site, browser, package or sanitizer run)
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[[ ${1:-} == --quick ]] && quick=1
bash tools/deps.sh
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
if ((quick)); then
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" -E '^(e2e_|site_|quarn_site_)')
  exit
fi
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
# The maker's site against SQLite and a throwaway PostgreSQL cluster.
bash tools/site_test.sh build
# The site in its surroundings: systemd unit, nginx, a real browser, the real game.
bash tools/site_ops_test.sh build
# The sounds as heard on PulseAudio (mono, stereo, rewinds on) and PipeWire.
bash tools/sound_listen.sh build
# The real game on weston and mutter as a Wayland client, under Xwayland and
# xfwm4, and with no window system at all.
bash tools/desktops_test.sh build
# The tests once more under the sanitizers, the Qt tests offscreen: only the
# test programs and what they run are built, and the end-to-end tests under
# Xvfb and the site's tests, which ran above, are left out. Leaks inside fontconfig are
# suppressed (tools/lsan.supp).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON -DQUARN_BUILD_GUI=ON >/dev/null
cmake --build build-asan -j"$jobs" --target quarn_tests quarn_qt_tests quarn-sim quarn
(cd build-asan && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$(realpath ../tools/lsan.supp)" \
  ctest --output-on-failure -j"$jobs" -E '^(e2e_|site_|quarn_site_)')
# The Debian packages are built by debhelper from a copy of the checkout,
# checked by lintian, installed, started and purged; the fuzzers get a short
# run (tools/fuzz.sh with RUNS=1000000 for a real campaign).
bash tools/package.sh
RUNS=2000 bash tools/fuzz.sh
