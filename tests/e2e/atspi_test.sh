#!/usr/bin/env bash
# A whole game of the real program played through its accessible tree alone,
# as a screen reader's user would: under Xvfb, in a D-Bus session of its own
# with the AT-SPI registry, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, driven by
# tests/e2e/atspi_game.py with the objects' press actions only ("Start
# Game", the board's points, "No", "Ok", "Continue", the start dialog's
# close button). At every prompt the tree is held against the trace (the 24
# points named by place and content, the stock columns, the status bar), in
# the result dialog the chart's counts. The window's trace agrees with
# quarn-sim line for line, from the first start dialog to the end. The
# status bar announces its changes, the clock not its seconds, and nothing
# read aloud holds the acute accent: espeak-ng, told to say every
# punctuation sign, does not spell it in any name read (while it does in
# the trace's own prompts).
#
#   atspi_test.sh PATH/TO/quarn PATH/TO/quarn-sim [en|de] [LEVEL]
#
# With QUARN_E2E_KEEP=DIR the trace, the script, the names and the driver's
# output are kept in DIR. Exit 0 pass, 1 fail, 77 skipped.
set -u
source "$(dirname "$0")/whole_game.sh"
game_args "atspi_test.sh PATH/TO/quarn PATH/TO/quarn-sim [en|de] [LEVEL]" en 2 "$@"
edition=$variant
game_edition "$edition" || game_usage
voice=$edition
# The Debian python3, which python3-pyatspi serves.
py=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
need_tools Xvfb dbus-run-session espeak-ng "$py" "$launcher"
"$py" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

game_work
names=$work/names.txt
game_display 160 169
game_home "$level"

# The session: the accessibility bus and its registry, the program with its
# bridge always on, the player; the session ends with the player.
export QUARN=$quarn TRACE=$trace QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
started=$(date +%s)
play=$(dbus-run-session -- bash -c '
  "'"$launcher"'" --launch-immediately >/dev/null 2>&1 &
  launcher_pid=$!
  QUARN_TRACE=$TRACE "$QUARN" >"'"$work"'/game.txt" 2>&1 &
  game_pid=$!
  "'"$py"'" "'"$root"'/tests/e2e/atspi_game.py" --trace "$TRACE" --script "'"$script"'" --names "'"$names"'" \
    --seed "'"$level"'" --timeout 400 '"${german[*]}"'
  status=$?
  for _ in $(seq 100); do kill -0 $game_pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $game_pid 2>/dev/null; then echo "still-running"; kill $game_pid; fi
  kill $launcher_pid 2>/dev/null
  exit $status' 2>"$work/session.txt")
status=$?
echo "$play"
[[ $status -eq 0 ]] || fail "the player did not finish the game through the accessible tree and close the program"
grep -qx still-running <<<"$play" && fail "the program still runs after the start dialog's close button"
seconds=$(($(date +%s) - started))

# The announcements: the status bar at least once a prompt, the clock's
# seconds never (the game lasted more than ten of them).
status_events=$(awk '$1 == "status-announced" { print $2 }' <<<"$play")
clock_events=$(awk '$1 == "clock-announced" { print $2 }' <<<"$play")
actions=$(awk '$1 == "actions" { print $2 }' <<<"$play")
(( status_events >= actions )) || fail "the status bar announced $status_events changes for $actions prompts"
(( clock_events == 0 )) || fail "the clock announced $clock_events of its changes"

# Nothing read aloud is spelled with the acute accent; the trace's prompts,
# which hold it, are (so the check can see it).
acute=$(espeak-ng -q -x --punct -v "$voice" "´")
[[ -n $acute ]] || fail "espeak-ng says nothing for the acute accent"
prompt=$(grep -m1 '^status .*´' "$trace" | cut -d' ' -f2-)
if [[ -n $prompt ]]; then
  espeak-ng -q -x --punct -v "$voice" "$prompt" | grep -qF -- "$acute" || fail "espeak-ng does not spell the accent in '$prompt'"
fi
sort -u "$names" | grep -v '^$' >"$work/unique-names.txt"
[[ $(wc -l <"$work/unique-names.txt") -gt 24 ]] || fail "too few names were read: $(wc -l <"$work/unique-names.txt")"
while IFS= read -r name; do
  [[ $name == *´* ]] && fail "'$name' is read with the acute accent"
  espeak-ng -q -x --punct -v "$voice" "$name" | grep -qF -- "$acute" && fail "espeak-ng spells an accent in '$name'"
done <"$work/unique-names.txt"

# The driver's lines against the window's, from the start dialog to the end.
agree_whole_game "$sim" "$play"
echo "edition $edition level $level: $actions actions, $(awk '$1 == "checks" { print $2 }' <<<"$play") tree checks," \
  "$status_events status and $clock_events clock announcements, $(wc -l <"$work/unique-names.txt") names spoken clean," \
  "$(grep -m1 '^end ' "$trace"), seconds digit $agreed_digit, ${seconds} s, $agreed_lines lines agree"
echo "PASS"
