#!/usr/bin/env bash
# Measures quarn-site on this machine with SQLite, in one run:
#  1. rank requests: wrk on loopback, 64 keep-alive connections, over 100,000
#     precomputed valid requests (distinct identities, varied indexes) against
#     a database seeded with 100,000 players, rate limit off; their rate, 99th
#     percentile and the service's peak resident memory (VmHWM);
#  2. nginx serving a small static file (site_bench/nginx.conf) the same way;
#  3. the median latency of 1,000 rank requests at index 1 with 1,000 and with
#     1,000,000 players (uniform over the indexes 1 to 9999).
# The players are seeded straight into the service's database (its own schema,
# made by the service at its first start) while the service is stopped; the
# seeded players were last seen 30 days ago, so every measured rank request
# writes.
# Any answer other than 200 fails the run; a missed goal is reported and the
# run ends with status 1.
#   bash tools/site_bench.sh [--no-build] [BUILD_DIR]        (default: build)
#   SECONDS_PER_RUN=20 LARGE=1000000 (environment) shorten or lengthen it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
no_build=0
[[ ${1:-} == --no-build ]] && { no_build=1; shift; }
build="${1:-build}"
seconds=${SECONDS_PER_RUN:-20}
large=${LARGE:-1000000}
threads=2
connections=64
for tool in wrk nginx python3 curl; do
  command -v "$tool" >/dev/null || { echo "site_bench: $tool is not installed (tools/site_ops_test.sh installs it)"; exit 1; }
done
((no_build)) || cmake --build "$build" -j"$(nproc)" --target quarn-site >/dev/null
site_bin=$(realpath "$build/quarn-site")
bench=$root/tools/site_bench

work=$(mktemp -d)
fail() { echo "site_bench: $*"; exit 1; }
source "$root/tests/site_ops/lib.sh"
bench_nginx_pid=""
cleanup() {
  [[ -n $bench_nginx_pid ]] && kill -QUIT "$bench_nginx_pid" 2>/dev/null && wait "$bench_nginx_pid" 2>/dev/null
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT

# wrk_run PREFIX MODE PORT SECONDS: prints wrk's RESULT line; fails on any
# answer other than 200 or a socket error. In the mode "once" wrk is ended
# (SIGINT, after which it reports) when every thread has sent its lines.
wrk_run() {
  local out wrk_pid n
  rm -f "$1".done.*
  wrk -t"$threads" -c"$connections" -d"${4}s" --latency -s "$bench/requests.lua" \
    "http://127.0.0.1:$3" -- "$1" "$2" >"$work/wrk.out" 2>&1 &
  wrk_pid=$!
  if [[ $2 == once ]]; then
    while kill -0 "$wrk_pid" 2>/dev/null; do
      n=$(find "$(dirname "$1")" -name "$(basename "$1").done.*" | wc -l)
      ((n == threads)) && { kill -INT "$wrk_pid"; break; }
      sleep 0.2
    done
  fi
  wait "$wrk_pid" || fail "wrk failed: $(cat "$work/wrk.out")"
  out=$(grep '^RESULT ' "$work/wrk.out") || fail "wrk printed no result: $(cat "$work/wrk.out")"
  field non200 "$out" | grep -qx 0 || fail "answers other than 200: $out"
  field errors "$out" | grep -qx 0 || fail "socket errors: $out"
  echo "$out"
}
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
vmhwm_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$site_pid/status"; }

# seed_db DATABASE COUNT FIRST_ID INDEX [SEED]: the service makes its schema,
# then the players go straight into the database.
seed_db() {
  if [[ ! -e $1 ]]; then
    start_site "$site_bin" "$work/site.log" --database "sqlite:$1" --rate-limit 0
    curl -sf -o /dev/null "http://127.0.0.1:$site_port/healthz" || fail "the service made no database"
    stop_site
  fi
  python3 "$bench/seed.py" "$1" "$2" "$3" "$4" --seed "${5:-5}" >/dev/null || fail "seeding failed"
}

echo "== requests"
# The first 100,000 are the seeded players (each moves or is touched), the rest
# are new ones, so no request in the run repeats one that changed nothing.
python3 "$bench/make_requests.py" "$work/run" 200000 100000000000000 varied "$threads" --seed 6
echo "== 1. rank requests against 100,000 players"
seed_db "$work/rank.db" 100000 100000000000000 varied
start_site "$site_bin" "$work/site.log" --database "sqlite:$work/rank.db" --rate-limit 0
rank=$(wrk_run "$work/run" loop "$site_port" "$seconds")
echo "rank:   $rank"
hwm=$(vmhwm_kb)
players=$(curl -s -H 'Accept: application/json' \
  "http://127.0.0.1:$site_port/app/quarn5_stats/?idxnr=00001&id=1&sec=37&lang=en" | sed -n 's/.*"players":\([0-9]*\).*/\1/p')
stop_site
[[ $players -ge 100000 ]] || fail "only $players players after seeding"

echo "== 2. nginx serving a small static file"
prefix=$work/nginx
mkdir -p "$prefix/www" "$prefix/temp"
printf '<!doctype html><title>Quarn</title><p>Nine Men´s Morris.</p>\n' >"$prefix/www/index.html"
user=""
if [[ $(id -u) -eq 0 ]]; then
  user="user nobody nogroup;"
  chmod 755 "$work" "$prefix" "$prefix/www"
  chmod 644 "$prefix/www/index.html"
  chown nobody:nogroup "$prefix/temp"
fi
port=$(free_port)
sed -e "s#PREFIX#$prefix#g" -e "s#PORT#$port#" -e "s#^USER\$#$user#" "$bench/nginx.conf" >"$prefix/nginx.conf"
nginx -e "$prefix/error.log" -p "$prefix" -c "$prefix/nginx.conf" -g 'daemon off;' &
bench_nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$port/index.html" && break; sleep 0.1; done
for n in $(seq 0 $((threads - 1))); do echo /index.html >"$work/static.$n"; done
static=$(wrk_run "$work/static" loop "$port" "$seconds")
echo "static: $static"
kill -QUIT "$bench_nginx_pid"
wait "$bench_nginx_pid" 2>/dev/null || true
bench_nginx_pid=""

echo "== 3. rank requests at index 1 with 1,000 and with $large players"
seed_db "$work/scale.db" 1000 200000000000000 uniform 7
start_site "$site_bin" "$work/site.log" --database "sqlite:$work/scale.db" --rate-limit 0
small=$(python3 "$bench/latency.py" "$site_port" 1000 400000000000000) || fail "latency run failed"
stop_site
# The thousand measured players stay; the large database adds the rest.
grow_start=$(date +%s)
seed_db "$work/scale.db" $((large - 2000)) 300000000000000 uniform 8
grow_seconds=$(( $(date +%s) - grow_start ))
start_site "$site_bin" "$work/site.log" --database "sqlite:$work/scale.db" --rate-limit 0
big=$(python3 "$bench/latency.py" "$site_port" 1000 500000000000000) || fail "latency run failed"
players_large=$(curl -s -H 'Accept: application/json' \
  "http://127.0.0.1:$site_port/app/quarn5_stats/?idxnr=00001&id=1&sec=37&lang=en" | sed -n 's/.*"players":\([0-9]*\).*/\1/p')
stop_site

# ---- The table and the goals -----------------------------------------------------------------
rank_rate=$(awk -v r="$(field requests "$rank")" -v s="$(field seconds "$rank")" 'BEGIN {printf "%.0f", r / s}')
static_rate=$(awk -v r="$(field requests "$static")" -v s="$(field seconds "$static")" 'BEGIN {printf "%.0f", r / s}')
p99=$(field p99_ms "$rank")
small_ms=${small#median_ms=}
big_ms=${big#median_ms=}
missed=0
goal() {  # goal TEXT CONDITION(awk)
  if awk "BEGIN {exit !($2)}"; then printf '  %-62s met\n' "$1"; else printf '  %-62s MISSED\n' "$1"; missed=1; fi
}
echo
echo "quarn-site benchmark ($(nproc) processors, SQLite, $connections connections, ${seconds} s a run)"
printf '  %-44s %12s\n' "rank requests a second" "$rank_rate" \
  "nginx static file requests a second" "$static_rate" \
  "rank / static" "$(awk -v a="$rank_rate" -v b="$static_rate" 'BEGIN {printf "%.2f", a / b}')" \
  "rank p50 latency (ms)" "$(field p50_ms "$rank")" \
  "rank p99 latency (ms)" "$p99" \
  "service VmHWM (MB)" "$(awk -v k="$hwm" 'BEGIN {printf "%.1f", k / 1024}')" \
  "median at index 1, 1,000 players (ms)" "$small_ms" \
  "median at index 1, $players_large players (ms)" "$big_ms" \
  "large / small" "$(awk -v a="$big_ms" -v b="$small_ms" 'BEGIN {printf "%.2f", a / b}')" \
  "seconds to seed $players_large players into the database" "$grow_seconds"
echo "goals:"
goal "rank rate at least a quarter of nginx's static rate" "$rank_rate * 4 >= $static_rate"
goal "rank p99 under 25 ms" "$p99 < 25"
goal "VmHWM under 60 MB" "$hwm < 60 * 1024"
goal "index-1 median with $players_large players at most 1.5 x with 1,000" "$big_ms <= 1.5 * $small_ms"
exit $missed
