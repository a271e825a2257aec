#!/usr/bin/env bash
# Builds everything and runs every test: once as a normal build, once the
# core tests under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON -DQUARN_BUILD_GUI=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target quarn_tests
(cd build-asan && ctest --output-on-failure -j"$jobs")
