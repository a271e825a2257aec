#!/usr/bin/env python3
"""Listens to the game's sounds as a player hears them.

Runs inside the PulseAudio session that tools/sound_listen.sh sets up (a null
sink "listen" kept running by a silent stream). While parec records the sink's
monitor, every sound is played by paplay and by the sound player Quarn_Ext,
started as the game starts it: the number written to "Temporary" "Sound" of the
settings store, then the program run with no arguments. For each sound it
compares the audible span (first to last sample above the noise threshold) and
the delay from the start of the program to the first audible sample, and checks
that the recording holds the sound's own samples. Then two sounds requested
100 ms apart, each by its own player, must both be heard whole.

Usage: sound_listen.py PROGRAM_DIR     (the folder holding Quarn_Ext and sounds/)
Exit status 0 when every check holds.
"""
import array
import os
import subprocess
import sys
import threading
import time
import wave

RATE = 44100
SPAN_RATIO_MIN = 0.9      # Quarn_Ext's audible span against paplay's
DELAY_MAX_S = 0.060       # Quarn_Ext's first audible sample after paplay's
RESIDUAL_MAX = 0.02       # energy left after taking the sound out of the recording
ATTEMPTS = 3              # a sound that misses is measured again (scheduling hiccups)
PAIR_GAP_S = 0.100


class Recorder:
    """parec on the sink's monitor, mono 16-bit, read as it arrives. Every
    chunk's arrival time is kept, so a moment on the monotonic clock maps to a
    sample index: the earliest-arriving chunk fixes the offset."""

    def __init__(self):
        self.proc = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=10", "--device=listen.monitor"], stdout=subprocess.PIPE)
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
                start = now - (len(self.data) // 2) / RATE
                if self.offset is None or start < self.offset:
                    self.offset = start

    def index_at(self, moment):
        with self.lock:
            return round((moment - self.offset) * RATE)

    def samples(self, first, last, timeout=10.0):
        """Samples [first, last), waiting until they have been recorded."""
        deadline = time.monotonic() + timeout
        while True:
            with self.lock:
                if len(self.data) // 2 >= last:
                    return array.array("h", bytes(self.data[2 * first:2 * last]))
            if time.monotonic() > deadline:
                raise RuntimeError("parec stopped recording")
            time.sleep(0.02)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2, path
        return array.array("h", w.readframes(w.getnframes()))


def audible(x, threshold):
    """(first, last) indexes of samples above the threshold, or None."""
    first = next((i for i, v in enumerate(x) if abs(v) > threshold), None)
    if first is None:
        return None
    last = next(i for i in range(len(x) - 1, -1, -1) if abs(x[i]) > threshold)
    return first, last


def loudest_window(ref, length=512):
    """The start of ref's loudest stretch of `length` samples (its most telling part)."""
    starts = range(0, max(1, len(ref) - length), length // 4)
    return max(starts, key=lambda k: energy(ref[k:k + length]))


def locate(x, ref, lo, hi, step=1, length=512):
    """The lag of ref in x within [lo, hi] where ref's loudest stretch fits x
    best (normalised correlation); searched every `step` samples, then refined."""
    k = loudest_window(ref, length)
    probe = ref[k:k + length]

    def score(lag):
        seg = x[lag + k:lag + k + length]
        return sum(a * b for a, b in zip(seg, probe)) / max(1.0, energy(seg)) ** 0.5

    lo, hi = max(0, lo), min(hi, len(x) - k - length)
    if hi < lo:
        return lo
    best = max(range(lo, hi + 1, step), key=score)
    return max(range(max(lo, best - step), min(hi, best + step) + 1), key=score)


def subtract(x, ref, lag):
    """x with ref taken out at lag (gain fitted), as a list of floats."""
    seg = x[lag:lag + len(ref)]
    rr = sum(v * v for v in ref)
    gain = sum(a * b for a, b in zip(seg, ref)) / rr if rr else 0.0
    out = [float(v) for v in x]
    for k, v in enumerate(ref):
        if lag + k < len(out):
            out[lag + k] -= gain * v
    return out, gain


def energy(x):
    return sum(v * v for v in x)


class Session:
    def __init__(self, program_dir):
        self.dir = os.path.abspath(program_dir)
        self.player = os.path.join(self.dir, "Quarn_Ext")
        self.rec = Recorder()
        config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
        self.ini = os.path.join(config, "Quarn", "Quarn gen5.ini")
        os.makedirs(os.path.dirname(self.ini), exist_ok=True)
        self.sounds = {n: read_wav(self.wav(n)) for n in range(1, 17)}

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
            cmd = ["paplay", self.wav(n)]
        else:
            self.write_sound(n)
            cmd = [self.player]
        moment = time.monotonic()
        return moment, subprocess.Popen(cmd)

    def listen(self, kind, n):
        """Plays sound n one way; returns the figures of what was recorded."""
        seconds = len(self.sounds[n]) / RATE
        moment, proc = self.start(kind, n)
        proc.wait(timeout=10)
        ran = time.monotonic() - moment
        time.sleep(0.15)
        begin = self.rec.index_at(moment)
        x = self.rec.samples(begin, begin + round((max(seconds, ran) + 0.5) * RATE))
        span = audible(x, self.threshold)
        result = {"ran": ran, "rc": proc.returncode, "heard": span is not None,
                  "span": 0.0, "delay": None, "residual": 1.0}
        if span:
            first, last = span
            result["span"] = (last - first + 1) / RATE
            result["delay"] = first / RATE
            ref = self.sounds[n]
            onset = audible(ref, self.threshold)[0]
            lag = locate(x, ref, first - onset - 48, first - onset + 48)
            rest, _ = subtract(x, ref, lag)
            result["residual"] = energy(rest) / max(1.0, energy(x))
        return result

    def noise_floor(self):
        begin = self.rec.index_at(time.monotonic())
        quiet = self.rec.samples(begin, begin + RATE // 2)
        floor = max(abs(v) for v in quiet)
        # Well above the floor, far below the sounds (-60 dB full scale at least).
        self.threshold = max(4 * floor, 32)
        return floor


def single_sounds(s):
    print("sound  paplay span  Quarn_Ext span  ratio  paplay delay  Quarn_Ext delay  later by  residual  ran")
    failures = []
    for n in range(1, 17):
        for _ in range(ATTEMPTS):
            ref = s.listen("paplay", n)
            ext = s.listen("Quarn_Ext", n)
            ratio = ext["span"] / ref["span"] if ref["span"] else 0.0
            later = (ext["delay"] - ref["delay"]) if ext["heard"] and ref["heard"] else None
            problems = []
            if not ref["heard"]:
                problems.append("paplay not heard")
            if not ext["heard"]:
                problems.append("not heard")
            if ratio < SPAN_RATIO_MIN:
                problems.append("cut")
            if later is not None and later > DELAY_MAX_S:
                problems.append("late")
            if ext["residual"] > RESIDUAL_MAX:
                problems.append("not the sound's own samples")
            if ext["rc"] != 0:
                problems.append("exit status %d" % ext["rc"])
            ms = lambda v: "%6.0f ms" % (1000 * v) if v is not None else "     -   "
            print("%5d  %8.3f s   %10.3f s    %5.2f  %11s  %14s  %8s  %8.4f  %4.0f ms%s" % (
                n, ref["span"], ext["span"], ratio, ms(ref["delay"]), ms(ext["delay"]), ms(later),
                ext["residual"], 1000 * ext["ran"],
                ("  <- " + ", ".join(problems)) if problems else ""), flush=True)
            if not problems:
                break
        else:
            failures.append("sound %d: %s" % (n, ", ".join(problems)))
    return failures


def two_sounds(s, a, b):
    """Sound a, then sound b 100 ms later, each by its own player as the game
    starts them; both must be heard whole."""
    ref_a, ref_b = s.sounds[a], s.sounds[b]
    t0, pa = s.start("Quarn_Ext", a)
    time.sleep(max(0.0, t0 + PAIR_GAP_S - time.monotonic()))
    t1, pb = s.start("Quarn_Ext", b)
    pa.wait(timeout=10)
    pb.wait(timeout=10)
    time.sleep(0.15)
    begin = s.rec.index_at(t0)
    x = s.rec.samples(begin, begin + round((max(len(ref_a), len(ref_b)) / RATE + PAIR_GAP_S + 0.8) * RATE))
    # Each sound is looked for where its player could have started it: from
    # its start to 300 ms later.
    reach = round(0.3 * RATE)
    lag_a = locate(x, ref_a, 0, reach, step=2)
    rest, gain_a = subtract(x, ref_a, lag_a)
    lag_b = locate(rest, ref_b, s.rec.index_at(t1) - begin, s.rec.index_at(t1) - begin + reach, step=2)
    rest, gain_b = subtract(rest, ref_b, lag_b)
    residual = energy(rest) / max(1.0, energy(x))
    gap = (lag_b - lag_a) / RATE
    print("two sounds %d then %d requested %.0f ms apart: heard %.0f ms apart, at %.2f and %.2f of their "
          "level, residual %.4f" % (a, b, 1000 * (t1 - t0), 1000 * gap, gain_a, gain_b, residual))
    problems = []
    if residual > RESIDUAL_MAX or not 0.9 < gain_a < 1.1 or not 0.9 < gain_b < 1.1:
        problems.append("two sounds %d, %d: not both heard whole" % (a, b))
    if pa.returncode or pb.returncode:
        problems.append("two sounds %d, %d: a player failed" % (a, b))
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    s = Session(sys.argv[1])
    try:
        floor = s.noise_floor()
        print("noise floor %d, threshold %d (of 32767)" % (floor, s.threshold))
        failures = single_sounds(s)
        # The computer's placement right after the player's; a slide after a
        # placement; the longest sound with a click on top.
        for a, b in ((2, 4), (3, 7), (14, 1)):
            for _ in range(ATTEMPTS):
                problems = two_sounds(s, a, b)
                if not problems:
                    break
            failures += problems
    finally:
        s.rec.stop()
    for f in failures:
        print("FAIL:", f)
    print("sound listening test:", "FAILED" if failures else "passed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
