#!/usr/bin/env bash
# The real program when it is killed or its pictures are missing.
#
#   fault_test.sh PATH/TO/quarn kill
#     Under Xvfb with real X events: a game abandoned (the computer wins) and
#     the program killed (kill -9) right after the result was counted; the
#     next start, with the counters gone from the settings file and the dead
#     copy's single-instance stamp aged, restores them from Profil.txt, so
#     store and file agreed. A second game killed in its middle loses nothing
#     counted either. The last run ends normally and clears its stamp.
#   fault_test.sh PATH/TO/quarn pictures
#     A program folder with a picture missing: the program names the file on
#     standard error, clears its stamp and ends with status 1.
#   fault_test.sh PATH/TO/quarn stamp
#     A start without a display fails and leaves no single-instance stamp; a
#     running copy killed keeps its minute: the next copy ends at once.
#
# Exit 0 pass, 1 fail, 77 skipped.
set -u
quarn=${1:?usage: fault_test.sh PATH/TO/quarn kill|pictures|stamp}
mode=${2:?usage: fault_test.sh PATH/TO/quarn kill|pictures|stamp}
program_dir=$(dirname "$quarn")
# The English edition, whatever the desktop's language.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=en_US.UTF-8

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n $game_pid ]] && kill -9 "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trace=$work/trace.txt
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$trace" 2>/dev/null; echo "--- log"; cat "$work/game.log" 2>/dev/null; exit 1; }

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
unset QUARN_TRACE
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ini="$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini"
profile=$HOME/Quarn/Profil.txt

ini_value() { grep -m1 "^$1=" "$ini" 2>/dev/null | cut -d= -f2-; }

# ---- Missing pictures --------------------------------------------------------------------------
if [[ $mode == pictures ]]; then
  for picture in design3/bar.png pieces/A_black.png; do
    folder=$work/program
    rm -rf "$folder" "$XDG_CONFIG_HOME/Quarn"
    mkdir -p "$folder"
    cp "$quarn" "$folder/" && cp -r "$program_dir/assets" "$folder/" || fail "cannot copy the program folder"
    # The picture in every form the game can read: the PNG and the raw file, at 1x and 2x.
    rm -f "$folder/assets/${picture%.png}".{png,qraw} "$folder/assets/${picture%.png}"@2x.{png,qraw}
    started=$(date +%s%N)
    QT_QPA_PLATFORM=offscreen timeout 20 "$folder/$(basename "$quarn")" >"$work/game.log" 2>"$work/stderr.txt"
    status=$?
    elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
    [[ $status -eq 1 ]] || fail "without $picture the program ended with status $status: $(cat "$work/stderr.txt")"
    grep -qF "$picture" "$work/stderr.txt" || fail "the message does not name $picture: $(cat "$work/stderr.txt")"
    [[ -f $ini ]] && grep -q '^timestamp=$' "$ini" || fail "without $picture the single-instance stamp was not cleared"
    echo "without $picture: status 1 after ${elapsed_ms} ms: $(head -1 "$work/stderr.txt")"
  done
  echo "PASS"
  exit 0
fi
# ---- The single-instance stamp -------------------------------------------------------------------
# A start that fails before the application object exists leaves no stamp; a
# killed running copy keeps the rest of its minute, and a second copy in that
# minute ends at once.
if [[ $mode == stamp ]]; then
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$quarn" >"$work/game.log" 2>&1
  status=$?
  [[ $status -ne 0 && $status -ne 124 ]] || fail "without a display the program ended with status $status"
  [[ -z $(ini_value timestamp) ]] || fail "the failed start left the stamp $(ini_value timestamp)"
  echo "without a display: status $status, no stamp"

  for attempt in 1 2; do
    rm -f "$trace"
    # The copy killed in the attempt before may have refreshed its stamp in
    # the new minute just before it was killed; that stamp would refuse this
    # attempt's first copy.
    [[ -f $ini ]] && sed -i 's/^timestamp=.*/timestamp=/' "$ini"
    minute=$(date +%M)
    QT_QPA_PLATFORM=offscreen QUARN_TRACE=$trace "$quarn" >"$work/game.log" 2>&1 &
    game_pid=$!
    for _ in $(seq 500); do grep -q '^dialog start$' "$trace" 2>/dev/null && break; sleep 0.02; done
    grep -q '^dialog start$' "$trace" || fail "the first copy did not reach its start dialog"
    stamp=$(ini_value timestamp)
    [[ -n $stamp ]] || fail "the running copy wrote no stamp"
    kill -9 "$game_pid"
    wait "$game_pid" 2>/dev/null
    game_pid=""
    started=$(date +%s%N)
    QT_QPA_PLATFORM=offscreen timeout 20 "$quarn" >"$work/second.log" 2>&1
    status=$?
    elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
    [[ $(date +%M) == "$minute" ]] || { echo "the minute turned during attempt $attempt; again"; continue; }
    [[ $status -eq 0 ]] || fail "the copy after the killed one ended with status $status"
    ((elapsed_ms < 3000)) || fail "the copy after the killed one took ${elapsed_ms} ms to end"
    [[ $(ini_value timestamp) == "$stamp" ]] || fail "the refused copy changed the stamp"
    echo "after the killed copy: refused in ${elapsed_ms} ms, stamp $stamp kept"
    echo "PASS"
    exit 0
  done
  fail "the minute turned twice"
fi
[[ $mode == kill ]] || { echo "unknown mode $mode"; exit 2; }

# ---- Killed in the middle and at the end of a game ------------------------------------------------
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
source "$(dirname "$0")/../../tools/xvfb.sh"
start_xvfb 181 220 "$work/xvfb.log" || { echo "SKIP: no X display could be started"; exit 77; }

# Waits until the trace holds at least n lines matching the pattern (grep -E).
wait_count() {
  local pattern=$1 n=$2 seconds=${3:-10}
  for _ in $(seq $((seconds * 50))); do
    [[ $(grep -cE "$pattern" "$trace" 2>/dev/null) -ge $n ]] && return 0
    sleep 0.02
  done
  fail "fewer than $n lines matching '$pattern' within ${seconds}s"
}
wait_for() { wait_count "$1" 1 "${2:-10}"; }

window=""
launch() {
  rm -f "$trace"
  QUARN_TRACE=$trace "$quarn" >"$work/game.log" 2>&1 &
  game_pid=$!
  wait_for '^dialog start$' 20
  find_main_window
  [[ -n $window ]] || fail "the main window did not appear"
}
kill_game() {
  kill -9 "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=""
}

# A game: the computer begins and places; the player clicks an empty point.
declare -A cell_x=([5]=302 [3]=546) cell_y=([5]=368 [3]=368)
start_and_place() {
  sleep 0.5
  xdotool key Return
  wait_for '^status It´s your turn, you must set a piece\.$' 15
  local computer_point target
  computer_point=$(grep -m1 -E '^place [0-9]+$' "$trace" | cut -d' ' -f2)
  target=5
  [[ $computer_point == 5 ]] && target=3
  xdotool mousemove --window "$window" $((151 + cell_x[$target] + 20)) $((101 + cell_y[$target] + 20))
  sleep 0.1
  xdotool click 1
  wait_for "^human-place $target\$" 5
  wait_count '^place ' 2 10
}

# The killed copy's stamp belongs to a minute long gone; the counters are
# taken out of the store, so only the profile file can bring them back.
age_stamp_and_forget_counters() {
  sed -i -e 's/^timestamp=.*/timestamp=01.01.2000 00:00/' -e '/^wonY=/d' -e '/^wonC=/d' -e '/^id=/d' "$ini"
}

# 1. The result counted, then killed before the result dialog appears.
launch
start_and_place
sleep 0.3
xdotool key Escape
wait_for '^dialog yesno Do you really want to abort this game\?' 5
xdotool key y
wait_for '^end computer$' 5
wait_for '^sound 6 ' 5
kill_game
grep -q '^dialog result' "$trace" && echo "note: the result dialog opened before the kill"
[[ $(ini_value wonC) == 1.5 ]] || fail "after the kill the store holds wonC=$(ini_value wonC), not 1.5"
[[ $(ini_value wonY) == 0 ]] || fail "after the kill the store holds wonY=$(ini_value wonY), not 0"
id=$(ini_value id)
[[ -n $id ]] || fail "no identity in the store"
[[ -s $profile ]] || fail "no profile file after the counted result"
[[ $(ini_value timestamp) != "" ]] || fail "the killed copy cleared its stamp"

# 2. The next start restores the same counters from the file; a game killed
# in its middle counts nothing and loses nothing.
age_stamp_and_forget_counters
launch
[[ $(ini_value wonC) == 1.5 && $(ini_value wonY) == 0 && $(ini_value id) == "$id" ]] ||
  fail "the next start read wonY=$(ini_value wonY) wonC=$(ini_value wonC) id=$(ini_value id) from the profile file"
start_and_place
kill_game
grep -q '^end ' "$trace" && fail "the killed game was counted"
[[ $(ini_value wonC) == 1.5 && $(ini_value wonY) == 0 ]] || fail "the mid-game kill changed the counters"

# 3. Once more from the file; this time the program ends normally.
age_stamp_and_forget_counters
launch
[[ $(ini_value wonC) == 1.5 && $(ini_value wonY) == 0 && $(ini_value id) == "$id" ]] ||
  fail "the third start read wonY=$(ini_value wonY) wonC=$(ini_value wonC) id=$(ini_value id) from the profile file"
sleep 0.5
xdotool key Escape
expect_clean_exit "after Escape in the start dialog"
[[ $(ini_value timestamp) == "" ]] || fail "the single-instance stamp was not cleared"
echo "PASS"
