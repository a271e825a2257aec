#!/usr/bin/env bash
# Screenshots of every dialog of the real program under Xvfb, without a
# window manager, driven with real X events: the start dialog and each of its
# lists open, the guest round's message, the abort question, the result
# dialog of a guest round and of a counted one, its confirmation panel in
# both modes and the "Prot" box.
# Each picture is the main window's area of the screen (the dialogs lie inside
# it), taken from the root window, so it is what a player sees.
#
#   dialog_shots.sh PATH/TO/quarn OUTDIR [en|de] [SCALE] [REFERENCE_DIR]
#
# SCALE: 1 (default), or 2 or 1.5 (QT_SCALE_FACTOR on a 3840 x 2160 screen).
# REFERENCE_DIR: the pictures of another build (taken the same way, say
# before a change): each dialog's area is compared pixel for pixel, and the
# number of differing pixels is printed for the dialog and for the whole
# window (the computer's first pieces are random, so the board may differ).
# QUARN_SHOT_DISPLAYS="FIRST LAST" chooses the X displays tried (default 232 262).
# Exit 0 when every picture was taken (and every dialog equals its
# reference), 1 otherwise, 77 skipped.
set -u
usage="usage: dialog_shots.sh PATH/TO/quarn OUTDIR [en|de] [SCALE] [REFERENCE_DIR]"
quarn=${1:?$usage}
out=${2:?$usage}
edition=${3:-en}
scale=${4:-1}
reference=${5:-}
unset LANGUAGE LC_ALL LC_MESSAGES QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QUARN_TRACE
case $edition in
  en) export LANG=en_US.UTF-8; yes_key=y ;;
  de) export LANG=de_DE.UTF-8; yes_key=j ;;
  *) echo "unknown edition $edition"; exit 2 ;;
esac
screen=1280x1024
if [[ $scale != 1 ]]; then
  export QT_SCALE_FACTOR=$scale
  screen=3840x2160
fi
# Logical pixels to device pixels.
dev() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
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
read -r first last <<<"${QUARN_SHOT_DISPLAYS:-232 262}"
start_xvfb "$first" "$last" "$work/xvfb.log" "$screen" || { echo "SKIP: no X display could be started"; exit 77; }

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quarn" "$XDG_RUNTIME_DIR" "$work/bin" "$out"
chmod 700 "$XDG_RUNTIME_DIR"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
# An index of 12 (the rank links on) and a first request on record (the "Prot" box);
# the profile holds the counters, as start-up restores them from it.
mkdir -p "$HOME/Quarn"
"$(dirname "$quarn")/quarn-profile-maker" 4711 7 5 >"$HOME/Quarn/Profil.txt" || fail "no profile made"
cat >"$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini" <<'EOF'
[Settings]
wonY=7
wonC=5
Sound=0
[Boot]
id=4711
pp=01.01.2027 10:00:00
EOF
trace=$work/trace.txt

wait_count() {
  local pattern=$1 n=$2 seconds=${3:-15}
  for _ in $(seq $((seconds * 10))); do
    [[ $(grep -cE "$pattern" "$trace" 2>/dev/null) -ge $n ]] && return 0
    sleep 0.1
  done
  fail "fewer than $n lines matching '$pattern' within ${seconds}s"
}
# A click at (x, y) of the main window, in logical pixels.
click() {
  xdotool mousemove --window "$window" "$(dev "$1")" "$(dev "$2")" click 1
  sleep 0.4
}
# A key, with the pointer over the status bar: without a window manager the
# keyboard follows the pointer once no window of the program holds the focus.
key() {
  xdotool mousemove --window "$window" "$(dev 400)" "$(dev 655)"
  xdotool key "$1"
}
# The main window's area of the screen, with the pointer out of the way.
shot() {
  xdotool mousemove 0 0
  sleep "${2:-0.8}"
  local geometry x y
  geometry=$(xdotool getwindowgeometry "$window") || fail "the window is gone before $1"
  read -r x y < <(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")
  import -window root -crop "$(main_window_size)+$x+$y" +repage "$out/$1.png" || fail "no screenshot $1"
}

QUARN_TRACE=$trace "$quarn" >"$work/game.log" 2>&1 &
game_pid=$!
wait_count '^dialog start$' 1 20
find_main_window
[[ -n $window ]] || fail "the main window did not appear"
shot start 1.2

# Each list of the start dialog open, with its highlight on the chosen entry;
# Escape closes the pop-up without choosing (the pop-up holds the keyboard).
click 506 356  # the colour list at (80, 169) of the start dialog, 125 x 21
shot start-colours 0.6
xdotool key Escape
sleep 0.3
click 526 384  # the level list at (120, 197), 85 x 21
shot start-levels 0.6
xdotool key Escape
sleep 0.3

# A guest round: its message, the abort question, the result with two heading lines.
click 404 418  # the guest label of the start dialog at (364, 177)
key Return
wait_count '^dialog message ' 1
shot message
key Return
wait_count '^place ' 1
sleep 0.5
key Escape
wait_count '^dialog yesno ' 1
shot yesno
key "$yes_key"
wait_count '^dialog result ' 1
shot result-guest 1.2

# Continue, then a counted round to its result dialog.
key Return
wait_count '^dialog start$' 2
shot start-again 1.2
click 404 418  # the guest box comes ticked after a guest round: off again
key Return
wait_count '^place ' 2
sleep 0.5
key Escape
wait_count '^dialog yesno ' 2
key "$yes_key"
wait_count '^dialog result ' 2
shot result 1.2

# The confirmation panel: withdraw, then compare (the panel hides for 0.5 s first).
click 454 325  # the withdraw link of the result dialog at (154, 177)
shot panel-withdraw
click 454 261  # the compare link
shot panel-rank 1.2
key Escape
sleep 0.3

# Nine clicks on the hidden corner: the "Prot" box.
for _ in $(seq 9); do click 164 457; done
shot prot 1.0
key Return
sleep 0.5
shot result-after-prot
# Continue and the start dialog's close sign, by mouse: where the keyboard
# goes after the box has closed is the window system's to say.
click 750 205  # "Continue" ("Weiter" in German) of the result dialog
wait_count '^dialog start$' 3
sleep 0.8
click 568 190  # the close sign of the start dialog
expect_clean_exit "after the close sign of the start dialog"
echo "$(ls "$out" | wc -l) pictures in $out"
[[ -z $reference ]] && { echo "PASS"; exit 0; }

# Each dialog's area, in logical pixels of the window: width height left top.
area() {
  case $1 in
    start*) echo "222 292 364 177" ;;
    message) echo "380 108 285 281" ;;
    yesno) echo "320 115 315 277" ;;
    *) echo "641 292 154 177" ;;  # the result dialog, its panel and the "Prot" box over it
  esac
}
differing=0
printf '%-18s %10s %10s\n' picture dialog window
for f in "$out"/*.png; do
  name=$(basename "$f" .png)
  [[ -f $reference/$name.png ]] || fail "no reference picture $name"
  read -r w h x y <<<"$(area "$name")"
  crop="$(dev "$w")x$(dev "$h")+$(dev "$x")+$(dev "$y")"
  convert "$f" -crop "$crop" +repage "$work/new.png"
  convert "$reference/$name.png" -crop "$crop" +repage "$work/old.png"
  dialog=$(compare -metric AE "$work/new.png" "$work/old.png" null: 2>&1)
  window=$(compare -metric AE "$f" "$reference/$name.png" null: 2>&1)
  printf '%-18s %10s %10s\n' "$name" "$dialog" "$window"
  [[ $dialog == 0 ]] || differing=$((differing + 1))
done
((differing == 0)) || fail "$differing dialogs differ from the reference"
echo "PASS"
