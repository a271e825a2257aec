#!/usr/bin/env bash
# A whole game of the real program played with the keyboard alone, under
# Xvfb with xdotool key events (tests/e2e/keyboard_game.py): Tab and Space on
# "Start Game", the arrow keys to each point and Space or Enter on it, Enter
# for the messages and the result dialog, Escape for the questions and, at
# the start dialog the result dialog leads back to, Escape to end the
# program. The window's trace agrees with quarn-sim line for line, from the
# first start dialog to the end, the player's presses of points being the
# driver's clicks.
#
#   keyboard_game_test.sh PATH/TO/quarn PATH/TO/quarn-sim [en|de] [LEVEL]
#
# With QUARN_E2E_KEEP=DIR the trace, the script and the driver's output are
# kept in DIR. Exit 0 pass, 1 fail, 77 skipped.
set -u
source "$(dirname "$0")/whole_game.sh"
game_args "keyboard_game_test.sh PATH/TO/quarn PATH/TO/quarn-sim [en|de] [LEVEL]" en 2 "$@"
edition=$variant
game_edition "$edition" || game_usage
need_tools Xvfb xdotool python3

game_work
game_display 150 159
game_home "$level"
game_launch "$quarn"

play=$(python3 "$root/tests/e2e/keyboard_game.py" --trace "$trace" --window "$window" --script "$script" \
  --seed "$level" --timeout 400 "${german[@]}")
status=$?
echo "$play"
[[ $status -eq 0 ]] || fail "the keyboard player did not finish the game and close the program"
expect_clean_exit "after Escape at the start dialog"
seconds=$(($(date +%s) - started))

# The driver's lines against the window's, from the start dialog to the end;
# the game start lies between the two times the player took around its Space.
agree_whole_game "$sim" "$play"
echo "edition $edition level $level: $(awk '$1 == "actions" { print $2 }' <<<"$play") actions," \
  "$(awk '$1 == "keys" { print $2 }' <<<"$play") keys, $(grep -m1 '^end ' "$trace"), seconds digit $agreed_digit," \
  "${seconds} s, $agreed_lines lines agree"
echo "PASS"
