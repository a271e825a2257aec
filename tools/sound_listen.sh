#!/usr/bin/env bash
# The sound test that listens: a PulseAudio server of its own (a null sink
# kept running by a silent stream, in a temporary runtime folder) on which
# tools/sound_listen.py plays every sound through Quarn_Ext and paplay while
# recording the sink's monitor. Runs as root too (the server warns and goes on).
#   bash tools/sound_listen.sh [PROGRAM_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
program_dir="$(realpath "${1:-build}")"
[[ -x "$program_dir/Quarn_Ext" ]] || { echo "no sound player in $program_dir"; exit 1; }

work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
silent=""
stop() {
  [[ -n "$silent" ]] && kill "$silent" 2>/dev/null || true
  pulseaudio --kill 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT

pulseaudio --daemonize=yes --exit-idle-time=-1 -n --system=false --realtime=no --high-priority=no \
  --disallow-module-loading=yes --log-target="file:$work/pulse.log" \
  --load="module-native-protocol-unix auth-anonymous=1" \
  --load="module-null-sink sink_name=listen rate=44100 norewinds=1"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "the sound server did not start:"; cat "$work/pulse.log"; exit 1; }

# A silent stream keeps the sink, and so its monitor, running all along. Its
# short latency keeps the sink close to real time; as the sink never rewinds,
# the monitor records exactly what was mixed (a rewind would drop the start
# of a new stream from the recording).
pacat --playback --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 --device=listen </dev/zero &
silent=$!

timeout 300 python3 tools/sound_listen.py "$program_dir"
