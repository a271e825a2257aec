#!/usr/bin/env bash
# The systemd unit and the configuration file of the quarn-site package:
# systemd accepts the unit, its exposure stays low (systemd-analyze security,
# offline), and the service starts with the packaged configuration file.
# Usage: unit_test.sh UNIT_FILE PATH/TO/quarn-site CONFIG_FILE
# Exit 0 pass, 1 fail, 77 skipped.
set -u
unit=${1:?usage: unit_test.sh UNIT QUARN_SITE CONFIG}
site_bin=$(realpath "${2:?usage: unit_test.sh UNIT QUARN_SITE CONFIG}")
config=${3:?usage: unit_test.sh UNIT QUARN_SITE CONFIG}
work=$(mktemp -d)
source "$(dirname "$0")/lib.sh"
trap 'stop_all; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [[ -f $work/site.log ]] && cat "$work/site.log"; exit 1; }
skip_without systemd-analyze curl python3

# The unit as installed, but starting the binary of this build.
grep -q '^ExecStart=/usr/bin/quarn-site --config /etc/quarn-site.conf$' "$unit" || fail "unexpected ExecStart"
sed "s#^ExecStart=/usr/bin/quarn-site #ExecStart=$site_bin #" "$unit" >"$work/quarn-site.service"
systemd-analyze verify --man=no "$work/quarn-site.service" >"$work/verify.log" 2>&1 ||
  fail "systemd-analyze verify: $(cat "$work/verify.log")"
for setting in User=quarn-site ProtectSystem=strict StateDirectory=quarn-site NoNewPrivileges=yes PrivateTmp=yes; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
# systemd's own rating from 0 (locked down) to 10 (exposed); 2.0 at most.
systemd-analyze security --offline=true --threshold=20 "$work/quarn-site.service" >"$work/security.log" 2>&1 ||
  fail "exposure too high: $(grep -i 'overall exposure' "$work/security.log")"
echo "$(grep -i 'overall exposure' "$work/security.log")"

# The configuration file holds only keys the service knows, with good values,
# and sets the trusted proxy; the service starts with it (the listening
# address and the database moved into this test's folder).
grep -qx 'trusted-proxy 127.0.0.1' "$config" || fail "the configuration does not trust the local proxy"
"$site_bin" --config "$config" --version >"$work/version.log" 2>&1 || fail "the configuration is refused: $(cat "$work/version.log")"
start_site "$site_bin" "$work/site.log" --config "$config" --database "sqlite:$work/site.db"
code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$site_port/healthz")
[[ $code == 200 ]] || fail "/healthz answered $code with the packaged configuration"
stop_site
echo "PASS"
