#!/usr/bin/env bash
# The real game on the desktops players log in to, with real pointer input:
# each compositor runs on an Xvfb of its own (weston's X11 backend, mutter
# nested), so xdotool on that Xvfb moves the compositor's own pointer.
#
#   desktop_test.sh DESKTOP BUILD_DIR
#
# DESKTOP:
#   weston    weston at output scale 2, the game left to choose its platform
#             with WAYLAND_DISPLAY set: it is a Wayland client
#   mutter    mutter --nested --wayland --no-x11 at scale 2 (GNOME's compositor)
#   xwayland  weston --xwayland, the game an X client of its Xwayland
#   xfwm4     X11 with a compositing window manager (xfwm4 --compositor=on)
#   none      no Wayland compositor and no X server: one line and status 1
#
# Each desktop but none: the window comes up on the platform it should, at
# the compositor's scale (its title bar equals quarn-render's picture at that
# scale, not the 1x picture enlarged); the start and the result dialog are
# inside the window at their places; a drag on the title bar moves it, and a
# key pressed right after the drag reaches the game; the minimise sign hides
# it and the window comes back (not on weston, whose shell cannot minimise);
# a game played with real clicks agrees with quarn-sim line for line (a whole
# game on the Wayland desktops; under XWayland and xfwm4 a game given up
# after the first piece, which opens the result dialog).
# With QUARN_E2E_KEEP=DIR the screenshots and traces are kept in DIR.
# Exit 0 pass, 1 fail, 77 skipped (a compositor is not installed).
set -u
usage="usage: desktop_test.sh weston|mutter|xwayland|xfwm4|none BUILD_DIR"
desktop=${1:?$usage}
build=$(cd "${2:?$usage}" && pwd) || exit 2
root=$(cd "$(dirname "$0")/../.." && pwd)
quarn=$build/quarn
sim=$build/quarn-sim
render=$build/quarn-render
image=$root/tests/e2e/desktop_image.py
py=/usr/bin/python3
unset LANGUAGE LC_ALL LC_MESSAGES QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QUARN_TRACE \
  QT_QPA_PLATFORM WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE DBUS_SESSION_BUS_ADDRESS
export LANG=en_US.UTF-8

work=$(mktemp -d)
keep=${QUARN_E2E_KEEP:-}
started=()  # processes this script started, ended in reverse order
game_pid=""
problems=()
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  local i
  for ((i = ${#started[@]} - 1; i >= 0; --i)); do kill "${started[i]}" 2>/dev/null; done
  wait 2>/dev/null
  if [[ -n $keep ]]; then mkdir -p "$keep" && cp "$work"/*.png "$work"/*.txt "$work"/*.log "$keep"/ 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($desktop): $*"
  for f in "$work"/game*.txt; do [[ -s $f ]] && { echo "--- $(basename "$f")"; tail -20 "$f"; }; done
  exit 1
}
# A check that does not stop the run: the rest is still looked at.
problem() {
  echo "  FAIL: $*"
  problems+=("$*")
}
skip() { echo "SKIP ($desktop): $*"; exit 77; }
wait_for() {  # wait_for TENTHS COMMAND...: true once COMMAND is
  local n=$1
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
in_trace() { grep -q "$1" "$trace" 2>/dev/null; }
count_in_trace() { grep -c "$1" "$trace" 2>/dev/null; }

# ---- no window system --------------------------------------------------------
if [[ $desktop == none ]]; then
  # Each case: the environment the game starts in (nothing answers at any name).
  cases=(
    "nothing set|"
    "names that nothing answers|WAYLAND_DISPLAY=quarn-none-$$ DISPLAY=unix:4999 XDG_SESSION_TYPE=wayland"
    "xcb asked for on a Wayland session|QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=quarn-none-$$"
  )
  n_case=0
  for c in "${cases[@]}"; do
    what=${c%%|*}
    read -ra vars <<<"${c#*|}"
    home=$work/home-$((++n_case))
    mkdir -p "$home" "$work/run"
    chmod 700 "$work/run"
    t0=$(date +%s%N)
    env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/run" "${vars[@]}" \
      timeout 20 "$quarn" >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    ms=$((($(date +%s%N) - t0) / 1000000))
    [[ $status -eq 1 ]] || fail "$what: status $status, not 1"
    [[ $(wc -l <"$work/err.txt") -eq 1 ]] || fail "$what: not one line on standard error: $(cat "$work/err.txt")"
    grep -q 'no Wayland compositor or X server answers' "$work/err.txt" || fail "$what: $(cat "$work/err.txt")"
    [[ -s $work/out.txt ]] && fail "$what: something on standard output"
    left=$(find "$home" -mindepth 1 | head -3)
    [[ -z $left ]] || fail "$what: left behind: $left"
    echo "  $what: status 1 in $ms ms: $(cat "$work/err.txt")"
  done
  echo "PASS"
  exit 0
fi

# ---- the desktop -------------------------------------------------------------
for tool in Xvfb xdotool xwininfo import; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
"$py" -c 'import numpy, PIL' 2>/dev/null || skip "python3-numpy and python3-pil are needed"
case $desktop in
  weston | xwayland) command -v weston >/dev/null || skip "weston is not installed" ;;
  mutter) command -v mutter >/dev/null && command -v dbus-run-session >/dev/null || skip "mutter is not installed" ;;
  xfwm4) command -v xfwm4 >/dev/null && command -v dbus-run-session >/dev/null || skip "xfwm4 is not installed" ;;
  *) echo "$usage"; exit 2 ;;
esac
[[ $desktop == xwayland ]] && { command -v Xwayland >/dev/null || skip "Xwayland is not installed"; }

source "$root/tools/xvfb.sh"
source "$root/tests/e2e/sim_agreement.sh"
start_xvfb 40 49 "$work/xvfb.log" 2560x2048 || skip "no X display could be started"
started+=("$xvfb_pid")
xdisplay=$DISPLAY
unset QT_QPA_PLATFORM  # the game chooses its platform, as it does for a player
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
socket=quarn-$desktop-$$
scale=1
output_width=2560  # the X window the desktop shows on, in device pixels
focus_keys=""
game_env=()
case $desktop in
  weston | xwayland)
    [[ $desktop == weston ]] && scale=2
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff204060\nlocking=false\n' \
      >"$work/weston.ini"
    extra=()
    [[ $desktop == xwayland ]] && extra=(--xwayland)
    weston --config="$work/weston.ini" --backend=x11-backend.so --socket="$socket" --width=1200 --height=900 \
      --scale="$scale" --use-pixman "${extra[@]}" >"$work/compositor.log" 2>&1 &
    started+=($!)
    wait_for 100 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start: $(tail -3 "$work/compositor.log")"
    if [[ $desktop == weston ]]; then
      game_env=(-u DISPLAY WAYLAND_DISPLAY="$socket")
    else
      wait_for 50 grep -q 'xserver listening on display' "$work/compositor.log" || fail "weston started no Xwayland"
      xw=$(awk '/xserver listening on display/ { print $NF; exit }' "$work/compositor.log")
      game_env=(DISPLAY="$xw")
    fi
    target_name="Weston Compositor"
    output_width=$((1200 * scale))
    ;;
  mutter)
    scale=2
    MUTTER_DEBUG_DUMMY_MONITOR_SCALES=2 MUTTER_DEBUG_DUMMY_MODE_SPECS=2400x1800 dbus-run-session -- \
      sh -c "echo \$\$ >'$work/compositor.pid'; exec mutter --nested --wayland --no-x11 --wayland-display=$socket" \
      >"$work/compositor.log" 2>&1 &
    started+=($!)
    wait_for 100 test -S "$XDG_RUNTIME_DIR/$socket" || fail "mutter did not start: $(tail -3 "$work/compositor.log")"
    started+=("$(cat "$work/compositor.pid")")
    game_env=(-u DISPLAY WAYLAND_DISPLAY="$socket")
    target_name="mutter"
    output_width=2400
    focus_keys=--focus-keys  # the nested mutter reads only real key events
    ;;
  xfwm4)
    dbus-run-session -- sh -c "echo \$\$ >'$work/compositor.pid'; exec xfwm4 --compositor=on --sm-client-disable" \
      >"$work/compositor.log" 2>&1 &
    started+=($!)
    wait_for 100 test -s "$work/compositor.pid" || fail "xfwm4 did not start"
    started+=("$(cat "$work/compositor.pid")")
    sleep 1
    kill -0 "$(cat "$work/compositor.pid")" 2>/dev/null || fail "xfwm4 ended: $(tail -3 "$work/compositor.log")"
    game_env=(DISPLAY="$xdisplay")
    ;;
esac
case $desktop in weston | mutter) platform=wayland ;; *) platform=xcb ;; esac

# The window's pictures from quarn-render at the desktop's scale and at 1x.
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$render" --design 3 --out "$work/ref.png" >/dev/null 2>&1 &&
  QT_QPA_PLATFORM=offscreen "$render" --design 3 --out "$work/ref1.png" >/dev/null 2>&1 ||
  fail "quarn-render could not draw the window"

# The X window that gets the input: the compositor's own window, or on X11 the game's.
target_window() {
  if [[ -n ${target_name:-} ]]; then
    target=$(xwininfo -root -tree | awk -v n="\"$target_name" 'index($0, n) { print $1; exit }')
  else
    target=$(xdotool search --pid "$game_pid" --onlyvisible --name '^Quarn$' 2>/dev/null | head -1)
  fi
  [[ -n $target ]]
}
# Screenshot of the X server the desktop runs on, and the game window's corner in it.
shot() { import -window root "$work/$1.png" 2>/dev/null; }
locate() {  # locate NAME: sets wx wy, false when the window is not to be seen
  local at
  at=$("$py" "$image" find "$work/$1.png" "$work/ref.png") || return 1
  read -r wx wy <<<"$at"
}
# The pointer moved off the window, to the side of the compositor's output
# it leaves free (a compositor draws the pointer into the picture).
pointer_away() {
  local right=$((${wx:-0} + 950 * scale))
  if ((${wx:-0} > output_width - right)); then
    xdotool mousemove $((${wx:-0} / 2)) 5
  else
    xdotool mousemove $(((right + output_width) / 2)) 5
  fi
  sleep 0.3
}
# A press in the window at logical X, Y.
point_at() { xdotool mousemove $((wx + $1 * scale)) $((wy + $2 * scale)); }
key() {
  if [[ -n $focus_keys ]]; then xdotool key "$1"; else xdotool key --window "$target" "$1" 2>/dev/null; fi
}

# A run of the game with a fresh home (each run's single-instance stamp is its own).
settings=(Level=1 Color=1 Color_auto=0 Limit=1 Sound=0)
start_game() {  # start_game NAME
  export HOME=$work/home-$1 XDG_CONFIG_HOME=$work/home-$1/.config
  mkdir -p "$XDG_CONFIG_HOME/Quarn"
  { echo "[Settings]"; printf '%s\n' "${settings[@]}"; } >"$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini"
  trace=$work/trace-$1.txt
  env "${game_env[@]}" QUARN_TRACE="$trace" "$quarn" >"$work/game-$1.txt" 2>&1 &
  game_pid=$!
  wait_for 300 in_trace '^dialog start$' || fail "no start dialog within 30 s"
  wait_for 50 target_window || fail "no window to send the input to"
}
# The dialog's frame at its place in the window, in screenshot NAME.
dialog_in_place() {  # dialog_in_place NAME WHAT LEFT TOP WIDTH HEIGHT
  local edge
  edge=$("$py" "$image" dialog "$work/$1.png" "$wx" "$wy" "$scale" "$3" "$4" "$5" "$6" | awk '{ print $2 }')
  if awk -v e="$edge" 'BEGIN { exit !(e >= 0.95) }'; then
    echo "  the $2 dialog is inside the window at ($3, $4) (edge $edge)"
  else
    problem "the $2 dialog is not inside the window at ($3, $4): its frame is there at $edge of the border"
  fi
}

# weston's X11 backend takes its pointer's place from the X pointer only
# once the X pointer has been at the output's corner.
xdotool mousemove 0 0
sleep 0.2
t_start=$(date +%s)
echo "== $desktop (scale $scale, $platform)"

# ---- the window and its controls -------------------------------------------------
start_game controls
maps=$(grep -o 'platforms/libq[a-z-]*' "/proc/$game_pid/maps" | sort -u | tr '\n' ' ')
case $platform in
  wayland) grep -q libqwayland <<<"$maps" || problem "not a Wayland client: $maps" ;;
  xcb) grep -q libqxcb <<<"$maps" || problem "not an X client: $maps" ;;
esac
echo "  platform plugin: $maps"
shot window
locate window || fail "the window is not on the screen"
key Return
prompt='^status It´s your turn, you must set a piece.'
wait_for 100 in_trace "$prompt" || fail "the game did not start"
sleep 0.5
pointer_away
shot window
locate window || fail "the window is not on the screen"
echo "  the window is at ($wx, $wy) on the screen"
read -r _ rms _ enlarged < <("$py" "$image" title "$work/window.png" "$wx" "$wy" "$work/ref.png" "$work/ref1.png")
if [[ $scale == 2 ]]; then
  # Sharp: the picture at 2x itself, not the 1x picture the compositor would enlarge.
  if awk -v r="$rms" -v e="$enlarged" 'BEGIN { exit !(r < 1 && e > 2 * r + 1) }'; then
    echo "  the title bar is the 2x picture: rms $rms (the 1x picture enlarged: $enlarged)"
  else
    problem "the title bar is not the 2x picture: rms $rms, the 1x picture enlarged: $enlarged"
  fi
else
  awk -v r="$rms" 'BEGIN { exit !(r < 1) }' || problem "the title bar differs from its picture: rms $rms"
  echo "  the title bar is its picture: rms $rms"
fi

# A piece on point 0 (the middle of its cell), so that Escape asks whether to give up.
point_at 229 489
xdotool click 1
wait_for 100 bash -c "[[ \$(grep -c '$prompt' '$trace') -ge 2 ]]" || fail "the click on point 0 placed no piece"
sleep 0.4

# A drag on the title bar with the real pointer, then a key.
x0=$wx y0=$wy
point_at 300 30
sleep 0.2
xdotool mousedown 1
for _ in $(seq 10); do xdotool mousemove_relative -- 10 8; sleep 0.05; done
xdotool mouseup 1
sleep 0.1
key Escape
if wait_for 30 in_trace '^dialog yesno'; then
  echo "  a key right after the drag reaches the game"
else
  problem "Escape right after the drag did not reach the game"
fi
sleep 0.5
key n
pointer_away
shot dragged
if locate dragged && [[ $wx -eq $((x0 + 100)) && $wy -eq $((y0 + 80)) ]]; then
  echo "  the drag moved the window by (100, 80) to ($wx, $wy)"
else
  problem "the drag by (100, 80) left the window at (${wx:-?}, ${wy:-?}), from ($x0, $y0)"
fi

# The minimise sign, and the window back.
if [[ $desktop != weston && $desktop != xwayland ]]; then
  point_at 900 15
  xdotool click 1
  sleep 1
  pointer_away
  shot minimised
  if locate minimised; then
    problem "the minimise sign left the window on the screen"
  else
    echo "  the minimise sign hides the window"
  fi
  # mutter without a shell brings it back with Alt+Tab; xfwm4 as a task bar would.
  if [[ $desktop == mutter ]]; then key alt+Tab; else xdotool windowactivate "$target" 2>/dev/null; fi
  sleep 1.5
  pointer_away
  shot restored
  if locate restored; then
    echo "  restored at ($wx, $wy)"
    before=$(count_in_trace '^dialog yesno')
    key Escape
    if wait_for 30 bash -c "[[ \$(grep -c '^dialog yesno' '$trace') -gt $before ]]"; then
      echo "  the keys reach the game after the restore"
    else
      problem "Escape after the restore did not reach the game"
    fi
    sleep 0.5
    key n
  else
    problem "the window did not come back after the minimise"
  fi
else
  echo "  (weston's shell has no minimise)"
fi
kill "$game_pid" 2>/dev/null
wait "$game_pid" 2>/dev/null
game_pid=""
# Gone from the screen before the next run (a compositor may fade it out).
for _ in $(seq 20); do shot gone; locate gone || break; sleep 0.25; done

# ---- a game with real clicks, against quarn-sim --------------------------------------
start_game play
sleep 0.8  # the start dialog painted
shot start
locate start || fail "the window is not on the screen at the start dialog"
dialog_in_place start start 364 177 222 292
# Clicks land in the X window that takes the input: the compositor's (the game
# window lies at its place in it) or, on X11, the game's own.
origin="$wx,$wy"
[[ -z ${target_name:-} ]] && origin=0,0
play_args=(--trace "$trace" --window "$target" --scale "$scale" --origin "$origin" --seed 1 --start
  --script "$work/game.script" --timeout 400)
[[ -n $focus_keys ]] && play_args+=("$focus_keys")
# A whole game on the Wayland desktops; elsewhere one piece, then the game is given up.
[[ $desktop == weston || $desktop == mutter ]] || play_args+=(--max-actions 1 --give-up)
play=$("$py" "$root/tools/perf/play_game.py" "${play_args[@]}")
echo "  $(tr '\n' ' ' <<<"$play")"
wait_for 150 in_trace '^dialog result ' || fail "the game did not reach the result dialog"
sleep 1
pointer_away
shot result
locate result || fail "the window is not on the screen at the result dialog"
dialog_in_place result result 154 177 641 292
agree_with_sim "$sim" "$trace" "$work/game.script" "$play" "$work" "${settings[@]}"
case $? in
  0) echo "  $agreed_lines lines agree with quarn-sim (seconds digit $agreed_digit of $agreed_candidates)" ;;
  2) problem "the player did not report when the game started" ;;
  *) problem "quarn-sim does not agree with the window" ;;
esac
key Return
wait_for 100 bash -c "[[ \$(grep -cx 'dialog start' '$trace') -ge 2 ]]" || fail "Continue did not lead to the start dialog"
sleep 0.5
key Escape
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the program did not end after Escape in the start dialog"
wait "$game_pid"
status=$?
game_pid=""
[[ $status -eq 0 ]] || problem "the program ended with status $status"

echo "  $(($(date +%s) - t_start)) s"
if ((${#problems[@]})); then
  echo "FAIL ($desktop): ${#problems[@]} checks failed"
  keep=${keep:-$(mktemp -d /tmp/quarn-desktop-$desktop.XXXXXX)}
  echo "--- screenshots and traces kept in $keep"
  exit 1
fi
echo "PASS"
