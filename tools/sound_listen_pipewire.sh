#!/usr/bin/env bash
# The listening test's PipeWire session, run by tools/sound_listen.sh inside a
# D-Bus session bus of its own (dbus-run-session) with XDG_RUNTIME_DIR, HOME
# and PULSE_SERVER already pointing into WORK: PipeWire, WirePlumber and
# PipeWire's PulseAudio server (pipewire-pulse) as Debian ships them, headless,
# with a stereo null sink "listen" as the default output.
#   bash tools/sound_listen_pipewire.sh WORK PROGRAM_DIR
set -euo pipefail
work="$1"
program_dir="$2"
tools="$(cd "$(dirname "$0")" && pwd)"
export XDG_STATE_HOME="$HOME/.local/state" XDG_DATA_HOME="$HOME/.local/share"
# No sound card is looked for, nor a desktop's D-Bus services waited for.
export PIPEWIRE_RUNTIME_DIR="$XDG_RUNTIME_DIR" DISABLE_RTKIT=1

servers=()
stop() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop EXIT

pipewire >"$work/pipewire.log" 2>&1 &
servers+=($!)
for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]] && break; sleep 0.1; done
wireplumber >"$work/wireplumber.log" 2>&1 &
servers+=($!)
pipewire-pulse >"$work/pipewire-pulse.log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
  echo "PipeWire's PulseAudio server did not start:"
  cat "$work"/pipewire*.log "$work/wireplumber.log"
  exit 1
fi
pactl load-module module-null-sink sink_name=listen channels=2 rate=44100 >/dev/null
for _ in $(seq 50); do pactl list short sinks | grep -q listen && break; sleep 0.1; done
pactl set-default-sink listen
pactl info | grep -E "^(Server Name|Default Sink)"

timeout 400 /usr/bin/python3 "$tools/sound_listen.py" "$program_dir" --channels 2 \
  --name "PipeWire $(pipewire --version | sed -n 's/.*libpipewire //p' | head -1), pipewire-pulse and WirePlumber, stereo null sink"
