#!/usr/bin/env bash
# Builds quarn-site and runs its tests against both engines: SQLite, then a
# throwaway PostgreSQL cluster of its own (initdb and pg_ctl as an
# unprivileged user, data and socket in a temporary folder, stopped at the
# end). Installs what only the site needs. A PostgreSQL run that cannot start
# fails. Usage: tools/site_test.sh [--no-build] [BUILD_DIR] (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
no_build=0
[[ ${1:-} == --no-build ]] && { no_build=1; shift; }
build="${1:-build}"
packages=(libboost1.81-dev libqt6sql6-sqlite libqt6sql6-psql postgresql-15 qt6-base-dev libgtest-dev)
bash tools/install_packages.sh "${packages[@]}"

# The packages are there now, so the site is configured in.
if ((!no_build)); then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  grep -q "quarn_site_tests" "$build/Makefile" || { echo "site_test: quarn-site was not configured" >&2; exit 1; }
  jobs=$(nproc)
  ((jobs > 6)) && jobs=6
  cmake --build "$build" -j"$jobs" --target quarn-site quarn_site_tests
fi
tests="$build/quarn_site_tests"

echo "== quarn-site tests: SQLite"
"$tests" --gtest_brief=1

echo "== quarn-site tests: PostgreSQL"
pgbin=/usr/lib/postgresql/15/bin
tmp="$(mktemp -d /tmp/quarn-site-pg.XXXXXX)"
as=()
if [[ $(id -u) -eq 0 ]]; then
  # initdb and the server refuse root: they run as the postgres user.
  pguser=postgres
  id "$pguser" >/dev/null 2>&1 || pguser=nobody
  chown "$pguser" "$tmp"
  chmod 700 "$tmp"
  as=(runuser -u "$pguser" --)
fi
pgctl="$pgbin/pg_ctl -D $tmp/data -l $tmp/server.log -w"
cleanup() {
  "${as[@]}" $pgctl -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
"${as[@]}" "$pgbin/initdb" -D "$tmp/data" -A trust -U quarn --no-sync >/dev/null
"${as[@]}" mkdir "$tmp/socket"
stop="$pgctl -m fast stop"
[[ $(id -u) -eq 0 ]] && stop="runuser -u $pguser -- $stop"
# A port that another program holds keeps the server from starting: up to
# three ports of 18240-18299 are tried (tools/site_bench.sh uses 18200-18239).
for attempt in 1 2 3; do
  port=$((18240 + RANDOM % 60))
  start="$pgctl -o '-k $tmp/socket -p $port -c listen_addresses=127.0.0.1 -c fsync=off' start"
  [[ $(id -u) -eq 0 ]] && start="runuser -u $pguser -- $start"
  eval "$start" >/dev/null && break
  if [[ $attempt == 3 ]]; then
    cat "$tmp/server.log" >&2
    exit 1
  fi
done
# The tests stop, kill and start the cluster themselves to see 503 and
# recovery (the kill is the server's crash: SIGKILL to the postmaster and its
# children, then the start recovers from the log).
kill9="pm=\$(head -1 $tmp/data/postmaster.pid); kids=\$(pgrep -P \$pm | tr '\\n' ' '); kill -9 \$pm \$kids; while kill -0 \$pm \$kids 2>/dev/null; do sleep 0.05; done"
QUARN_SITE_ENGINE=postgresql QUARN_SITE_PG="postgresql://quarn@127.0.0.1:$port" \
  QUARN_SITE_PG_STOP="$stop >/dev/null" QUARN_SITE_PG_START="$start >/dev/null" \
  QUARN_SITE_PG_KILL="$kill9" "$tests" --gtest_brief=1
