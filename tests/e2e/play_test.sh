#!/usr/bin/env bash
# Plays the real program under Xvfb with real X events:
#   start dialog -> Enter -> a stock piece dragged onto the board -> F1 ->
#   Escape, Yes -> result dialog -> Continue -> start dialog -> Escape ends
#   the program;
# and a second copy started meanwhile ends at once, silently, leaving the
# running copy's settings as they were.
# EDITION: en (LANG=en_US.UTF-8), de (LANG=de_DE.UTF-8: the German edition,
# J answers yes, Y does nothing) or lang-en (LANG=de_DE.UTF-8 and --lang en:
# the English edition). The texts, the profile header and the manual F1
# opens are those of the edition.
# Usage: play_test.sh PATH/TO/quarn [EDITION]     Exit 0 pass, 1 fail, 77 skipped.
set -u
quarn=${1:?usage: play_test.sh PATH/TO/quarn [en|de|lang-en]}
edition=${2:-en}
args=()
unset LANGUAGE LC_ALL LC_MESSAGES
case $edition in
  en) export LANG=en_US.UTF-8 ;;
  de) export LANG=de_DE.UTF-8 ;;
  lang-en) export LANG=de_DE.UTF-8; args=(--lang en) ;;
  *) echo "unknown edition $edition"; exit 2 ;;
esac
if [[ $edition == de ]]; then
  place_prompt='Sie sind am Zug und müssen einen Stein setzen\.'
  abort_question='Möchten Sie dieses Spiel wirklich abbrechen\?'
  computer_won='Der Computer hat dieses Spiel gewonnen\.'
  profile_header='Quarn, Version 5.02 -- Profildatei'
  manual=Bedienungsanleitung.pdf
  yes_key=j no_effect_key=y
else
  place_prompt='It´s your turn, you must set a piece\.'
  abort_question='Do you really want to abort this game\?'
  computer_won='The computer won this game\.'
  profile_header='Quarn, version 5.02 -- Profile File'
  manual=Operation_Manual.pdf
  yes_key=y no_effect_key=j
fi
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
display=""
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$work/trace.txt" 2>/dev/null; exit 1; }

source "$(dirname "$0")/../../tools/xvfb.sh"
start_xvfb 140 180 "$work/xvfb.log" || { echo "SKIP: no X display could be started"; exit 77; }

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
unset QUARN_TRACE
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/bin"
chmod 700 "$XDG_RUNTIME_DIR"
# The desktop's opener only writes down what it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$work/opened.txt" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
trace=$work/trace.txt
ini="$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini"

# Waits until the trace holds a line matching the pattern (grep -E), up to $2 s.
wait_for() {
  local pattern=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 10))); do
    grep -qE "$pattern" "$trace" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no line matching '$pattern' within ${seconds}s"
}
count() { grep -cE "$1" "$trace" 2>/dev/null; }
# Waits until the trace holds at least n lines matching the pattern.
wait_count() {
  local pattern=$1 n=$2 seconds=${3:-10}
  for _ in $(seq $((seconds * 10))); do
    [[ $(count "$pattern") -ge $n ]] && return 0
    sleep 0.1
  done
  fail "fewer than $n lines matching '$pattern' within ${seconds}s"
}

QUARN_TRACE=$trace "$quarn" "${args[@]}" >"$work/game.log" 2>&1 &
game_pid=$!
wait_for '^dialog start$' 20

# The main window: 950 x 670.
find_main_window
[[ -n $window ]] || fail "the main window did not appear"

# A second copy while the first runs, not in the first second of a minute
# (the first copy's stamp is refreshed every second).
while [[ $(date +%S) == 00 || $(date +%S) == 59 ]]; do sleep 0.3; done
before=$(grep -v '^timestamp=' "$ini")
profile_before=$(cat "$HOME/Quarn/Profil.txt" 2>/dev/null)
started=$(date +%s%N)
QUARN_TRACE=$work/second.txt timeout 10 "$quarn" "${args[@]}" >"$work/second.log" 2>&1
status=$?
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[[ $status -eq 0 ]] || fail "the second copy ended with status $status"
(( elapsed_ms < 1000 )) || fail "the second copy took ${elapsed_ms} ms to end"
[[ ! -s $work/second.txt ]] || fail "the second copy wrote events: $(cat "$work/second.txt")"
[[ $(grep -v '^timestamp=' "$ini") == "$before" ]] || fail "the second copy changed the settings"
[[ $(cat "$HOME/Quarn/Profil.txt" 2>/dev/null) == "$profile_before" ]] || fail "the second copy changed the profile"
echo "second copy ended after ${elapsed_ms} ms"

# Start a game; the computer begins (no colour chosen yet) and places first.
xdotool key Return
wait_for "^status $place_prompt\$" 15
computer_point=$(grep -m1 -E '^place [0-9]+$' "$trace" | cut -d' ' -f2)

# Drag stock piece 0 onto an empty point: from handle 0 at (8, 53) in the
# window to the middle of the point's cell (board box at (151, 101)).
declare -A cell_x=([5]=302 [3]=546) cell_y=([5]=368 [3]=368)
target=5
[[ $computer_point == 5 ]] && target=3
tx=$((151 + cell_x[$target] + 20))
ty=$((101 + cell_y[$target] + 20))
xdotool mousemove --window "$window" 28 73 mousedown 1
sleep 0.1
xdotool mousemove --window "$window" 120 120
sleep 0.1
xdotool mousemove --window "$window" $((tx - 40)) $((ty - 30))
sleep 0.1
xdotool mousemove --window "$window" "$tx" "$ty"
sleep 0.2
xdotool mouseup 1
wait_for "^human-place $target\$" 5
wait_count '^place ' 2 10
wait_count "^status $place_prompt\$" 2 10

# F1 opens the edition's manual.
sleep 0.5
xdotool key F1
wait_for "^open .*/Docs/$manual\$" 5
for _ in $(seq 50); do grep -q "/Docs/$manual" "$work/opened.txt" 2>/dev/null && break; sleep 0.1; done
grep -q "/Docs/$manual" "$work/opened.txt" 2>/dev/null || fail "the desktop was not asked to open $manual"
[[ -s $(dirname "$quarn")/Docs/$manual ]] || fail "Docs/$manual is missing beside the program"

# Escape, then the other edition's yes key (nothing), then Yes: the computer
# wins, the result dialog opens.
sleep 0.5
xdotool key Escape
wait_for "^dialog yesno $abort_question" 5
xdotool key "$no_effect_key"
sleep 0.5
[[ $(count '^end ') -eq 0 ]] || fail "the key $no_effect_key answered the question"
xdotool key "$yes_key"
wait_for '^end computer$' 5
wait_for "^dialog result $computer_won\$" 10

# Continue leads to the start dialog; Escape there ends the program.
sleep 0.5
xdotool key Return
wait_count '^dialog start$' 2 10
sleep 0.5
xdotool key Escape
expect_clean_exit "after Escape in the start dialog"
grep -q '^timestamp=$' "$ini" || fail "the single-instance stamp was not cleared"
[[ -s $HOME/Quarn/Profil.txt ]] || fail "no profile file was written"
[[ $(head -n1 "$HOME/Quarn/Profil.txt" | tr -d '\r') == "$profile_header" ]] ||
  fail "the profile file begins with '$(head -n1 "$HOME/Quarn/Profil.txt")'"
echo "PASS"
