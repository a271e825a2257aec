#!/usr/bin/env bash
# The packaged nginx site file in front of a real quarn-site: `nginx -t`
# accepts it; over TLS a rank request reaches the service; the browser's own
# X-Forwarded-For is replaced by its address (one rate-limit budget however
# the header is forged); /healthz and /metrics are denied at the edge while
# the service answers them on loopback; nginx's own error pages carry the
# security headers; plain HTTP is sent to HTTPS; a stop behind nginx's kept
# connections ends at once; the identity reaches no log.
# Usage: nginx_test.sh PATH/TO/quarn-site PATH/TO/quarn-site.nginx
# Exit 0 pass, 1 fail, 77 skipped.
set -u
site_bin=$(realpath "${1:?usage: nginx_test.sh QUARN_SITE SITE_FILE}")
site_file=${2:?usage: nginx_test.sh QUARN_SITE SITE_FILE}
work=$(mktemp -d)
source "$(dirname "$0")/lib.sh"
trap 'stop_all; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work/site.log" "$work"/nginx/logs/*; do [[ -f $f ]] && { echo "--- $f"; tail -20 "$f"; }; done
  exit 1
}
skip_without nginx openssl curl python3

start_site "$site_bin" "$work/site.log" --database "sqlite:$work/site.db" --trusted-proxy 127.0.0.1 --rate-limit 4
start_nginx "$site_file" "$site_port"
edge=https://127.0.0.1:$https_port

id=123456789012345
idx=17
sec=$(sec_of $id $idx)
query="idxnr=000$idx&id=$id&sec=$sec&lang=en"

# A rank request through the edge, with a forged X-Forwarded-For. The five
# requests of the budget check below fall in one minute.
clear_of_minute_turn
answer=$(curl -sk -H 'Accept: application/json' -H 'X-Forwarded-For: 198.51.100.1' -w '\n%{http_code}' \
  "$edge/app/quarn5_stats/?$query")
[[ ${answer##*$'\n'} == 200 ]] || fail "the rank request through nginx answered: $answer"
grep -q '"rank":1,"players":1' <<<"$answer" || fail "not rank 1 of 1: $answer"
# The HTML page too, as a browser gets it.
page=$(curl -sk "$edge/app/quarn5_stats/?$query")
grep -qi '<!doctype html>' <<<"$page" || fail "no HTML page through nginx: $page"

# The budget of four a minute belongs to nginx's view of the browser, not to
# the forged header: the fifth request is refused whatever it claims.
for forged in 198.51.100.2 198.51.100.3; do
  code=$(curl -sk -o /dev/null -w '%{http_code}' -H "X-Forwarded-For: $forged" "$edge/app/quarn5_stats/?$query")
  [[ $code == 200 ]] || fail "request with X-Forwarded-For $forged answered $code"
done
code=$(curl -sk -o /dev/null -w '%{http_code}' -H 'X-Forwarded-For: 198.51.100.4' "$edge/app/quarn5_stats/?$query")
[[ $code == 429 ]] || fail "a forged X-Forwarded-For got around the rate limit (status $code)"

# Health and metrics: denied at the edge, in any spelling nginx normalises;
# answered on loopback.
for path in /healthz /metrics /healthz/ /metrics?x=1 //metrics /%6detrics; do
  code=$(curl -sk --path-as-is -o /dev/null -w '%{http_code}' "$edge$path")
  [[ $code == 403 ]] || fail "$path through nginx answered $code"
done
for path in /healthz /metrics; do
  code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$site_port$path")
  [[ $code == 200 ]] || fail "$path on loopback answered $code"
done

# The other pages through the edge.
for path in /privacy.php /datenschutz.php /quarn/ /quarn/en.php /updates/ /updates/en.php; do
  code=$(curl -sk -o /dev/null -w '%{http_code}' "$edge$path")
  [[ $code == 200 ]] || fail "$path through nginx answered $code"
done

# nginx's own answers carry the security headers as the service's do, each
# once: its 403, 400, 413, 414 and 501 pages and a page of the service.
long_path=/$(printf 'a%.0s' $(seq 9000))
for check in "403 $edge/healthz" "400 -H Host: $edge/quarn/" "413 -d $(printf 'x%.0s' $(seq 2000)) $edge/quarn/" \
  "414 $edge$long_path" "501 -H Transfer-Encoding:_xchunked $edge/quarn/" "200 $edge/quarn/"; do
  read -r want rest <<<"$check"
  args=()
  for a in $rest; do args+=("${a//_/ }"); done
  headers=$(curl -sk --http1.1 -D - -o /dev/null "${args[@]}")
  code=$(sed -n '1s/^HTTP\/[0-9.]* \([0-9]*\).*/\1/p' <<<"$headers")
  [[ $code == "$want" ]] || fail "${args[*]:0:3} answered $code, not $want"
  for h in content-security-policy x-content-type-options referrer-policy strict-transport-security; do
    n=$(grep -ci "^$h:" <<<"$headers")
    [[ $n == 1 ]] || fail "the $want answer carries $h $n times: $headers"
  done
done

# A 404 whose path spells the query with an escape: the identity reaches no log.
code=$(curl -sk --path-as-is -o /dev/null -w '%{http_code}' "$edge/app/quarn5_stats/%3F$query")
[[ $code == 404 ]] || fail "the escaped query answered $code"

# Plain HTTP is sent to HTTPS.
location=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$http_port/quarn/?a=1")
[[ $location == "301 https://127.0.0.1/quarn/?a=1" ]] || fail "plain HTTP answered: $location"

# A stop of the service while nginx keeps its finished connections alive:
# it ends at once with status 0.
started=$(date +%s%N)
stop_site
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
(( elapsed < 5000 )) || fail "the stop behind nginx took $elapsed ms"
stop_nginx

# What the service is handed: the browser's address alone in X-Forwarded-For,
# whatever the browser sent (an upstream that echoes the header shows it).
cat >"$work/echo.py" <<'PY'
import http.server, sys
class Echo(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        body = ("X-Forwarded-For: %s\n" % self.headers.get_all("X-Forwarded-For")).encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Echo)
print(server.server_port, flush=True)
server.serve_forever()
PY
python3 "$work/echo.py" >"$work/echo.port" &
echo_pid=$!
for _ in $(seq 50); do [[ -s $work/echo.port ]] && break; sleep 0.1; done
mv "$work/nginx" "$work/nginx-site"
start_nginx "$site_file" "$(cat "$work/echo.port")"
seen=$(curl -sk -H 'X-Forwarded-For: 198.51.100.7, 10.0.0.1' "https://127.0.0.1:$https_port/quarn/")
stop_nginx
kill "$echo_pid"
wait "$echo_pid" 2>/dev/null
[[ $seen == "X-Forwarded-For: ['127.0.0.1']" ]] || fail "the upstream was handed $seen"

# Nothing of the identity or the query in any log; the edge logged the path.
if grep -rlF -e "$id" -e "$sec" -e "idxnr" "$work/site.log" "$work/nginx-site/logs"; then
  fail "the identity or the query reached a log"
fi
grep -q '^GET /app/quarn5_stats/ 200$' "$work/nginx-site/logs/quarn-site.access.log" ||
  fail "the edge's access log lacks the request: $(cat "$work/nginx-site/logs/quarn-site.access.log")"
echo "PASS"
