#!/usr/bin/python3
"""Listens to the game's sounds as a player hears them.

Runs inside a sound server session that tools/sound_listen.sh sets up (a
PulseAudio server, or PipeWire speaking its protocol, with a null sink
"listen"). While parec records the sink's monitor, every sound is played by
paplay, the reference, and by the sound player Quarn_Ext, started as the game
starts it: the number written to "Temporary" "Sound" of the settings store,
then the program run with no arguments.

Each recording is matched against the sound's WAV file by a full
cross-correlation, which gives the moment the sound started and its level;
the audible span (first to last sample above the noise threshold) tells
whether it was heard to its end. For each sound, in the same run:
 - paplay's recording must hold the whole WAV (else the session itself does
   not play sounds whole and nothing can be judged);
 - Quarn_Ext's audible span is at least 0.95 of paplay's, it starts at most
   60 ms after paplay does, at paplay's level, and what is left after taking
   the sound out of the recording is next to nothing.
Then pairs of sounds requested 100 ms apart, each by its own player, must
both be heard whole.

With --long-buffer the monitor is read as a desktop's recorder or level meter
reads it, in parec's default blocks of 2 s, which keeps the sink at its long
default latency between sounds: a stream asking for a short buffer then
starts only once the sink has played what it holds, up to 2 s late, and a
player that ends at a fixed moment cuts the long sounds short.

Usage: sound_listen.py PROGRAM_DIR [--channels N] [--long-buffer] [--name TEXT] [--sounds N-M]
Exit status 0 when every check holds.
"""
import argparse
import os
import subprocess
import sys
import threading
import time
import wave

import numpy as np

RATE = 44100
SPAN_RATIO_MIN = 0.95     # Quarn_Ext's audible span against paplay's
WAV_SPAN_MIN = 0.95       # paplay's audible span against the WAV's own ...
WAV_SPAN_SLACK_S = 0.025  # ... less what a PulseAudio sink that rewinds skips of a starting stream
SETTLE_S = 0.040          # the start of a sound left out of the residual, for the same reason
DELAY_MAX_S = 0.060       # Quarn_Ext's start after paplay's
LEVEL_TOLERANCE = 0.10    # Quarn_Ext's level against paplay's
TAIL_ENERGY_MIN = 0.8     # a paired sound's second half against paplay's ...
TAIL_SHARE_MIN = 0.01     # ... where that half holds this share of the sound's energy
RESIDUAL_MAX = 0.05       # energy left after taking the sound out of the recording
ATTEMPTS = 3              # a sound that misses is measured again (scheduling hiccups)
PAIR_GAP_S = 0.100
PAIRS = ((2, 4), (3, 7), (14, 1))  # placements in a row; a slide after a placement; a click on the longest


class Recorder:
    """parec on the sink's monitor, 16-bit in the sink's channels, read as it
    arrives and kept as mono (the channels' mean). Every chunk's arrival time
    is kept, so a moment on the monotonic clock maps to a sample index: the
    earliest-arriving chunk fixes the offset. In short blocks (10 ms), or in
    parec's default ones (2 s) as a desktop's recorder or level meter reads a
    monitor: that keeps an otherwise idle PulseAudio sink at its long default
    latency."""

    def __init__(self, channels, long_blocks):
        self.channels = channels
        self.frame = 2 * channels
        latency = [] if long_blocks else ["--latency-msec=10"]
        self.proc = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=%d" % channels,
             "--device=listen.monitor"] + latency, stdout=subprocess.PIPE)
        self.data = bytearray()
        self.offset = None  # monotonic time of sample 0
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        # parec may take a while to connect: wait until it records steadily.
        self.samples(0, RATE // 4, timeout=20)

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            now = time.monotonic()
            if not chunk:
                return
            with self.lock:
                self.data += chunk
                start = now - (len(self.data) // self.frame) / RATE
                if self.offset is None or start < self.offset:
                    self.offset = start

    def index_at(self, moment):
        with self.lock:
            return round((moment - self.offset) * RATE)

    def samples(self, first, last, timeout=10.0):
        """Frames [first, last) as mono floats (full scale 1), waiting until
        they have been recorded."""
        first = max(0, first)
        deadline = time.monotonic() + timeout
        while True:
            with self.lock:
                if len(self.data) // self.frame >= last:
                    raw = bytes(self.data[self.frame * first:self.frame * last])
                    break
            if time.monotonic() > deadline:
                raise RuntimeError("parec stopped recording")
            time.sleep(0.02)
        x = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0
        return x.reshape(-1, self.channels).mean(axis=1)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == RATE, path
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0


def audible(x, threshold):
    """(first, last) indexes of samples above the threshold, or None."""
    loud = np.flatnonzero(np.abs(x) > threshold)
    return (int(loud[0]), int(loud[-1])) if loud.size else None


def span_of(x, threshold):
    s = audible(x, threshold)
    return (s[1] - s[0] + 1) / RATE if s else 0.0


def correlation(x, ref):
    """The cross-correlation of x with ref at every lag 0 .. len(x)-len(ref)
    (ref wholly inside x), by FFT."""
    n = len(x) + len(ref)
    size = 1 << (n - 1).bit_length()
    c = np.fft.irfft(np.fft.rfft(x, size) * np.conj(np.fft.rfft(ref, size)), size)
    return c[:max(1, len(x) - len(ref) + 1)]


def locate(x, ref, lo=0, hi=None):
    """The lag of ref in x within [lo, hi] where x holds the most of it (the
    highest full correlation), and ref's level there (the least-squares gain)."""
    c = correlation(x, ref)
    hi = len(c) - 1 if hi is None else min(hi, len(c) - 1)
    lo = max(0, min(lo, hi))
    lag = lo + int(np.argmax(c[lo:hi + 1]))
    return lag, c[lag] / float(ref @ ref)


def pieces(x, ref, lag, gain, piece=round(0.02 * RATE), reach=round(0.012 * RATE)):
    """ref matched to x piece by piece around lag: for each stretch of
    `piece` samples its own lag within `reach` of lag (a sink that rewinds
    may skip or repeat a few ms of a starting stream) and its own gain.
    Returns [(start in ref, lag, gain)]; quiet stretches get gain's lag and 0."""
    out = []
    loudest = max(energy(ref[k:k + piece]) for k in range(0, len(ref), piece))
    for k in range(0, len(ref), piece):
        r = ref[k:k + piece]
        rr = energy(r)
        if rr < 1e-4 * loudest:
            out.append((k, lag, 0.0))
            continue
        lo = max(0, lag + k - reach)
        seg = x[lo:lag + k + reach + len(r)]
        if len(seg) < len(r):
            out.append((k, lag, 0.0))
            continue
        # The lag that leaves the least of the stretch (least squares).
        c = correlation(seg, r)
        run = np.concatenate(([0.0], np.cumsum(seg * seg)))
        left = run[len(r):len(r) + len(c)] - run[:len(c)] - np.maximum(c, 0.0) ** 2 / rr
        best = int(np.argmin(left))
        out.append((k, lo + best - k, c[best] / rr))
    return out


def take_out_whole(x, ref, lag, gain):
    """x with ref taken out at lag and gain."""
    rest = x.copy()
    end = min(len(x), lag + len(ref))
    rest[lag:end] -= gain * ref[:end - lag]
    return rest


def take_out(x, ref, lag, gain):
    """x with ref taken out, matched piece by piece around lag and gain."""
    rest = x.copy()
    piece = round(0.02 * RATE)
    for k, at, g in pieces(x, ref, lag, gain, piece):
        if g <= 0:
            continue
        begin, end = at + k, min(len(x), at + k + piece, at + len(ref))
        if begin >= 0 and end > begin:
            rest[begin:end] -= g * ref[k:k + end - begin]
    return rest


def level_of(x, ref, lag, gain):
    """ref's level in x: the median of its loud stretches' gains, which a
    skip of a few ms at the start does not move."""
    gains = [g for _, _, g in pieces(x, ref, lag, gain) if g != 0.0]
    return float(np.median(gains)) if gains else 0.0


def energy(x):
    return float(x @ x)


class Session:
    def __init__(self, program_dir, channels, long_buffer):
        self.dir = os.path.abspath(program_dir)
        self.player = os.path.join(self.dir, "Quarn_Ext")
        self.rec = Recorder(channels, long_buffer)
        config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
        self.ini = os.path.join(config, "Quarn", "Quarn gen5.ini")
        os.makedirs(os.path.dirname(self.ini), exist_ok=True)
        self.sounds = {n: read_wav(self.wav(n)) for n in range(1, 17)}
        self.lead = round(0.05 * RATE)  # recorded before each start, for a player quicker than the clock
        self.reference = {}  # sound -> paplay's figures in this run
        # A PulseAudio sink running with a long buffer starts a stream that
        # asks for a short one (as the player does) only once it has played
        # what it holds, up to 2 s later. There paplay asks for the player's
        # 50 ms buffer too: with its own long one the sink would mix it in at
        # once by rewinding, and a monitor read in long blocks keeps what it
        # had before the rewind, so paplay's short sounds were not recorded
        # at all and its long ones lost up to their first second.
        self.paplay_options = ["--latency-msec=50"] if long_buffer else []
        self.late_max = 2.3 if long_buffer else 0.3  # how late a pair's sound may start

    def wav(self, n):
        return os.path.join(self.dir, "sounds", "%d.wav" % n)

    def write_sound(self, n):
        # The store as the game leaves it: the whole file replaced at once.
        tmp = self.ini + ".new"
        with open(tmp, "w") as f:
            f.write("[Temporary]\nSound=%d\n" % n)
        os.replace(tmp, self.ini)

    def start(self, kind, n):
        """Starts paplay or the game's way of playing sound n; returns
        (start moment, process)."""
        if kind == "paplay":
            cmd = ["paplay"] + self.paplay_options + [self.wav(n)]
        else:
            self.write_sound(n)
            cmd = [self.player]
        moment = time.monotonic()
        return moment, subprocess.Popen(cmd)

    def record(self, moment, seconds):
        begin = self.rec.index_at(moment) - self.lead
        return self.rec.samples(begin, begin + round(seconds * RATE))

    def listen(self, kind, n):
        """Plays sound n one way; returns the figures of what was recorded."""
        ref = self.sounds[n]
        moment, proc = self.start(kind, n)
        proc.wait(timeout=10)
        ran = time.monotonic() - moment
        time.sleep(0.15)
        x = self.record(moment, max(len(ref) / RATE, ran) + 0.6)
        lag, gain = locate(x, ref)
        result = {"ran": ran, "rc": proc.returncode, "span": span_of(x, self.threshold),
                  "start": (lag - self.lead) / RATE, "gain": gain, "residual": 1.0}
        if result["span"]:
            # A PulseAudio sink that rewinds garbles the first few ms of a
            # starting stream, whichever player it comes from (it skips or
            # repeats a few ms, which moves the rest): the sound's own samples
            # are looked for after them, as one piece or piece by piece,
            # whichever explains the recording better.
            after = lag + round(SETTLE_S * RATE)
            left = lambda rest: energy(rest[after:]) / max(1e-12, energy(x[after:]))
            level = level_of(x, ref, lag, gain)
            result["residual"], result["gain"] = min(
                (left(take_out_whole(x, ref, lag, gain)), gain), (left(take_out(x, ref, lag, level)), level))
        return result

    def noise_floor(self):
        quiet = self.record(time.monotonic(), 0.5)
        floor = float(np.max(np.abs(quiet)))
        # Well above the floor, far below the sounds (-60 dB full scale at least).
        self.threshold = max(4 * floor, 0.001)
        return floor


def ms(v):
    return "%5.0f ms" % (1000 * v) if v is not None else "    -   "


def single_sounds(s):
    print("sound    WAV  paplay  Quarn_Ext  ratio  paplay start  Quarn_Ext start  later by  level  residual  ran")
    failures = []
    for n in s.numbers:
        for _ in range(ATTEMPTS):
            ref = s.listen("paplay", n)
            # What the WAV itself spans at the level paplay was heard at.
            wav_span = span_of(s.sounds[n] * max(ref["gain"], 0.0), s.threshold)
            ext = s.listen("Quarn_Ext", n)
            ratio = ext["span"] / ref["span"] if ref["span"] else 0.0
            later = ext["start"] - ref["start"]
            level = ext["gain"] / ref["gain"] if ref["gain"] > 0 else 0.0
            problems = []
            if not ref["span"] or ref["span"] < WAV_SPAN_MIN * wav_span - WAV_SPAN_SLACK_S:
                problems.append("paplay not heard whole")
            if not ext["span"]:
                problems.append("not heard")
            elif ratio < SPAN_RATIO_MIN:
                problems.append("cut")
            if ext["span"] and later > DELAY_MAX_S:
                problems.append("late")
            if ext["span"] and abs(level - 1) > LEVEL_TOLERANCE:
                problems.append("level")
            if ext["span"] and ext["residual"] > RESIDUAL_MAX:
                problems.append("not the sound's own samples")
            if ext["rc"] != 0:
                problems.append("exit status %d" % ext["rc"])
            print("%5d  %5.3f   %5.3f      %5.3f   %4.2f  %12s  %15s  %8s  %5.2f  %8.4f  %4.0f ms%s" % (
                n, wav_span, ref["span"], ext["span"], ratio, ms(ref["start"]), ms(ext["start"]), ms(later),
                level, ext["residual"], 1000 * ext["ran"],
                ("  <- " + ", ".join(problems)) if problems else ""), flush=True)
            if not problems:
                s.reference[n] = ref
                break
        else:
            s.reference[n] = ref
            failures.append("sound %d: %s" % (n, ", ".join(problems)))
    return failures


def pair_recording(s, kind, a, b):
    """Sound a, then sound b 100 ms later, each by its own player; returns
    the recording from a's start, the moment b was asked for (in samples
    from there) and whether both players ended well."""
    t0, pa = s.start(kind, a)
    time.sleep(max(0.0, t0 + PAIR_GAP_S - time.monotonic()))
    t1, pb = s.start(kind, b)
    pa.wait(timeout=10)
    pb.wait(timeout=10)
    time.sleep(0.15)
    x = s.record(t0, max(len(s.sounds[a]), len(s.sounds[b])) / RATE + PAIR_GAP_S + s.late_max + 0.5)
    return x, s.lead + round((t1 - t0) * RATE), pa.returncode == 0 and pb.returncode == 0


def pair_figures(s, x, at_b, a, b):
    """Where sounds a and b start in x (full correlation: a from 50 ms
    before its request to s.late_max after, b likewise once a is taken out), and
    the energy of the second half of each one's audible span."""
    early, reach = round(0.05 * RATE), round(s.late_max * RATE)
    ref_a, ref_b = s.sounds[a], s.sounds[b]
    lag_a, gain_a = locate(x, ref_a, s.lead - early, s.lead + reach)
    lag_b, gain_b = locate(take_out_whole(x, ref_a, lag_a, gain_a), ref_b, at_b - early, at_b + reach)
    # Each half measured with the other sound taken out, as the two overlap.
    tails = []
    for ref, lag, rest in ((ref_a, lag_a, take_out_whole(x, ref_b, lag_b, gain_b)),
                           (ref_b, lag_b, take_out_whole(x, ref_a, lag_a, gain_a))):
        first, last = audible(ref, s.threshold)
        half = (first + last) // 2
        # A click's second half holds next to none of its energy, too little
        # to tell from what is left of the other sound: not measured.
        if energy(ref[half:]) < TAIL_SHARE_MIN * energy(ref):
            tails.append(None)
            continue
        tails.append(energy(rest[lag + half:lag + last + round(0.02 * RATE)]))
    return lag_a, lag_b, tails


def two_sounds(s, a, b):
    """Sound a, then sound b 100 ms later, each by its own player as the game
    starts them, against paplay doing the same: both must be heard to their
    ends, no quieter than paplay's."""
    xr, at_r, _ = pair_recording(s, "paplay", a, b)
    xq, at_q, ended = pair_recording(s, "Quarn_Ext", a, b)
    ref_a, ref_b, ref_tails = pair_figures(s, xr, at_r, a, b)
    lag_a, lag_b, tails = pair_figures(s, xq, at_q, a, b)
    span = span_of(xq, s.threshold) / max(1e-9, span_of(xr, s.threshold))
    level = (energy(xq) / max(1e-12, energy(xr))) ** 0.5
    # A sound cut short takes the energy of its second half with it.
    kept = [t / max(1e-12, r) if t is not None else None for t, r in zip(tails, ref_tails)]
    shown = ["%.2f" % k if k is not None else "-" for k in kept]
    print("two sounds %2d then %2d, 100 ms apart: heard %3.0f ms apart (paplay %3.0f); span %.2f, level %.2f, "
          "second halves %s and %s of paplay's" % (
              a, b, 1000 * (lag_b - lag_a) / RATE, 1000 * (ref_b - ref_a) / RATE, span, level, shown[0], shown[1]),
          flush=True)
    problems = []
    # Only what is missing counts against the pair: a rewinding sink garbles
    # the start of a stream for either player, and when paplay's two clicks
    # lose more of theirs, the player's pair reads louder without anything of
    # it being cut.
    if (span < SPAN_RATIO_MIN or level < 1 - LEVEL_TOLERANCE
            or any(k is not None and k < TAIL_ENERGY_MIN for k in kept)):
        problems.append("two sounds %d, %d: not both heard whole" % (a, b))
    if not ended:
        problems.append("two sounds %d, %d: a player failed" % (a, b))
    return problems


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("program_dir")
    parser.add_argument("--channels", type=int, default=1, help="the sink's channels")
    parser.add_argument("--name", default="", help="the session's name in the report")
    parser.add_argument("--long-buffer", action="store_true",
                        help="record the monitor in parec's default blocks, which keep the sink's buffer long")
    parser.add_argument("--sounds", default="1-16", help="the sounds to play one by one, N or N-M")
    args = parser.parse_args()
    s = Session(args.program_dir, args.channels, args.long_buffer)
    a, _, b = args.sounds.partition("-")
    s.numbers = range(int(a), int(b or a) + 1)
    try:
        floor = s.noise_floor()
        print("%s: noise floor %.5f, threshold %.5f of full scale" % (args.name or "session", floor, s.threshold))
        failures = single_sounds(s)
        for a, b in PAIRS:
            for _ in range(ATTEMPTS):
                problems = two_sounds(s, a, b)
                if not problems:
                    break
            failures += problems
    finally:
        s.rec.stop()
    for f in failures:
        print("FAIL:", f)
    print("sound listening test%s:" % (" on " + args.name if args.name else ""), "FAILED" if failures else "passed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
