# Shared by the end-to-end tests that play a whole game in the real window
# with a driver of tools/perf/game_driver.py and hold it against quarn-sim;
# source it.

# agree_with_sim [--to-end] [--sim-arg=ARG]... SIM TRACE SCRIPT PLAY WORK SETTING...:
# runs the player's inputs (SCRIPT, from the driver's --script) in quarn-sim
# with the game's settings (SETTING: Key=Value of "Settings") and ARGs, and
# compares its lines with the window's TRACE from the start dialog to the
# result dialog (with --to-end: to the end, the driver having closed the
# program with its last input; otherwise the driver runs on after its last
# input until the result dialog, and so does quarn-sim). The game start
# reseeds the random numbers from the last digit of the wall clock's seconds,
# which lies between the two times the player took around the Return key
# (PLAY: play_game.py's output, "started-between T0 T1"): every second in
# that span is tried, no other. Left out of both: the start dialog's warm-up
# of the sound player, which deletes the number the player process would
# play (the driver has no player process to warm up). Sets agreed_digit (the
# seconds digit that agreed; empty when none did), agreed_candidates and
# agreed_lines; writes WORK/window.txt and WORK/sim-D.txt, and prints the
# differences when none agreed. Returns 1 then, 2 without the start times.
agree_with_sim() {
  local last='/^dialog result /'
  local -a sets=()
  while [[ ${1:-} == --* ]]; do
    case $1 in
      --to-end) last='$' ;;
      --sim-arg=*) sets+=("${1#--sim-arg=}") ;;
    esac
    shift
  done
  local sim=$1 trace=$2 script=$3 play=$4 work=$5
  shift 5
  local kv t0 t1 s clock
  for kv in "$@"; do sets+=(--set "Settings/$kv"); done
  agreed_digit=""
  agreed_candidates=""
  agreed_lines=0
  _game_lines() { sed -n "/^dialog start\$/,${last}p" "$1" | grep -vx 'setting Temporary/Sound deleted'; }
  _game_lines "$trace" >"$work/window.txt"
  agreed_lines=$(wc -l <"$work/window.txt")
  read -r t0 t1 < <(awk '$1 == "started-between" { print $2, $3 }' <<<"$play")
  [[ -n ${t0:-} ]] || return 2
  for s in $(seq "${t0%.*}" "${t1%.*}"); do agreed_candidates+="${agreed_candidates:+ }$((s % 10))"; done
  cp "$script" "$work/sim.script"
  [[ $last == '$' ]] || echo "wait 15000" >>"$work/sim.script"
  for s in $(seq "${t0%.*}" "${t1%.*}"); do
    clock=$(printf '%02d:%02d:%02d' $((s / 3600 % 24)) $((s / 60 % 60)) $((s % 60)))
    "$sim" "${sets[@]}" --time "$clock" script "$work/sim.script" >"$work/sim-raw.txt" 2>&1
    _game_lines "$work/sim-raw.txt" >"$work/sim-$((s % 10)).txt"
    if cmp -s "$work/window.txt" "$work/sim-$((s % 10)).txt"; then
      agreed_digit=$((s % 10))
      return 0
    fi
  done
  local f
  for f in "$work"/sim-[0-9].txt; do
    echo "--- the window's trace against quarn-sim with seconds digit ${f: -5:1}"
    diff "$work/window.txt" "$f" | head -40
  done
  return 1
}
