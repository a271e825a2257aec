#!/usr/bin/env bash
# quarn-site's pages in a real headless Chromium (tests/site_ops/browser,
# puppeteer-core as pinned in its package-lock.json): a service with several
# players, each page in both languages at 360 px, screenshots of the
# statistics, privacy, product and updates pages in both languages.
# Usage: browser_test.sh PATH/TO/quarn-site [SCREENSHOT_DIR]
# Exit 0 pass, 1 fail, 77 skipped.
set -u
site_bin=$(realpath "${1:?usage: browser_test.sh QUARN_SITE [SCREENSHOT_DIR]}")
here=$(cd "$(dirname "$0")" && pwd)
shots=${2:-$(dirname "$site_bin")/site-screenshots}
work=$(mktemp -d)
source "$here/lib.sh"
trap 'stop_all; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- service log"; tail -20 "$work/site.log"; exit 1; }
skip_without node curl python3
[[ -x /usr/bin/chromium || -n ${CHROMIUM:-} ]] || skip "/usr/bin/chromium is not installed"
[[ -d $here/browser/node_modules/puppeteer-core ]] ||
  skip "puppeteer-core is not installed (npm ci --prefix tests/site_ops/browser)"

start_site "$site_bin" "$work/site.log" --database "sqlite:$work/site.db" --rate-limit 0 \
  --operator "The Quarn developers, quarn@example.org"
base=http://127.0.0.1:$site_port

# Twelve players over the chart's buckets; the one looked at has index 12.
rank() {  # rank ID IDX
  local code
  code=$(curl -s -o /dev/null -w '%{http_code}' \
    "$base/app/quarn5_stats/?idxnr=$(printf %05d "$2")&id=$1&sec=$(sec_of "$1" "$2")&lang=en")
  [[ $code == 200 ]] || fail "seeding player $1 at index $2 answered $code"
}
i=0
for idx in 1 1 2 3 4 7 15 15 30 75 250 12000; do
  i=$((i + 1))
  rank "$((900000000000000 + i * 7919))" "$idx"
done
me=314159265358979
rank $me 12
gone_en=900000000007919
gone_de=900000000015838

stats() { echo "/app/quarn5_stats/?idxnr=00012&id=$me&sec=$(sec_of $me 12)&lang=$1"; }
withdraw() { echo "/app/quarn5_stats/?idxnr=00007&id=$1&sec=$(sec_of "$1" 7)&remove=1&lang=$2"; }
cat >"$work/pages.json" <<JSON
[
  {"name": "statistics-en", "path": "$(stats en)", "lang": "en", "chart": true, "shot": true},
  {"name": "statistics-de", "path": "$(stats de)", "lang": "de", "chart": true, "shot": true},
  {"name": "privacy-en", "path": "/privacy.php", "lang": "en", "shot": true},
  {"name": "privacy-de", "path": "/datenschutz.php", "lang": "de", "shot": true},
  {"name": "product-en", "path": "/quarn/en.php", "lang": "en", "pictures": 2, "shot": true},
  {"name": "product-de", "path": "/quarn/", "lang": "de", "pictures": 2, "shot": true},
  {"name": "updates-en", "path": "/updates/en.php", "lang": "en", "texts": ["5.02"], "shot": true},
  {"name": "updates-de", "path": "/updates/", "lang": "de", "texts": ["5.02"], "shot": true},
  {"name": "withdraw-en", "path": "$(withdraw $gone_en en)", "lang": "en", "shot": false},
  {"name": "withdraw-de", "path": "$(withdraw $gone_de de)", "lang": "de", "shot": false}
]
JSON
node "$here/browser/pages_test.mjs" "$base" "$work/pages.json" "$shots" || fail "the pages did not pass in the browser"
stop_site
echo "screenshots in $shots"
echo "PASS"
