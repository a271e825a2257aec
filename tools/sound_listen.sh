#!/usr/bin/env bash
# The sound test that listens: on sound servers of its own, each in a
# temporary runtime and home folder with a null sink "listen", it runs
# tools/sound_listen.py, which plays every sound through Quarn_Ext and paplay
# while recording the sink's monitor.
#   pulse-mono, pulse-stereo  a PulseAudio server, its null sink with its
#                             default settings (it rewinds, as a sound card does)
#   pulse-long                the same, mono, its monitor recorded in parec's
#                             default blocks of 2 s as a desktop's recorder or
#                             level meter does: the sink keeps its long default
#                             latency and starts the player's stream up to 2 s late
#   pipewire                  PipeWire with its PulseAudio server and
#                             WirePlumber, on a D-Bus session bus of its own
# Runs as root too (the servers warn and go on).
#   bash tools/sound_listen.sh [PROGRAM_DIR [SESSION...]]   (default: build, all four)
set -euo pipefail
cd "$(dirname "$0")/.."
program_dir="$(realpath "${1:-build}")"
shift || true
sessions=("$@")
((${#sessions[@]})) || sessions=(pulse-mono pulse-stereo pulse-long pipewire)
[[ -x "$program_dir/Quarn_Ext" ]] || { echo "no sound player in $program_dir"; exit 1; }
python=/usr/bin/python3  # Debian's, with python3-numpy
tools="$(pwd)/tools"

# Everything a session needs, in a folder of its own: its servers find each
# other there and nowhere else.
new_session() {
  work="$(mktemp -d)"
  export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  unset DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE PULSE_SINK PULSE_SOURCE
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$XDG_CONFIG_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
}

wait_for_server() {
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "the sound server did not start:"
  cat "$work"/*.log
  return 1
}

listen() {
  timeout 400 "$python" "$tools/sound_listen.py" "$program_dir" "$@"
}

pulse_session() {
  local channels="$1"
  shift
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --system=false --realtime=no --high-priority=no \
    --disallow-module-loading=yes --log-target="file:$work/pulse.log" \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-null-sink sink_name=listen rate=44100 channels=$channels" &
  server=$!
  wait_for_server
  listen --channels "$channels" --name "PulseAudio, null sink of $channels channel(s)${1:+, $1}" "${@:2}"
}

run_session() {
  (
    # Each session in a subshell: its folder, its servers and its variables
    # are gone when it ends, however it ends.
    server=""
    new_session
    trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
    case "$1" in
      pulse-mono) pulse_session 1 ;;
      pulse-stereo) pulse_session 2 ;;
      pulse-long) pulse_session 1 "its monitor recorded in 2 s blocks" --long-buffer ;;
      # WirePlumber wants a session bus: one of its own, gone with the script.
      pipewire) dbus-run-session -- bash "$tools/sound_listen_pipewire.sh" "$work" "$program_dir" ;;
      *) echo "unknown session $1"; exit 2 ;;
    esac
  )
}

# The long-buffer session spends most of its time waiting for its sink: it
# runs beside the others, on a server of its own, and its report follows
# theirs.
failed=()
long=""
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
for session in "${sessions[@]}"; do
  [[ "$session" == pulse-long ]] || continue
  run_session pulse-long >"$logs/pulse-long" 2>&1 &
  long=$!
done
for session in "${sessions[@]}"; do
  [[ "$session" == pulse-long ]] && continue
  run_session "$session" || failed+=("$session")
done
if [[ -n "$long" ]]; then
  status=0
  wait "$long" || status=$?
  cat "$logs/pulse-long"
  ((status == 0)) || failed+=(pulse-long)
fi
if ((${#failed[@]})); then
  echo "sound listening test failed on: ${failed[*]}"
  exit 1
fi
echo "sound listening test passed on: ${sessions[*]}"
