# Shared by the scripts that run the real game on an X server of their own
# (tests/e2e/*.sh, tools/perf.sh); source it, do not run it.

# start_xvfb FIRST LAST LOG: starts Xvfb (1280 x 1024) on the first free
# display from FIRST to LAST; sets display and xvfb_pid, exports DISPLAY and
# the xcb platform. Returns 1 when none could be started.
start_xvfb() {
  local first=$1 last=$2 log=$3 n
  display=""
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$log" 2>&1 &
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

# find_main_window: sets window to the id of the game's 950 x 670 window,
# waiting up to 5 s; empty when it did not appear.
find_main_window() {
  local w
  window=""
  for _ in $(seq 50); do
    for w in $(xdotool search --name '^Quarn$' 2>/dev/null); do
      if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 950x670'; then
        window=$w
        return 0
      fi
    done
    sleep 0.1
  done
}
