#!/usr/bin/env bash
# Measures quarn-site on this machine, in one run, and prints each goal met or
# MISSED with the processor count and the load seen:
#  1. SQLite, one instance: wrk on loopback, 64 keep-alive connections, over
#     200,000 precomputed valid requests (distinct identities, varied indexes)
#     against a database seeded with 100,000 players, rate limit off; rate,
#     99th percentile and the service's peak resident memory (VmHWM);
#  2. nginx serving a small static file (site_bench/nginx.conf) with the same
#     client: the rank rate is to be at least a quarter of it;
#  3. the median latency of 1,000 rank requests at index 1 with 1,000 and with
#     1,000,000 players (uniform over the indexes 1 to 9999);
#  4. the SQLite instance's VmHWM under 300 clients that read a 7 MB picture
#     of its static folder at 1 KiB a second;
#  5. PostgreSQL (a throwaway cluster started here; its fsync and
#     synchronous_commit and whether its data is on disk or tmpfs printed):
#     one instance, then three on the same database with one wrk each, over
#     400,000 seeded players. Measured where nproc is at least 8.
# The seeded players were last seen 30 days ago, so every measured rank
# request writes. Any answer other than 200 fails the run; a missed goal ends
# it with status 1. Ports 18200-18239 of loopback.
#   bash tools/site_bench.sh [--no-build] [BUILD_DIR]        (default: build)
#   SECONDS_PER_RUN=20 LARGE=1000000 PG=1 (environment) shorten, lengthen, or
#   leave out PostgreSQL (PG=0); PG_OPTIONS (server settings, e.g.
#   "-c synchronous_commit=off") and PG_SITE_OPTIONS (e.g. "--threads 2") vary
#   the PostgreSQL runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
no_build=0
[[ ${1:-} == --no-build ]] && { no_build=1; shift; }
build="${1:-build}"
seconds=${SECONDS_PER_RUN:-20}
large=${LARGE:-1000000}
with_pg=${PG:-1}
threads=2
connections=64
cores=$(nproc)
for tool in wrk nginx python3 curl; do
  command -v "$tool" >/dev/null || { echo "site_bench: $tool is not installed"; exit 1; }
done
if ((!no_build)); then
  jobs=$cores
  ((jobs > 6)) && jobs=6
  cmake --build "$build" -j"$jobs" --target quarn-site >/dev/null
fi
site_bin=$(realpath "$build/quarn-site")
bench=$root/tools/site_bench
pgbin=/usr/lib/postgresql/15/bin

work=$(mktemp -d /tmp/quarn-site-bench.XXXXXX)
chmod 755 "$work"
fail() { echo "site_bench: $*"; exit 1; }
declare -A site_pids=()
bench_nginx_pid=""
pg_running=0
as=()
if [[ $(id -u) -eq 0 ]]; then
  id postgres >/dev/null 2>&1 && as=(runuser -u postgres --) || as=(runuser -u nobody --)
fi
cleanup() {
  [[ -n $bench_nginx_pid ]] && kill -QUIT "$bench_nginx_pid" 2>/dev/null && wait "$bench_nginx_pid" 2>/dev/null
  local p
  for p in "${site_pids[@]}"; do kill -TERM "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  ((pg_running)) && "${as[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# start_site NAME PORT OPTION...: quarn-site on 127.0.0.1:PORT, its log in
# $work/NAME.log; waits until it listens.
start_site() {
  local name=$1 port=$2
  shift 2
  "$site_bin" --listen "127.0.0.1:$port" "$@" >"$work/$name.log" 2>&1 &
  site_pids[$name]=$!
  for _ in $(seq 100); do
    grep -q "^listening on" "$work/$name.log" && return 0
    kill -0 "${site_pids[$name]}" 2>/dev/null || break
    sleep 0.1
  done
  fail "quarn-site ($name) did not start: $(cat "$work/$name.log")"
}
# stop_site NAME: SIGTERM; an exit status other than 0 is noted and becomes
# a missed goal at the end (the figures before it still count).
bad_stops=()
stop_site() {
  local status=0
  kill -TERM "${site_pids[$1]}" 2>/dev/null
  wait "${site_pids[$1]}" || status=$?
  unset "site_pids[$1]"
  if ((status != 0)); then
    echo "site_bench: quarn-site ($1) ended with status $status after SIGTERM"
    bad_stops+=("$1:$status")
  fi
}
vmhwm_kb() { awk '/^VmHWM:/ {print $2}' "/proc/${site_pids[$1]}/status"; }

# wrk_start OUT PREFIX PORT SECONDS: wrk over the request files PREFIX.N in
# the background; wrk_result OUT checks its RESULT line (every answer 200, no
# socket error) and prints it.
wrk_start() {
  wrk -t"$threads" -c"$connections" -d"${4}s" --latency -s "$bench/requests.lua" \
    "http://127.0.0.1:$3" -- "$2" loop >"$1" 2>&1 &
  wrk_pids+=($!)
}
wrk_result() {
  local out
  out=$(grep '^RESULT ' "$1") || fail "wrk printed no result: $(cat "$1")"
  field non200 "$out" | grep -qx 0 || fail "answers other than 200: $out"
  field errors "$out" | grep -qx 0 || fail "socket errors: $out"
  echo "$out"
}
wrk_run() {  # PREFIX PORT SECONDS
  wrk_pids=()
  wrk_start "$work/wrk.out" "$1" "$2" "$3"
  wait "${wrk_pids[@]}" || fail "wrk failed: $(cat "$work/wrk.out")"
  wrk_result "$work/wrk.out"
}
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
rate_of() { awk -v r="$(field requests "$1")" -v s="$(field seconds "$1")" 'BEGIN {printf "%.0f", r / s}'; }
players_at() {  # PORT: the players the service counts (a rank request of player 1)
  curl -s -H 'Accept: application/json' "http://127.0.0.1:$1/app/quarn5_stats/?idxnr=00001&id=1&sec=37&lang=en" |
    sed -n 's/.*"players":\([0-9]*\).*/\1/p'
}

# seed_db DATABASE COUNT FIRST_ID INDEX [SEED]: the service makes its schema,
# then the players go straight into the database.
seed_db() {
  if [[ ! -e $1 ]]; then
    start_site seed 18209 --database "sqlite:$1" --rate-limit 0
    curl -sf -o /dev/null "http://127.0.0.1:18209/healthz" || fail "the service made no database"
    stop_site seed
  fi
  python3 "$bench/seed.py" "$1" "$2" "$3" "$4" --seed "${5:-5}" >/dev/null || fail "seeding failed"
}

loads=()
note_load() { loads+=("$1: $(cut -d' ' -f1-3 /proc/loadavg)"); }
note_load "start"

echo "== requests"
# The first 100,000 are the seeded players (each moves or is touched), the rest
# are new ones, so no request in the run repeats one that changed nothing.
python3 "$bench/make_requests.py" "$work/run" 200000 100000000000000 varied "$threads" --seed 6
echo "== 1. SQLite: rank requests against 100,000 players"
seed_db "$work/rank.db" 100000 100000000000000 varied
# A static folder with the product pictures and a 7 MB one for the slow readers.
mkdir -p "$work/static"
cp site/static/*.png "$work/static/" 2>/dev/null || true
head -c $((7 * 1024 * 1024)) /dev/urandom >"$work/static/large.png"
start_site rank 18210 --database "sqlite:$work/rank.db" --rate-limit 0 --static-dir "$work/static"
rank=$(wrk_run "$work/run" 18210 "$seconds")
echo "rank:   $rank"
note_load "SQLite rank run"
hwm=$(vmhwm_kb rank)
players=$(players_at 18210)
[[ $players -ge 100000 ]] || fail "only $players players after seeding"
stop_site rank

echo "== 4. 300 slow readers of a 7 MB picture"
# From loopback as if through nginx: the trusted proxy has no per-address bound.
start_site slow 18210 --database "sqlite:$work/rank.db" --rate-limit 0 --static-dir "$work/static" --trusted-proxy 127.0.0.1
slow=$(python3 "$bench/slow_readers.py" 18210 /static/large.png 300 8)
echo "slow readers: $slow"
hwm_slow=$(vmhwm_kb slow)
stop_site slow

echo "== 2. nginx serving a small static file"
prefix=$work/nginx
mkdir -p "$prefix/www" "$prefix/temp"
printf '<!doctype html><title>Quarn</title><p>Nine Men´s Morris.</p>\n' >"$prefix/www/index.html"
user=""
if [[ $(id -u) -eq 0 ]]; then
  user="user nobody nogroup;"
  chmod 755 "$prefix" "$prefix/www"
  chmod 644 "$prefix/www/index.html"
  chown nobody:nogroup "$prefix/temp"
fi
port=18220
sed -e "s#PREFIX#$prefix#g" -e "s#PORT#$port#" -e "s#^USER\$#$user#" "$bench/nginx.conf" >"$prefix/nginx.conf"
nginx -e "$prefix/error.log" -p "$prefix" -c "$prefix/nginx.conf" -g 'daemon off;' &
bench_nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$port/index.html" && break; sleep 0.1; done
for n in $(seq 0 $((threads - 1))); do echo /index.html >"$work/static.$n"; done
static=$(wrk_run "$work/static" "$port" "$seconds")
echo "static: $static"
note_load "nginx run"
kill -QUIT "$bench_nginx_pid"
wait "$bench_nginx_pid" 2>/dev/null || true
bench_nginx_pid=""

echo "== 3. rank requests at index 1 with 1,000 and with $large players"
seed_db "$work/scale.db" 1000 200000000000000 uniform 7
start_site scale 18211 --database "sqlite:$work/scale.db" --rate-limit 0
small=$(python3 "$bench/latency.py" 18211 1000 400000000000000) || fail "latency run failed"
stop_site scale
# The thousand measured players stay; the large database adds the rest.
grow_start=$(date +%s)
seed_db "$work/scale.db" $((large - 2000)) 300000000000000 uniform 8
grow_seconds=$(($(date +%s) - grow_start))
start_site scale 18211 --database "sqlite:$work/scale.db" --rate-limit 0
big=$(python3 "$bench/latency.py" 18211 1000 500000000000000) || fail "latency run failed"
players_large=$(players_at 18211)
hwm_large=$(vmhwm_kb scale)
stop_site scale

# ---- 5. PostgreSQL ---------------------------------------------------------------------------
pg_one="" pg_three="" pg_settings="" pg_p99_one="" pg_p99_three=""
if ((with_pg)) && ((cores >= 8)); then
  echo "== 5. PostgreSQL: one instance, then three on one database"
  mkdir -p "$work/pg"
  [[ ${#as[@]} -gt 0 ]] && chown "${as[2]}" "$work/pg"
  chmod 700 "$work/pg"
  "${as[@]}" "$pgbin/initdb" -D "$work/pg/data" -A trust -U quarn >/dev/null
  pgport=""
  for p in 18230 18231 18232; do
    if "${as[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
      -o "-k $work/pg -p $p -c listen_addresses=127.0.0.1 -c max_connections=300 ${PG_OPTIONS:-}" start >/dev/null; then
      pgport=$p
      break
    fi
  done
  [[ -n $pgport ]] || fail "PostgreSQL did not start: $(cat "$work/pg/server.log")"
  pg_running=1
  psql_() { psql -X -q -At -h 127.0.0.1 -p "$pgport" -U quarn -d postgres "$@"; }
  url="postgresql://quarn@127.0.0.1:$pgport/postgres"
  start_site pgseed 18212 --database "$url" --rate-limit 0
  stop_site pgseed
  # 400,000 players, the spread of make_requests.py's "varied", last seen 30 days
  # ago: the first 100,000 move in the one-instance run, the next three
  # hundred thousand in the three instances' run, so every request writes.
  psql_ -c "INSERT INTO player_rows (id, idx, first_day, last_day)
            SELECT 100000000000000 + g, LEAST(9999, GREATEST(1, floor(power(1 - random(), -1 / 1.2))))::int,
                   (extract(epoch FROM now()) / 86400)::int - 30, (extract(epoch FROM now()) / 86400)::int - 30
            FROM generate_series(0, 399999) g" >/dev/null
  psql_ -c "VACUUM ANALYZE player_rows" >/dev/null
  fstype=$(stat -f -c %T "$work/pg/data")
  pg_settings="fsync=$(psql_ -c 'SHOW fsync'), synchronous_commit=$(psql_ -c 'SHOW synchronous_commit'), data on $fstype ($([[ $fstype == tmpfs ]] && echo tmpfs || echo disk))"
  echo "PostgreSQL: $pg_settings"
  python3 "$bench/make_requests.py" "$work/pg" 100000 100000000000000 varied "$threads" --seed 20
  for k in 0 1 2; do start_site "pg$k" $((18213 + k)) --database "$url" --rate-limit 0 ${PG_SITE_OPTIONS:-}; done
  # One instance alone (the other two idle).
  one=$(wrk_run "$work/pg" 18213 "$seconds")
  echo "one:    $one"
  pg_one=$(rate_of "$one")
  pg_p99_one=$(field p99_ms "$one")
  note_load "PostgreSQL, one instance"
  # Three at once, one wrk each, on players of their own not yet moved.
  for k in 0 1 2; do
    python3 "$bench/make_requests.py" "$work/pgb$k" 100000 $((100000000100000 + k * 100000)) varied "$threads" --seed $((30 + k))
  done
  wrk_pids=()
  for k in 0 1 2; do wrk_start "$work/wrk$k.out" "$work/pgb$k" $((18213 + k)) "$seconds"; done
  # What the database's sessions wait on meanwhile, sampled five times a
  # second: Lock (a row or transaction another holds), LWLock (a shared page,
  # the log's insertion), IO (the log's flush), running.
  waits=$(for _ in $(seq $((seconds * 5))); do
    psql_ -c "SELECT COALESCE(wait_event_type, 'running') || ':' || COALESCE(wait_event, '-') FROM pg_stat_activity
              WHERE backend_type = 'client backend' AND state = 'active' AND pid <> pg_backend_pid()"
    sleep 0.2
  done | sort | uniq -c | sort -rn | head -6 | awk '{printf "%s %s; ", $2, $1}')
  wait "${wrk_pids[@]}" || fail "wrk failed"
  pg_three=0
  for k in 0 1 2; do
    r=$(wrk_result "$work/wrk$k.out")
    echo "three[$k]: $r"
    pg_three=$((pg_three + $(rate_of "$r")))
    pg_p99_three="$pg_p99_three $(field p99_ms "$r")"
  done
  note_load "PostgreSQL, three instances"
  for k in 0 1 2; do stop_site "pg$k"; done
fi

# ---- The table and the goals -----------------------------------------------------------------
rank_rate=$(rate_of "$rank")
static_rate=$(rate_of "$static")
p99=$(field p99_ms "$rank")
small_ms=${small#median_ms=}
big_ms=${big#median_ms=}
missed=0
goal() {  # goal TEXT CONDITION(awk)
  if awk "BEGIN {exit !($2)}"; then printf '  %-66s met\n' "$1"; else printf '  %-66s MISSED\n' "$1"; missed=1; fi
}
echo
echo "quarn-site benchmark ($cores processors, $connections connections, ${seconds} s a run, wrk -t$threads)"
printf '  %-52s %12s\n' "SQLite rank requests a second" "$rank_rate" \
  "nginx static file requests a second" "$static_rate" \
  "rank / static" "$(awk -v a="$rank_rate" -v b="$static_rate" 'BEGIN {printf "%.2f", a / b}')" \
  "rank p50 latency (ms)" "$(field p50_ms "$rank")" \
  "rank p99 latency (ms)" "$p99" \
  "service VmHWM under load (MB)" "$(awk -v k="$hwm" 'BEGIN {printf "%.1f", k / 1024}')" \
  "service VmHWM after 300 slow readers of 7 MB (MB)" "$(awk -v k="$hwm_slow" 'BEGIN {printf "%.1f", k / 1024}')" \
  "median at index 1, 1,000 players (ms)" "$small_ms" \
  "median at index 1, $players_large players (ms)" "$big_ms" \
  "large / small" "$(awk -v a="$big_ms" -v b="$small_ms" 'BEGIN {printf "%.2f", a / b}')" \
  "service VmHWM with $players_large players (MB)" "$(awk -v k="$hwm_large" 'BEGIN {printf "%.1f", k / 1024}')" \
  "seconds to seed $players_large players into the database" "$grow_seconds"
if [[ -n $pg_one ]]; then
  printf '  %-52s %12s\n' "PostgreSQL one instance, rank requests a second" "$pg_one" \
    "  its p99 (ms)" "$pg_p99_one" \
    "PostgreSQL three instances together" "$pg_three" \
    "  their p99 (ms)" "$pg_p99_three" \
    "three / one" "$(awk -v a="$pg_three" -v b="$pg_one" 'BEGIN {printf "%.2f", a / b}')"
  echo "  PostgreSQL cluster: $pg_settings"
  echo "  its active sessions during the three-instance run (samples): $waits"
fi
echo "load (1, 5, 15 min):"
printf '  %s\n' "${loads[@]}"
echo "goals ($cores processors):"
goal "SQLite rank rate at least a quarter of nginx's static rate" "$rank_rate * 4 >= $static_rate"
goal "SQLite rank p99 under 10 ms" "$p99 < 10"
goal "VmHWM under 60 MB under load" "$hwm < 60 * 1024"
goal "VmHWM under 60 MB under 300 slow readers ($slow)" "$hwm_slow < 60 * 1024"
goal "every instance stopped with status 0 after SIGTERM (${bad_stops[*]:-all did})" "${#bad_stops[@]} == 0"
goal "index-1 median with $players_large players at most 1.5 x with 1,000" "$big_ms <= 1.5 * $small_ms"
if [[ -n $pg_one ]]; then
  goal "PostgreSQL one instance at least 2,500 rank requests a second" "$pg_one >= 2500"
  goal "PostgreSQL three instances at least 2.5 x one" "$pg_three >= 2.5 * $pg_one"
elif ((with_pg)); then
  echo "  PostgreSQL scale-out: not measured (needs at least 8 processors, this machine has $cores)"
else
  echo "  PostgreSQL: not measured (PG=0)"
fi
exit $missed
