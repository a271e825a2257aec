#!/usr/bin/env bash
# Golden output: what the game prints today, pinned byte for byte, so a
# change of structure can prove it changed no behaviour.
#
#   bash tools/golden.sh record [BUILD_DIR]   builds quarn-sim and quarn_qt_tests in BUILD_DIR
#                                             (default: build), runs everything below and
#                                             writes the output into tests/golden/
#   bash tools/golden.sh check  [BUILD_DIR]   the same runs, compared with tests/golden/;
#                                             exit 1 and a diff on any difference
#   --no-build (after the mode) uses the programs as they are; ctest runs
#   `check --no-build` as the test "golden".
#
# What it pins:
#   tests/golden/sim/NAME.txt      every quarn-sim run the tests make, and self-play games of
#                                  every level (cases in tests/golden/sim_cases.txt): standard
#                                  output, standard error, exit status, a settings file after it
#   tests/golden/window/*.trace    the real window's trace of each whole game of the agreement
#                                  tests (tests/qt/game_window_test.cpp, offscreen, test clock),
#                                  both editions (the German games end in -de)
#   tests/golden/window/*.script   the same game as a quarn-sim script, and *.sim its run
#                                  (QUARN_GOLDEN_DIR tells the tests where to write them)
# Every "setting" line is part of the output, so setting writes keep their number and order.
#
# After a deliberate change of behaviour: record, read `git diff tests/golden/`, commit it
# with the change.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=${1:-}
shift || true
build_first=1
if [[ ${1:-} == --no-build ]]; then build_first=0; shift; fi
build=${1:-build}
[[ $mode == record || $mode == check ]] || { sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
build=$(cd "$build" 2>/dev/null && pwd) || { echo "golden: no build folder ${1:-build}" >&2; exit 2; }

if ((build_first)); then
  targets=(quarn-sim)
  grep -q '^QUARN_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && targets+=(quarn_qt_tests)
  cmake --build "$build" --target "${targets[@]}" -j"$(nproc)" >/dev/null || { echo "golden: build failed" >&2; exit 2; }
fi
sim=$build/quarn-sim
[[ -x $sim ]] || { echo "golden: $sim is missing" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/sim" "$out/window"

# One case of sim_cases.txt: $1 name, $2 "% " lines, $3 "$ " args, $4 standard input,
# $5 selfplay args, $6 replay args.
run_case() {
  local name=$1 ini=$2 args=$3 input=$4 play=$5 replay=$6
  local work=$out/work-$name file=$out/sim/$name.txt status
  mkdir -p "$work"
  {
    if [[ -n $play ]]; then
      local -a a r
      read -ra a <<<"$play"
      read -ra r <<<"$replay"
      echo "-- summary"
      "$sim" "${a[@]}" --transcript "$work/transcript.txt" 2>&1
      echo "-- exit $?"
      echo "-- transcript"
      cat "$work/transcript.txt"
      echo "-- replay"
      "$sim" "${r[@]}" script "$work/transcript.txt" 2>&1
      echo "-- exit $?"
    else
      [[ -n $ini ]] && printf '%s' "$ini" >"$work/settings.ini"
      local -a a
      read -ra a <<<"${args//@DIR@/$work}"
      printf '%s' "$input" | "$sim" "${a[@]}" 2>"$work/err"
      status=$?
      if [[ -s $work/err ]]; then echo "-- stderr"; cat "$work/err"; fi
      echo "-- exit $status"
      if [[ -n $ini ]]; then echo "-- settings.ini"; cat "$work/settings.ini"; fi
    fi
  } >"$file"
  rm -rf "$work"
}

name="" ini="" args="" input="" play="" replay="" have=0
flush() { ((have)) && run_case "$name" "$ini" "$args" "$input" "$play" "$replay"; name="" ini="" args="" input="" play="" replay="" have=0; }
while IFS= read -r line || [[ -n $line ]]; do
  if [[ $line == "== "* ]]; then flush; name=${line#== }; have=1; continue; fi
  ((have)) || continue
  if [[ -z $args && -z $play && $line == "% "* ]]; then ini+="${line#% }"$'\n'
  elif [[ -z $args && -z $play && $line == '$'* ]]; then args=${line#\$}; args=${args# }; [[ -z $args ]] && args=" "
  elif [[ -z $args && $line == "selfplay "* ]]; then play=$line
  elif [[ -n $play && $line == "replay "* ]]; then replay=${line#replay }
  else input+="$line"$'\n'
  fi
done <tests/golden/sim_cases.txt
flush

# The agreement tests' whole games: each writes the window's trace, its script and quarn-sim's run
# of the script.
qt_tests=$build/quarn_qt_tests
if [[ -x $qt_tests ]]; then
  QUARN_GOLDEN_DIR=$out/window QT_QPA_PLATFORM=offscreen "$qt_tests" \
    --gtest_filter='*/WholeGames.*' >"$out/qt.log" 2>&1 ||
    { echo "golden: the agreement tests failed:" >&2; tail -20 "$out/qt.log" >&2; exit 1; }
  compgen -G "$out/window/*.trace" >/dev/null || { echo "golden: the agreement tests wrote no games" >&2; exit 1; }
else
  echo "golden: $qt_tests is missing; the window's games are left out" >&2
  rm -rf "$out/window"
fi

if [[ $mode == record ]]; then
  rm -rf tests/golden/sim
  cp -r "$out/sim" tests/golden/sim
  if [[ -d $out/window ]]; then rm -rf tests/golden/window; cp -r "$out/window" tests/golden/window; fi
  echo "golden: recorded $(find tests/golden -name '*.txt' -path '*/sim/*' | wc -l) quarn-sim cases" \
       "and $(find tests/golden/window -name '*.trace' 2>/dev/null | wc -l) window games in tests/golden/"
  exit 0
fi

status=0
for part in sim window; do
  [[ -d $out/$part ]] || continue
  diff -ru "tests/golden/$part" "$out/$part" >"$out/diff.txt" || {
    status=1
    echo "golden: tests/golden/$part differs (- recorded, + now):"
    head -200 "$out/diff.txt"
  }
done
((status == 0)) && echo "golden: every run printed what tests/golden/ holds"
exit $status
