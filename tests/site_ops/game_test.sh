#!/usr/bin/env bash
# The real game against a real quarn-site behind nginx, under Xvfb with real
# X events: a player with an activity index of 11 ends a game, clicks
# "Compare with other players online" and "Yes, continue"; the address the
# game opens reaches a stub named xdg-open, first on the game's PATH, which
# fetches it through nginx as a browser would. The page shows rank 1 of 1;
# the withdraw link then removes the player; the identity is in no log of
# the service or of nginx.
# Usage: game_test.sh PATH/TO/quarn PATH/TO/quarn-site SITE_FILE
# Exit 0 pass, 1 fail, 77 skipped.
set -u
quarn=${1:?usage: game_test.sh QUARN QUARN_SITE SITE_FILE}
site_bin=$(realpath "${2:?usage: game_test.sh QUARN QUARN_SITE SITE_FILE}")
site_file=${3:?usage: game_test.sh QUARN QUARN_SITE SITE_FILE}
here=$(cd "$(dirname "$0")" && pwd)
profile_maker=$(dirname "$site_bin")/quarn-profile-maker
work=$(mktemp -d)
source "$here/lib.sh"
source "$here/../../tools/xvfb.sh"
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT
trace=$work/trace.txt
fail() {
  echo "FAIL: $*"
  for f in "$trace" "$work/game.log" "$work/site.log" "$work"/opened/* "$work"/nginx/logs/*; do
    [[ -f $f ]] && { echo "--- $f"; tail -15 "$f"; }
  done
  exit 1
}
skip_without Xvfb xdotool nginx openssl curl python3
[[ -x $profile_maker ]] || fail "no $profile_maker"

# Waits until the trace holds at least n lines matching the pattern (grep -E).
wait_count() {
  local pattern=$1 n=$2 seconds=${3:-10}
  for _ in $(seq $((seconds * 10))); do
    [[ $(grep -cE "$pattern" "$trace" 2>/dev/null) -ge $n ]] && return 0
    sleep 0.1
  done
  fail "fewer than $n lines matching '$pattern' within ${seconds}s"
}
# Waits until the stub has fetched n addresses.
wait_opened() {
  for _ in $(seq 100); do
    [[ -s $work/opened/$1.status ]] && return 0
    sleep 0.1
  done
  fail "the game opened no address $1 within 10 s"
}

start_site "$site_bin" "$work/site.log" --database "sqlite:$work/site.db" --trusted-proxy 127.0.0.1
start_nginx "$site_file" "$site_port"
start_xvfb 221 260 "$work/xvfb.log" || skip "no X display could be started"

# The player: identity and counters in the profile file (which the game
# trusts over its settings at start), the maker's site at the local edge.
id=271828182845904
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
unset QUARN_TRACE DEFAULT_BROWSER BROWSER
mkdir -p "$HOME/Quarn" "$XDG_CONFIG_HOME/Quarn" "$XDG_RUNTIME_DIR" "$work/opened" "$work/bin"
chmod 700 "$XDG_RUNTIME_DIR"
"$profile_maker" $id 8 3 >"$HOME/Quarn/Profil.txt"
printf '[Settings]\nWebHost=https://127.0.0.1:%s\n' "$https_port" >"$XDG_CONFIG_HOME/Quarn/Quarn gen5.ini"

# The browser: saves each address and fetches it (the certificate is the
# test's own).
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
n=\$(ls "$work/opened" | grep -c '\.url\$')
printf '%s\n' "\$1" >"$work/opened/\$n.url"
curl -sk --max-time 10 -o "$work/opened/\$n.html" -w '%{http_code}' "\$1" >"$work/opened/\$n.tmp"
mv "$work/opened/\$n.tmp" "$work/opened/\$n.status"
STUB
chmod +x "$work/bin/xdg-open"

PATH=$work/bin:$PATH QUARN_TRACE=$trace "$quarn" >"$work/game.log" 2>&1 &
game_pid=$!
wait_count '^dialog start$' 1 20
find_main_window
[[ -n $window ]] || fail "the main window did not appear"

# A game abandoned at once: the computer wins, the result dialog opens.
sleep 0.5
xdotool key Return
wait_count '^status It´s your turn, you must set a piece\.$' 1 15
sleep 0.5
xdotool key Escape
wait_count '^dialog yesno ' 1 5
xdotool key y
wait_count '^dialog result ' 1 10
sleep 1

# The result dialog (641 x 292) lies inside the main window at (154, 177);
# clicks are given in the dialog's own coordinates.
click() { xdotool mousemove --window "$window" $((154 + $1)) $((177 + $2)); sleep 0.2; xdotool click 1; }

# Compare, then "Yes, continue" on the panel (at 276, 102 in the dialog).
click 310 88
sleep 0.8
click 300 142
wait_opened 0
rank_url=$(cat "$work/opened/0.url")
[[ $rank_url == "https://127.0.0.1:$https_port/app/quarn5_stats/?"*"&id=$id&"*"&lang=en" ]] ||
  fail "the game opened $rank_url"
[[ $rank_url != *remove=1* ]] || fail "the rank request asks to withdraw: $rank_url"
[[ $(cat "$work/opened/0.status") == 200 ]] || fail "the rank page answered $(cat "$work/opened/0.status")"
page=$(sed -e 's/<[^>]*>/ /g' -e 's/&nbsp;/ /g' "$work/opened/0.html" | tr -s ' \n' ' ')
grep -qiE 'rank 1 of 1|rank:? 1 .*players:? 1' <<<"$page" || fail "the page does not show rank 1 of 1: $page"
echo "rank page: $rank_url"

# The withdraw link (288, 144), then "Yes, continue" again.
sleep 0.5
click 300 150
sleep 0.8
click 300 142
wait_opened 1
withdraw_url=$(cat "$work/opened/1.url")
[[ $withdraw_url == *"&id=$id&"*"&remove=1&lang=en" ]] || fail "the withdraw request was $withdraw_url"
[[ $(cat "$work/opened/1.status") == 200 ]] || fail "the withdraw page answered $(cat "$work/opened/1.status")"
echo "withdraw page: $withdraw_url"
# Nobody is left: another player is rank 1 of 1.
other=123123123123
answer=$(curl -s -H 'Accept: application/json' \
  "http://127.0.0.1:$site_port/app/quarn5_stats/?idxnr=00004&id=$other&sec=$(sec_of $other 4)&lang=en")
grep -q '"rank":1,"players":1' <<<"$answer" || fail "the player was not removed: $answer"

# Continue, Escape: the game ends normally.
xdotool key Return
wait_count '^dialog start$' 2 10
sleep 0.5
xdotool key Escape
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
wait "$game_pid"
status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "the game ended with status $status"

stop_nginx
stop_site
if grep -rlF "$id" "$work/site.log" "$work/nginx/logs"; then
  fail "the identity reached a log of the service or of nginx"
fi
[[ $(grep -c '^GET /app/quarn5_stats/ 200$' "$work/nginx/logs/quarn-site.access.log") -ge 2 ]] ||
  fail "the requests did not go through nginx"
echo "PASS"
