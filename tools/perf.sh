#!/usr/bin/env bash
# The performance suite: builds the game (Release, build-perf/ or --build DIR),
# starts its own Xvfb (3840 x 2160) on a free display and measures
#   1. start-up, at each scale of --scales (QT_SCALE_FACTOR): exec to the main
#      window's first complete frame (quarn-frame-probe grabs the window on
#      every damage until it shows the frame it settles on) and to the start
#      dialog's map, against an empty Qt window measured the same way in the
#      same run (runs interleaved, each with a fresh HOME and XDG_CONFIG_HOME);
#   2. idle processor use with the start dialog open and in a game waiting
#      for the player's move;
#   3. peak resident memory (VmHWM) over one whole game played with real X
#      clicks (tools/perf/play_game.py);
#   4. the benchmarks of quarn_bench (medians of 5 repetitions);
# and prints a summary table. Figures only: nothing here passes or fails.
#
#   bash tools/perf.sh [--runs N] [--scales "1 2"] [--build DIR] [--idle-seconds S] [--level L]
#                      [--startup-only] [--no-bench] [--no-game] [--no-build] [--cold]
#
# --cold empties the page cache (as root) before each start-up run, of the
# empty window and of the game alike: starts from disk, as after a boot.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-perf
runs=10
scales="1 2"
startup_only=0
idle_seconds=20
level=2
do_bench=1
do_game=1
do_build=1
cold=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --scales) scales=$2; shift 2 ;;
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --startup-only) startup_only=1; do_bench=0; do_game=0; shift ;;
    --idle-seconds) idle_seconds=$2; shift 2 ;;
    --level) level=$2; shift 2 ;;
    --no-bench) do_bench=0; shift ;;
    --no-game) do_game=0; shift ;;
    --no-build) do_build=0; shift ;;
    --cold) cold=1; shift ;;
    *) echo "usage: tools/perf.sh [--runs N] [--scales \"1 2\"] [--build DIR] [--idle-seconds S] [--level L] [--startup-only] [--no-bench] [--no-game] [--no-build] [--cold]" >&2
       exit 2 ;;
  esac
done

for tool in Xvfb xdotool python3 cmake convert; do
  command -v "$tool" >/dev/null || { echo "perf.sh: $tool is not installed (bash tools/deps.sh installs it)" >&2; exit 2; }
done

if [[ $do_build == 1 ]]; then
  echo "== build (Release, $build)"
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >"$build/perf-configure.log" 2>&1 ||
    { cat "$build/perf-configure.log"; exit 2; }
  targets=(quarn quarn-render quarn-frame-probe quarn-empty-window quarn-startup-trace)
  [[ $do_bench == 1 ]] && targets+=(quarn_bench)
  cmake --build "$build" -j2 --target "${targets[@]}" 2>&1 | grep -E 'error|warning: unused|Error' 
  [[ ${PIPESTATUS[0]} == 0 ]] || { echo "perf.sh: the build failed" >&2; exit 2; }
fi
quarn=$build/quarn
probe=$build/tools/perf/quarn-frame-probe
render=$build/quarn-render
empty=$build/tools/perf/quarn-empty-window
for f in "$quarn" "$probe" "$empty"; do
  [[ -x $f ]] || { echo "perf.sh: $f is missing" >&2; exit 2; }
done

work=$(mktemp -d /tmp/quarn-perf.XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Our own X server on a free display.
source "$root/tools/xvfb.sh"
start_xvfb 200 260 "$work/xvfb.log" 3840x2160 || { echo "perf.sh: no X display could be started" >&2; exit 2; }
unset QUARN_TRACE
hz=$(getconf CLK_TCK)

# A fresh home for one run of a program: sets HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR.
fresh_home() {
  local d
  d=$(mktemp -d "$work/home.XXXXXX")
  mkdir -p "$d/home" "$d/config" "$d/run"
  chmod 700 "$d/run"
  export HOME=$d/home XDG_CONFIG_HOME=$d/config XDG_RUNTIME_DIR=$d/run
}
# Settings written before the program starts: KEY=VALUE of the Settings section.
write_settings() {
  mkdir -p "$XDG_CONFIG_HOME/Quarn"
  { echo "[Settings]"; for kv in "$@"; do echo "$kv"; done; } >"$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini"
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# utime + stime of a process in clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# Waits until the file holds a line matching the pattern, up to $3 seconds.
wait_line() {
  local file=$1 pattern=$2 seconds=${3:-20}
  for _ in $(seq $((seconds * 20))); do
    grep -qE "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

declare -A result
add() { result[$1]=$2; }

# ---- 1. Start-up ------------------------------------------------------------------------------
# The main window settles on the picture quarn-render draws off screen of a
# fresh start (design 3, full stocks), at the same scale: the overlay and the
# start dialog change the window later. The whole window is compared but its
# right frame column, which the off-screen picture leaves out.
compare_rects="0,0,949,670"
scaled() { awk -v s="$1" -v v="$2" 'BEGIN { n = split(v, a, /[x,]/); sep = (v ~ /x/) ? "x" : ","
  for (i = 1; i <= n; ++i) printf "%s%d", (i > 1 ? sep : ""), int(a[i] * s + 0.5); print "" }'; }
field() { awk -v k="$1" '$1 == k { print $2 }' <<<"$2"; }
# The page cache emptied, for --cold.
drop_caches() {
  [[ $cold == 1 ]] || return 0
  sync
  echo 3 >/proc/sys/vm/drop_caches
}
if [[ $cold == 1 ]] && ! [[ -w /proc/sys/vm/drop_caches ]]; then
  echo "perf.sh: --cold needs to write /proc/sys/vm/drop_caches (run as root)" >&2
  exit 2
fi
for scale in $scales; do
  tag="s$scale"
  echo "== start-up at scale $scale: $runs runs each, interleaved"
  : >"$work/$tag-main.txt"; : >"$work/$tag-dialog.txt"; : >"$work/$tag-empty.txt"; : >"$work/$tag-ratio.txt"
  : >"$work/$tag-map.txt"; : >"$work/$tag-emptymap.txt"
  size=$(scaled "$scale" 950x670)
  dialog=$(scaled "$scale" 222x292)
  compare=()
  for r in $compare_rects; do compare+=(--compare "$(scaled "$scale" "$r")"); done
  reference=$work/$tag-reference.ppm
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$render" --design 3 --human-placed 0 --computer-placed 0 \
    --out "$work/$tag-reference.png" >/dev/null 2>&1 && convert "$work/$tag-reference.png" "$reference" ||
    { echo "perf.sh: quarn-render could not draw the reference frame" >&2; exit 2; }
  bad=0
  for r in $(seq "$runs"); do
    fresh_home
    drop_caches
    out=$(QT_SCALE_FACTOR=$scale "$probe" --timeout 20000 --size "$size" -- "$empty" 2>/dev/null)
    e=$(field frame "$out"); em=$(field map "$out")
    fresh_home
    drop_caches
    out=$(QT_SCALE_FACTOR=$scale "$probe" --timeout 20000 --size "$size" --dialog "$dialog" "${compare[@]}" --reference "$reference" -- "$quarn" 2>/dev/null)
    m=$(field frame "$out"); mm=$(field map "$out"); d=$(field dialog "$out")
    earlier=$(field earlier_different "$out")
    [[ ${earlier:-0} != 0 ]] && bad=$((bad + 1))
    echo "  run $r: empty window mapped ${em} ms, first frame ${e} ms; main window mapped ${mm} ms," \
         "first complete frame ${m} ms ($(field grabs "$out") grabs, ${earlier} different before); start dialog ${d} ms"
    ok() { [[ -n $1 && $1 != -1.0 ]]; }
    ok "$e" && echo "$e" >>"$work/$tag-empty.txt"
    ok "$em" && echo "$em" >>"$work/$tag-emptymap.txt"
    ok "$m" && echo "$m" >>"$work/$tag-main.txt"
    ok "$mm" && echo "$mm" >>"$work/$tag-map.txt"
    ok "$d" && echo "$d" >>"$work/$tag-dialog.txt"
    ok "$e" && ok "$m" && awk -v m="$m" -v e="$e" 'BEGIN { printf "%.3f\n", m / e }' >>"$work/$tag-ratio.txt"
  done
  add "$tag-empty" "$(median <"$work/$tag-empty.txt")"
  add "$tag-emptymap" "$(median <"$work/$tag-emptymap.txt")"
  add "$tag-main" "$(median <"$work/$tag-main.txt")"
  add "$tag-map" "$(median <"$work/$tag-map.txt")"
  add "$tag-dialog" "$(median <"$work/$tag-dialog.txt")"
  add "$tag-ratio" "$(median <"$work/$tag-ratio.txt")"
  add "$tag-bad" "$bad"
done

# ---- 2. Idle processor use ------------------------------------------------------------------------
# Percent of one core over the given seconds.
idle_percent() {
  local pid=$1 seconds=$2 a b
  a=$(cpu_ticks "$pid")
  sleep "$seconds"
  b=$(cpu_ticks "$pid")
  awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f\n", (b - a) / hz / s * 100 }'
}

if [[ $startup_only == 0 ]]; then
echo "== idle: start dialog open, then a game waiting for the player's move (${idle_seconds} s each)"
fresh_home
write_settings "Color=1" "Color_auto=0" "Level=$level" "Limit=1"
trace=$work/idle-trace.txt
QUARN_TRACE=$trace "$quarn" >"$work/idle.log" 2>&1 &
game_pid=$!
if wait_line "$trace" '^dialog start$' 20; then
  sleep 1
  add idle_dialog "$(idle_percent "$game_pid" "$idle_seconds")"
  find_main_window
  xdotool key --window "$window" Return
  if wait_line "$trace" '^status It´s your turn, you must set a piece' 15; then
    sleep 1
    add idle_game "$(idle_percent "$game_pid" "$idle_seconds")"
  else
    add idle_game "no game"
  fi
else
  add idle_dialog "no dialog"
  add idle_game "no game"
fi
kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; game_pid=""
fi

# ---- 3. Peak memory over a whole game -------------------------------------------------------------
if [[ $do_game == 1 ]]; then
  echo "== peak memory: one whole game at level $level through real clicks"
  fresh_home
  write_settings "Color=1" "Color_auto=0" "Level=$level" "Limit=1"
  trace=$work/game-trace.txt
  QUARN_TRACE=$trace "$quarn" >"$work/game.log" 2>&1 &
  game_pid=$!
  if wait_line "$trace" '^dialog start$' 20; then
    hwm_start=$(awk '/^VmHWM/ { print $2 }' "/proc/$game_pid/status")
    find_main_window
    xdotool key --window "$window" Return
    started=$(date +%s)
    play=$(python3 "$root/tools/perf/play_game.py" --trace "$trace" --window "$window" --seed 1 --timeout 900)
    echo "$play" | sed 's/^/  /'
    add game_actions "$(awk '$1 == "actions" { print $2 }' <<<"$play")"
    add game_result "$(awk '$1 == "result" { print $2 }' <<<"$play")"
    add game_seconds "$(($(date +%s) - started))"
    sleep 1
    hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$game_pid/status")
    add hwm_start "$(awk -v k="$hwm_start" 'BEGIN { printf "%.1f", k / 1024 }')"
    add hwm "$(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }')"
  else
    add hwm "no dialog"
  fi
  kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; game_pid=""
fi

# ---- 4. Benchmarks ---------------------------------------------------------------------------
if [[ $do_bench == 1 && -x $build/quarn_bench ]]; then
  echo "== benchmarks"
  QT_QPA_PLATFORM=offscreen "$build/quarn_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/bench.json" --benchmark_out_format=json >"$work/bench.txt" 2>&1 ||
    { echo "perf.sh: quarn_bench failed:"; tail -5 "$work/bench.txt"; }
  sed -n '/^Ratios against/,$p' "$work/bench.txt"
  # Median real time of a benchmark, in microseconds.
  bench_us() {
    python3 - "$work/bench.json" "$1" <<'PY' 2>/dev/null
import json, sys
scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_name") == sys.argv[2] and b.get("aggregate_name") == "median":
        print("%.2f" % (b["real_time"] * scale[b["time_unit"]]))
PY
  }
  for b in "BM_ComputerTurn/sliding:0/level:2" "BM_ComputerTurn/sliding:0/level:3" \
           "BM_ComputerTurn/sliding:1/level:2" "BM_ComputerTurn/sliding:1/level:3" BM_ComputerTurn_Reference \
           BM_GameStart BM_GameStart_Reference BM_RedrawAfterMove BM_RedrawAfterMove_Reference; do
    add "$b" "$(bench_us "$b")"
  done
fi

# ---- Summary -------------------------------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f x", a / b; else print "-" }'; }
row() { printf "%-46s %14s   %-28s %s\n" "$1" "$2" "$3" "$4"; }
echo
echo "== summary (display $display, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))$([[ $cold == 1 ]] && echo ", page cache emptied before each start")"
row "measure" "figure" "against" "target"
for scale in $scales; do
  tag="s$scale"
  row "scale $scale: empty Qt window, first frame" "${result[$tag-empty]} ms" "mapped ${result[$tag-emptymap]} ms" ""
  row "scale $scale: main window, first complete frame" "${result[$tag-main]} ms" \
      "$(ratio "${result[$tag-main]}" "${result[$tag-empty]}") empty window" "<= 1.25 x"
  row "  median of the runs' own ratios" "${result[$tag-ratio]} x" "mapped ${result[$tag-map]} ms" "<= 1.25 x"
  row "  runs showing another frame first" "${result[$tag-bad]} of $runs" "" "0"
  row "scale $scale: start dialog shown" "${result[$tag-dialog]} ms" \
      "$(awk -v d="${result[$tag-dialog]}" -v m="${result[$tag-main]}" 'BEGIN { printf "%.1f ms after the frame", d - m }')" \
      "<= 251 + 100 ms after"
done
if [[ $startup_only == 0 ]]; then
row "idle, start dialog open (${idle_seconds} s)" "${result[idle_dialog]} %" "of one core" "<= 0.5 %"
row "idle, game awaiting the player (${idle_seconds} s)" "${result[idle_game]} %" "of one core" "<= 1 %"
fi
if [[ $do_game == 1 ]]; then
  row "peak resident memory (VmHWM), whole game" "${result[hwm]} MB" "at start dialog ${result[hwm_start]:-?} MB" "<= 80 MB"
  row "  the game played" "${result[game_result]:-?}" "${result[game_actions]:-?} actions, ${result[game_seconds]:-?} s" ""
fi
if [[ $do_bench == 1 ]]; then
  for b in "BM_ComputerTurn/sliding:0/level:2" "BM_ComputerTurn/sliding:0/level:3" \
           "BM_ComputerTurn/sliding:1/level:2" "BM_ComputerTurn/sliding:1/level:3"; do
    phase=placing; [[ $b == *sliding:1* ]] && phase=sliding
    row "computer turn, $phase, level ${b##*level:}" "${result[$b]} us" \
        "$(ratio "${result[$b]}" "${result[BM_ComputerTurn_Reference]}") decision alone" "< 20 us"
  done
  row "game start (pass, cache, Start)" "${result[BM_GameStart]} us" \
      "$(ratio "${result[BM_GameStart]}" "${result[BM_GameStart_Reference]}") per-pixel reference" ""
  row "redraw after a move (with trail)" "${result[BM_RedrawAfterMove]} us" \
      "$(ratio "${result[BM_RedrawAfterMove]}" "${result[BM_RedrawAfterMove_Reference]}") per-pixel reference" "< 1000 us"
fi
