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
usage="usage: keyboard_game_test.sh PATH/TO/quarn PATH/TO/quarn-sim [en|de] [LEVEL]"
quarn=${1:?$usage}
sim=${2:?$usage}
edition=${3:-en}
level=${4:-2}
root=$(cd "$(dirname "$0")/../.." && pwd)
unset LANGUAGE LC_ALL LC_MESSAGES QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QUARN_TRACE
german=()
case $edition in
  en) export LANG=en_US.UTF-8 ;;
  de) export LANG=de_DE.UTF-8; german=(--german) ;;
  *) echo "$usage"; exit 2 ;;
esac
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
keep=${QUARN_E2E_KEEP:-}
display=""
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  if [[ -n $keep ]]; then mkdir -p "$keep" && cp "$work"/*.txt "$work"/*.script "$keep"/ 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trace=$work/trace.txt
script=$work/game.script
fail() {
  echo "FAIL: $*"
  echo "--- log"
  cat "$work/game.txt" 2>/dev/null
  exit 1
}

source "$root/tools/xvfb.sh"
window=""
start_xvfb 150 159 "$work/xvfb.log" || { echo "SKIP: no X display could be started"; exit 77; }

# A fresh home with the game's settings. Sound=0: the number of a sound that
# plays comes from the wall clock's seconds at that moment, which a script
# cannot reproduce; with sounds off each sound is still traced as "sound KIND -".
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quarn" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings=(Level="$level" Color=1 Color_auto=0 Limit=1 Sound=0)
{ echo "[Settings]"; printf '%s\n' "${settings[@]}"; } >"$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini"

started=$(date +%s)
QUARN_TRACE=$trace "$quarn" >"$work/game.txt" 2>&1 &
game_pid=$!
for _ in $(seq 200); do grep -qx 'dialog start' "$trace" 2>/dev/null && break; sleep 0.1; done
grep -qx 'dialog start' "$trace" 2>/dev/null || fail "no start dialog within 20 s"
find_main_window
[[ -n $window ]] || fail "no main window"

play=$(python3 "$root/tests/e2e/keyboard_game.py" --trace "$trace" --window "$window" --script "$script" \
  --seed "$level" --timeout 400 "${german[@]}")
status=$?
echo "$play"
[[ $status -eq 0 ]] || fail "the keyboard player did not finish the game and close the program"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the program still runs after Escape at the start dialog"
game_pid=""
seconds=$(($(date +%s) - started))

# The driver's lines against the window's, from the start dialog to the end;
# left out of both the start dialog's warm-up of the sound player (the driver
# has none to warm up).
game_lines() { sed -n '/^dialog start$/,$p' "$1" | grep -vx 'setting Temporary/Sound deleted'; }
game_lines "$trace" >"$work/window.txt"
grep -q '^dialog result ' "$work/window.txt" || fail "no result dialog"
[[ $(grep -cx 'dialog start' "$work/window.txt") -ge 2 ]] || fail "the result dialog did not lead back to the start dialog"

# The game start reseeds the random numbers from the last digit of the wall
# clock's seconds, between the two times the player took around its Space.
read -r t0 t1 < <(awk '$1 == "started-between" { print $2, $3 }' <<<"$play")
[[ -n ${t0:-} ]] || fail "the player did not report when the game started"
sets=()
for kv in "${settings[@]}"; do sets+=(--set "Settings/$kv"); done
matched=""
for s in $(seq "${t0%.*}" "${t1%.*}"); do
  clock=$(printf '%02d:%02d:%02d' $((s / 3600 % 24)) $((s / 60 % 60)) $((s % 60)))
  "$sim" "${sets[@]}" "${german[@]}" --time "$clock" script "$script" >"$work/sim-raw.txt" 2>&1
  game_lines "$work/sim-raw.txt" >"$work/sim-$((s % 10)).txt"
  if cmp -s "$work/window.txt" "$work/sim-$((s % 10)).txt"; then
    matched=$((s % 10))
    break
  fi
done
if [[ -z $matched ]]; then
  for f in "$work"/sim-[0-9].txt; do
    echo "--- the window's trace against quarn-sim with seconds digit ${f: -5:1}"
    diff "$work/window.txt" "$f" | head -40
  done
  fail "quarn-sim does not agree with the window"
fi
echo "edition $edition level $level: $(awk '$1 == "actions" { print $2 }' <<<"$play") actions," \
  "$(awk '$1 == "keys" { print $2 }' <<<"$play") keys, $(grep -m1 '^end ' "$trace"), seconds digit $matched," \
  "${seconds} s, $(wc -l <"$work/window.txt") lines agree"
echo "PASS"
