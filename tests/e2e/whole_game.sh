# Shared by the end-to-end tests that play a whole game in the real window
# under Xvfb and hold it against quarn-sim (keyboard_game_test.sh,
# atspi_test.sh, scaled_game_test.sh); source it. Sets root (the source
# tree). A test may define fail_hook, a function fail runs first.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/xvfb.sh"
source "$root/tests/e2e/sim_agreement.sh"

# game_args USAGE VARIANT LEVEL "$@": the test's arguments PATH/TO/quarn
# PATH/TO/quarn-sim [VARIANT] [LEVEL] into quarn, sim, variant and level
# (VARIANT and LEVEL the defaults); game_usage says USAGE and exits 2.
game_args() {
  usage="usage: $1"
  [[ $# -ge 5 ]] || game_usage
  quarn=$4
  sim=$5
  variant=${6:-$2}
  level=${7:-$3}
}

game_usage() {
  echo "$usage"
  exit 2
}

# game_edition en|de: a clean environment (no language, scale or trace of
# the caller's) and the edition's LANG; german holds quarn-sim's and the
# drivers' --german in the German edition. Returns 1 for another edition.
game_edition() {
  unset LANGUAGE LC_ALL LC_MESSAGES QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QUARN_TRACE
  german=()
  case $1 in
    en) export LANG=en_US.UTF-8 ;;
    de) export LANG=de_DE.UTF-8; german=(--german) ;;
    *) return 1 ;;
  esac
}

# need_tools TOOL...: skips the test (status 77) when one is not installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# game_work: the test's folder (work) with the trace and the quarn-sim script
# the driver writes; on exit the program, the screenshot job (shot_pid) and
# Xvfb are ended and, with QUARN_E2E_KEEP=DIR, the texts, scripts and
# pictures are kept in DIR.
game_work() {
  work=$(mktemp -d)
  keep=${QUARN_E2E_KEEP:-}
  display=""
  xvfb_pid=""
  game_pid=""
  shot_pid=""
  window=""
  trace=$work/trace.txt
  script=$work/game.script
  trap game_cleanup EXIT
}

game_cleanup() {
  [[ -n $shot_pid ]] && kill "$shot_pid" 2>/dev/null
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  if [[ -n $keep ]]; then
    mkdir -p "$keep" && cp "$work"/*.txt "$work"/*.script "$work"/*.png "$keep"/ 2>/dev/null
  fi
  rm -rf "$work"
}

# fail MESSAGE: the test fails with the program's output.
fail() {
  echo "FAIL: $*"
  declare -F fail_hook >/dev/null && fail_hook
  echo "--- log"
  cat "$work/game.txt" 2>/dev/null
  exit 1
}

# game_display FIRST LAST [WxH]: Xvfb on the first free display of the range
# (QUARN_E2E_DISPLAYS="FIRST LAST" chooses another); skips without one.
game_display() {
  local first=$1 last=$2
  [[ -n ${QUARN_E2E_DISPLAYS:-} ]] && read -r first last <<<"$QUARN_E2E_DISPLAYS"
  start_xvfb "$first" "$last" "$work/xvfb.log" "${3:-1280x1024}" || { echo "SKIP: no X display could be started"; exit 77; }
}

# game_home LEVEL: a fresh home (no single-instance stamp of another run)
# with the game's settings, also in settings (Key=Value) for quarn-sim.
# Sound=0: the number of a sound that plays comes from the wall clock's
# seconds at that moment, which a script cannot reproduce; with sounds off
# each sound is still requested and traced, as "sound KIND -".
game_home() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quarn" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  settings=(Level="$1" Color=1 Color_auto=0 Limit=1 Sound=0)
  { echo "[Settings]"; printf '%s\n' "${settings[@]}"; } >"$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini"
}

# game_launch QUARN: starts the program with its trace (its output in
# work/game.txt) and waits for the start dialog and the main window; sets
# started (the wall clock's seconds), game_pid and window.
game_launch() {
  started=$(date +%s)
  QUARN_TRACE=$trace "$1" >"$work/game.txt" 2>&1 &
  game_pid=$!
  for _ in $(seq 200); do grep -qx 'dialog start' "$trace" 2>/dev/null && break; sleep 0.1; done
  grep -qx 'dialog start' "$trace" 2>/dev/null || fail "no start dialog within 20 s"
  find_main_window
  [[ -n $window ]] || fail "no main window of $(main_window_size) (scale $(window_scale))"
}

# agree_whole_game SIM PLAY: the window's trace from the first start dialog
# to the end reached the result dialog and the start dialog it leads back
# to, and agrees with quarn-sim running the driver's script (PLAY: the
# driver's output) with the game's settings, in the edition. Sets
# agreed_digit, agreed_candidates and agreed_lines (sim_agreement.sh).
agree_whole_game() {
  local lines
  lines=$(sed -n '/^dialog start$/,$p' "$trace")
  grep -q '^dialog result ' <<<"$lines" || fail "no result dialog"
  [[ $(grep -cx 'dialog start' <<<"$lines") -ge 2 ]] || fail "the result dialog did not lead back to the start dialog"
  agree_with_sim --to-end "${german[@]/#/--sim-arg=}" "$1" "$trace" "$script" "$2" "$work" "${settings[@]}"
  case $? in
    0) ;;
    2) fail "the player did not report when the game started" ;;
    *) fail "quarn-sim does not agree with the window" ;;
  esac
}
