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
usage="usage: scaled_game_test.sh PATH/TO/quarn PATH/TO/quarn-sim [qt2|qt15|xft] [LEVEL]"
quarn=${1:?$usage}
sim=${2:?$usage}
mode=${3:-qt2}
level=${4:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
unset LANGUAGE LC_ALL LC_MESSAGES QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QUARN_TRACE
export LANG=en_US.UTF-8
dpi=""
case $mode in
  qt2) export QT_SCALE_FACTOR=2 ;;
  qt15) export QT_SCALE_FACTOR=1.5 ;;
  xft) dpi=192 ;;
  *) echo "$usage"; exit 2 ;;
esac
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [[ -n $dpi ]] && ! command -v xrdb >/dev/null; then echo "SKIP: xrdb is not installed"; exit 77; fi

work=$(mktemp -d)
keep=${QUARN_E2E_KEEP:-}
display=""
xvfb_pid=""
game_pid=""
shot_pid=""
cleanup() {
  [[ -n $shot_pid ]] && kill "$shot_pid" 2>/dev/null
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  if [[ -n $keep ]]; then mkdir -p "$keep" && cp "$work"/*.txt "$work"/*.script "$work"/*.png "$keep"/ 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trace=$work/trace.txt
script=$work/game.script
# A screenshot of the window while it exists (import would wait for a click on a window that is gone).
shot() { [[ -n $window ]] && xdotool getwindowname "$window" &>/dev/null && timeout 20 import -window "$window" "$work/$1.png" 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  shot failure
  keep=${keep:-$(mktemp -d /tmp/quarn-scaled-game.XXXXXX)}
  echo "--- kept in $keep: trace, script, screenshot"
  echo "--- log"
  cat "$work/game.txt" 2>/dev/null
  exit 1
}

source "$root/tools/xvfb.sh"
window=""
start_xvfb 190 230 "$work/xvfb.log" 3840x2160 || { echo "SKIP: no X display could be started"; exit 77; }
if [[ -n $dpi ]]; then
  echo "Xft.dpi: $dpi" | xrdb -merge || fail "xrdb could not load Xft.dpi"
fi
scale=$(window_scale)

# A fresh home: no single-instance stamp of another run, and the settings of
# the game below. Sound=0: with sounds on, the number of each sound comes from
# the seconds digit of the wall clock at the moment it is played, which a
# script cannot reproduce to the millisecond; with sounds off every sound is
# still requested and traced, as "sound KIND -".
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
[[ -n $window ]] || fail "no main window of $(main_window_size) (scale $scale)"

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

# The driver's lines against the window's from the start dialog on. Left out
# of both: the start dialog's warm-up of the sound player, which deletes the
# number the player process would play (the driver has no player process to
# warm up).
game_lines() { sed -n '/^dialog start$/,$p' "$1" | grep -vx 'setting Temporary/Sound deleted'; }
game_lines "$trace" >"$work/window.txt"

# The game start reseeds the random numbers from the last digit of the wall
# clock's seconds; it lies between the two times the player took around the
# Return key. Every second in that span is tried, no other.
read -r t0 t1 < <(awk '$1 == "started-between" { print $2, $3 }' <<<"$play")
[[ -n ${t0:-} ]] || fail "the player did not report when the game started"
sets=()
for kv in "${settings[@]}"; do sets+=(--set "Settings/$kv"); done
matched=""
candidates=()
for s in $(seq "${t0%.*}" "${t1%.*}"); do candidates+=($((s % 10))); done
for s in $(seq "${t0%.*}" "${t1%.*}"); do
  clock=$(printf '%02d:%02d:%02d' $((s / 3600 % 24)) $((s / 60 % 60)) $((s % 60)))
  "$sim" "${sets[@]}" --time "$clock" script "$script" >"$work/sim-raw.txt" 2>&1
  game_lines "$work/sim-raw.txt" >"$work/sim-$((s % 10)).txt"
  if cmp -s "$work/window.txt" "$work/sim-$((s % 10)).txt"; then
    matched=$((s % 10))
    break
  fi
done
actions=$(awk '$1 == "actions" { print $2 }' <<<"$play")
if [[ -z $matched ]]; then
  for f in "$work"/sim-[0-9].txt; do
    echo "--- the window's trace against quarn-sim with seconds digit ${f: -5:1}"
    diff "$work/window.txt" "$f" | head -40
  done
  fail "quarn-sim does not agree with the window"
fi
echo "mode $mode scale $scale: $actions actions, $(grep -m1 '^end ' "$trace"), seconds digit $matched" \
  "(candidates ${candidates[*]}), ${seconds} s, $(wc -l <"$work/window.txt") lines agree"
echo "PASS"
