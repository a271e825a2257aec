#!/usr/bin/env bash
# The real game on the desktops players log in to (tests/e2e/desktop_test.sh):
# weston and mutter at scale 2 with the game a Wayland client, the game as an
# X client of weston's Xwayland and under xfwm4 compositing, and a start with
# no window system at all. One after the other: the whole games hold their
# real waits against quarn-sim, which a busy machine would only make slower.
#
#   bash tools/desktops_test.sh [BUILD_DIR]      (default: build)
#
# Needs quarn, quarn-sim and quarn-render built in BUILD_DIR. A desktop whose
# compositor is not installed is skipped and said so; any failure fails the
# whole run. With QUARN_E2E_KEEP=DIR each desktop's screenshots and traces
# are kept in DIR/DESKTOP.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -x $build/quarn && -x $build/quarn-sim && -x $build/quarn-render ]] ||
  { echo "desktops_test: build quarn, quarn-sim and quarn-render in $build first" >&2; exit 2; }
status=0
summary=()
started=$(date +%s)
for desktop in none weston mutter xwayland xfwm4; do
  t0=$(date +%s)
  keep=()
  [[ -n ${QUARN_E2E_KEEP:-} ]] && keep=(QUARN_E2E_KEEP="$QUARN_E2E_KEEP/$desktop")
  env "${keep[@]}" timeout 900 bash tests/e2e/desktop_test.sh "$desktop" "$build"
  result=$?
  case $result in
    0) verdict=pass ;;
    77) verdict=skipped ;;
    *) verdict="FAIL ($result)"; status=1 ;;
  esac
  summary+=("$(printf '%-9s %-10s %4d s' "$desktop" "$verdict" $(($(date +%s) - t0)))")
done
echo "== desktops"
printf '  %s\n' "${summary[@]}"
echo "  all: $(($(date +%s) - started)) s"
exit $status
