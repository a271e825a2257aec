# Shared by the scripts that run the real game on an X server of their own
# (tests/e2e/*.sh, tools/perf.sh); source it, do not run it.

# start_xvfb FIRST LAST LOG [WxH]: starts Xvfb (1280 x 1024 unless given) on
# the first free display from FIRST to LAST; sets display and xvfb_pid,
# exports DISPLAY and the xcb platform. Returns 1 when none could be started.
# The server keeps running as it is when its last client leaves (-noreset):
# otherwise it would reset and drop the root window's resources, such as an
# Xft.dpi loaded with xrdb before the game starts.
start_xvfb() {
  local first=$1 last=$2 log=$3 size=${4:-1280x1024} n
  display=""
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    if kill -0 "$xvfb_pid" 2>/dev/null && [[ -e /tmp/.X11-unix/X$n ]]; then
      display=":$n"
      export DISPLAY=$display QT_QPA_PLATFORM=xcb
      return 0
    fi
    xvfb_pid=""
  done
  return 1
}

# window_scale: the device pixels per logical pixel the game gets on this
# display: QT_SCALE_FACTOR (when set) times the desktop's Xft.dpi / 96 (when
# the root window's resources set it), 1 by default.
window_scale() {
  local dpi
  dpi=$(xrdb -query 2>/dev/null | awk '$1 == "Xft.dpi:" { print $2; exit }')
  awk -v s="${QT_SCALE_FACTOR:-1}" -v d="${dpi:-96}" 'BEGIN { printf "%g\n", s * d / 96 }'
}

# main_window_size: the game window's size in device pixels, 950 x 670
# times window_scale (1900x1340 at 2).
main_window_size() {
  awk -v s="$(window_scale)" 'BEGIN { printf "%dx%d\n", int(950 * s + 0.5), int(670 * s + 0.5) }'
}

# find_main_window: sets window to the id of the game's window (its size by
# main_window_size), waiting up to 5 s; empty when it did not appear.
find_main_window() {
  local w size
  size=$(main_window_size)
  window=""
  for _ in $(seq 50); do
    for w in $(xdotool search --name '^Quarn$' 2>/dev/null); do
      if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $size"; then
        window=$w
        return 0
      fi
    done
    sleep 0.1
  done
}

# expect_clean_exit WHEN: the game (game_pid) ends by itself within 10 s,
# with status 0; otherwise the sourcing script's fail says so, naming WHEN
# ("after Escape in the start dialog"). Clears game_pid.
expect_clean_exit() {
  local when=$1 status
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the program did not end $when"
  wait "$game_pid"
  status=$?
  game_pid=""
  [[ $status -eq 0 ]] || fail "the program ended with status $status"
}
