#!/usr/bin/env bash
# A whole game of the real program in a scaled window, played with real X
# clicks (tools/perf/play_game.py) under Xvfb on a 3840 x 2160 screen, agrees
# with quarn-sim line for line: the player's inputs are written down as a
# quarn-sim script, the driver runs it with the same settings, and its output
# must equal the window's trace from the start dialog on.
#
#   scaled_game_test.sh PATH/TO/quarn PATH/TO/quarn-sim [MODE] [LEVEL]
#
# MODE: qt2 (QT_SCALE_FACTOR=2, the default), qt15 (QT_SCALE_FACTOR=1.5) or
# xft (no QT_SCALE_FACTOR; "Xft.dpi: 192" in the root window's resources, the
# way a desktop sets the ratio). LEVEL: the computer's level, 1 by default.
# With QUARN_E2E_KEEP=DIR the trace, the script, the driver's output and
# screenshots (mid-game and at the end) are kept in DIR.
# Exit 0 pass, 1 fail, 77 skipped.
set -u
source "$(dirname "$0")/whole_game.sh"
game_args "scaled_game_test.sh PATH/TO/quarn PATH/TO/quarn-sim [qt2|qt15|xft] [LEVEL]" qt2 1 "$@"
mode=$variant
game_edition en
dpi=""
case $mode in
  qt2) export QT_SCALE_FACTOR=2 ;;
  qt15) export QT_SCALE_FACTOR=1.5 ;;
  xft) dpi=192 ;;
  *) game_usage ;;
esac
need_tools Xvfb xdotool python3
if [[ -n $dpi ]] && ! command -v xrdb >/dev/null; then echo "SKIP: xrdb is not installed"; exit 77; fi

game_work
# A screenshot of the window while it exists (import would wait for a click on a window that is gone).
shot() { [[ -n $window ]] && xdotool getwindowname "$window" &>/dev/null && timeout 20 import -window "$window" "$work/$1.png" 2>/dev/null; }
fail_hook() {
  shot failure
  keep=${keep:-$(mktemp -d /tmp/quarn-scaled-game.XXXXXX)}
  echo "--- kept in $keep: trace, script, screenshot"
}

game_display 190 230 3840x2160
if [[ -n $dpi ]]; then
  echo "Xft.dpi: $dpi" | xrdb -merge || fail "xrdb could not load Xft.dpi"
fi
scale=$(window_scale)
game_home "$level"
game_launch "$quarn"

# The player presses Return at the start dialog, plays to the result dialog,
# continues and closes the start dialog that follows: the program ends.
(sleep 20; shot middle) &
shot_pid=$!
play=$(python3 "$root/tools/perf/play_game.py" --trace "$trace" --window "$window" --scale "$scale" --seed "$level" \
  --start --close --script "$script" --timeout 400)
echo "$play"
expect_clean_exit "after the game"
grep -q '^dialog result ' "$trace" || fail "the game did not reach the result dialog"
seconds=$(($(date +%s) - started))

# The driver's lines against the window's from the start dialog on; the game
# start lies between the two times the player took around the Return key.
agree_whole_game "$sim" "$play"
echo "mode $mode scale $scale: $(awk '$1 == "actions" { print $2 }' <<<"$play") actions, $(grep -m1 '^end ' "$trace")," \
  "seconds digit $agreed_digit (candidates $agreed_candidates), ${seconds} s, $agreed_lines lines agree"
echo "PASS"
