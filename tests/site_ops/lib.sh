# Shared by the tests of quarn-site in its surroundings (tests/site_ops/*.sh)
# and tools/site_bench.sh; source it, do not run it. Expects $work (a
# temporary folder the caller removes) and calls fail() on errors, which
# the caller defines.

site_pid=""
nginx_pid=""

# skip_without TOOL...: exit 77 (skipped) when a tool is missing, or fail
# when QUARN_SITE_OPS_REQUIRED is set (tools/site_ops_test.sh installed them).
skip_without() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}
skip() {
  [[ -n ${QUARN_SITE_OPS_REQUIRED:-} ]] && { echo "FAIL: $*"; exit 1; }
  echo "SKIP: $*"
  exit 77
}

# sec_of ID IDX [K1 K2]: the check value the game sends, the decimal digits
# of K1 x id x idx followed by those of K2 x id x idx (exact, beyond 64 bits).
sec_of() {
  python3 -c 'import sys; i, x, a, b = map(int, sys.argv[1:]); print(f"{a*i*x}{b*i*x}")' "$1" "$2" "${3:-3}" "${4:-7}"
}

# clear_of_minute_turn [SECONDS]: the rate limit counts per wall-clock minute;
# a test that fills a budget first waits out the minute's last SECONDS
# (default 10), so the count does not start over halfway.
clear_of_minute_turn() {
  local into
  into=$(( $(date +%s) % 60 ))
  (( into < 60 - ${1:-10} )) || sleep $(( 60 - into ))
}

# free_port: a TCP port on loopback that nothing listens on right now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_site BINARY LOG [OPTION]...: starts quarn-site on a free loopback
# port; sets site_pid and site_port. Standard output and error go to LOG.
start_site() {
  local binary=$1 log=$2
  shift 2
  "$binary" --listen 127.0.0.1:0 "$@" >"$log" 2>&1 &
  site_pid=$!
  site_port=""
  for _ in $(seq 100); do
    site_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log" | head -1)
    [[ -n $site_port ]] && return 0
    kill -0 "$site_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "quarn-site did not start: $(cat "$log")"
}

# stop_site: SIGTERM, and the service ends with status 0.
stop_site() {
  [[ -n $site_pid ]] || return 0
  kill -TERM "$site_pid" 2>/dev/null
  local status=0
  wait "$site_pid" || status=$?
  site_pid=""
  [[ $status -eq 0 ]] || fail "quarn-site ended with status $status after SIGTERM"
}

# start_nginx SITE_FILE UPSTREAM_PORT: nginx with the packaged site file,
# rewritten only where a test must differ from a server (ports on loopback,
# a throwaway self-signed certificate, paths in a prefix of its own below
# $work/nginx); checks it with `nginx -t` and starts it. Sets nginx_prefix,
# https_port, http_port and nginx_pid.
start_nginx() {
  local site_file=$1 upstream=$2 user_line=""
  nginx_prefix=$work/nginx
  mkdir -p "$nginx_prefix/logs" "$nginx_prefix/temp" "$nginx_prefix/tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -keyout "$nginx_prefix/tls/site.key" -out "$nginx_prefix/tls/site.crt" >/dev/null 2>&1 ||
    fail "openssl could not make a certificate"
  https_port=$(free_port)
  http_port=$(free_port)
  sed -e "s/^\( *\)listen 80;/\1listen 127.0.0.1:$http_port;/" \
      -e "s/^\( *\)listen 443 ssl http2;/\1listen 127.0.0.1:$https_port ssl http2;/" \
      -e '/listen \[::\]/d' \
      -e "s#server 127\.0\.0\.1:8080;#server 127.0.0.1:$upstream;#" \
      -e "s#/etc/ssl/certs/quarn-site\.crt#$nginx_prefix/tls/site.crt#" \
      -e "s#/etc/ssl/private/quarn-site\.key#$nginx_prefix/tls/site.key#" \
      -e "s#/var/log/nginx/#$nginx_prefix/logs/#" \
      "$site_file" >"$nginx_prefix/site.conf"
  # As root the workers run as nobody, which must reach the temp folders.
  if [[ $(id -u) -eq 0 ]]; then
    user_line="user nobody nogroup;"
    chmod 755 "$work" "$nginx_prefix"
    chown -R nobody:nogroup "$nginx_prefix/temp"
  fi
  cat >"$nginx_prefix/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $nginx_prefix/nginx.pid;
error_log $nginx_prefix/logs/error.log;
events { worker_connections 256; }
http {
    client_body_temp_path $nginx_prefix/temp/body;
    proxy_temp_path $nginx_prefix/temp/proxy;
    fastcgi_temp_path $nginx_prefix/temp/fastcgi;
    uwsgi_temp_path $nginx_prefix/temp/uwsgi;
    scgi_temp_path $nginx_prefix/temp/scgi;
    access_log $nginx_prefix/logs/default.access.log;
    include $nginx_prefix/site.conf;
}
CONF
  nginx -t -e "$nginx_prefix/logs/error.log" -p "$nginx_prefix" -c "$nginx_prefix/nginx.conf" >"$nginx_prefix/check.log" 2>&1 ||
    fail "nginx -t refuses the site file: $(cat "$nginx_prefix/check.log")"
  nginx -e "$nginx_prefix/logs/error.log" -p "$nginx_prefix" -c "$nginx_prefix/nginx.conf" -g 'daemon off;' >"$nginx_prefix/logs/stderr.log" 2>&1 &
  nginx_pid=$!
  for _ in $(seq 50); do
    curl -sk -o /dev/null "https://127.0.0.1:$https_port/" && return 0
    sleep 0.1
  done
  fail "nginx did not answer: $(cat "$nginx_prefix/logs/error.log" "$nginx_prefix/logs/stderr.log")"
}

stop_nginx() {
  [[ -n $nginx_pid ]] || return 0
  kill -QUIT "$nginx_pid" 2>/dev/null
  wait "$nginx_pid" 2>/dev/null
  nginx_pid=""
}

# stop_all: for the caller's EXIT trap.
stop_all() {
  [[ -n $nginx_pid ]] && kill -TERM "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  [[ -n $site_pid ]] && kill -TERM "$site_pid" 2>/dev/null && wait "$site_pid" 2>/dev/null
  nginx_pid=""
  site_pid=""
}
