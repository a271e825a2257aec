#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, address and undefined-behaviour
# sanitizers) and runs each one. RUNS sets the runs per fuzzer (default
# 2000, a smoke run for CI; use RUNS=1000000 for a real campaign). Corpora
# are kept in build-fuzz/corpus_<name>.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-2000}"
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
# The site's query parser and request handler (no Qt, no Boost needed).
CC=clang CXX=clang++ cmake -S site/fuzz -B build-fuzz/site -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz/site -j"$(nproc)"
for fuzzer in build-fuzz/*_fuzz build-fuzz/site/*_fuzz; do
  name="$(basename "$fuzzer" _fuzz)"
  mkdir -p "build-fuzz/corpus_$name"
  echo "== $name: $runs runs"
  log="build-fuzz/$name.log"
  status=0
  dict=()
  [[ -f "fuzz/$name.dict" ]] && dict=(-dict="fuzz/$name.dict")
  [[ -f "site/fuzz/$name.dict" ]] && dict=(-dict="site/fuzz/$name.dict")
  "$fuzzer" -runs="$runs" -max_len=1024 -print_final_stats=1 "${dict[@]}" "build-fuzz/corpus_$name" >"$log" 2>&1 ||
    status=$?
  grep -E "^(Done|stat::number_of_executed_units)|ERROR|SUMMARY" "$log" || true
  if ((status != 0)); then
    tail -40 "$log"
    exit "$status"
  fi
done
