#!/usr/bin/python3
"""Finds the game's window in a screenshot of a desktop and checks what it shows.

  desktop_image.py find SHOT REF
      The window's top-left corner in SHOT, "X Y" in device pixels: where the
      left frame line (REF's, the window's picture from quarn-render at the
      same scale) runs down the window's whole height. Exit 1 when it is not
      there (the window is hidden or covered).
  desktop_image.py title SHOT X Y REF ONEX
      The title bar of the window at X, Y against REF (the picture at the
      window's scale) and against ONEX (the 1x picture) enlarged smoothly to
      REF's size: "rms R rms_enlarged E" (0..255). The icon and the title
      count; the two signs, whose colour the dialogs dim, do not.
  desktop_image.py dialog SHOT X Y SCALE LEFT TOP WIDTH HEIGHT
      Whether a dialog's frame is at LEFT, TOP (logical pixels inside the
      window) with its size: the fraction of the rectangle's border where the
      dialog's own edge row differs from the dimmed window just outside it.
      Prints "edge F".
"""
import sys

import numpy as np
from PIL import Image


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int32)


def find(shot, ref):
    frame = ref[ref.shape[0] // 2, 0]
    height = ref.shape[0]
    match = np.abs(shot - frame).sum(axis=2) <= 6
    # A column of the frame colour the window's height long; its run's top is the window's.
    for x in np.where(match.sum(axis=0) >= height * 0.9)[0]:
        column = match[:, x].astype(np.int8)
        starts = np.where(np.diff(np.concatenate(([0], column))) == 1)[0]
        ends = np.where(np.diff(np.concatenate((column, [0]))) == -1)[0] + 1
        for s, e in zip(starts, ends):
            if e - s >= height * 0.9:
                return int(x), int(s)
    return None


def title(shot, x, y, ref, onex):
    scale = ref.shape[1] / onex.shape[1]
    w, h = int(880 * scale), int(41 * scale)
    window = shot[y:y + h, x:x + w]
    if window.shape[:2] != (h, w):
        return None
    enlarged = np.asarray(Image.fromarray(onex.astype(np.uint8)).resize(
        (ref.shape[1], ref.shape[0]), Image.BICUBIC)).astype(np.int32)
    rms = lambda a: float(np.sqrt(((window - a[:h, :w]) ** 2).mean()))
    return rms(ref), rms(enlarged)


def dialog_edge(shot, x, y, scale, left, top, width, height):
    l, t = x + round(left * scale), y + round(top * scale)
    r, b = l + round(width * scale) - 1, t + round(height * scale) - 1
    if l < 2 or t < 2 or r + 2 >= shot.shape[1] or b + 2 >= shot.shape[0]:
        return 0.0
    differs = lambda a, c: np.abs(a - c).sum(axis=-1) > 24
    sides = [
        differs(shot[t, l:r + 1], shot[t - 2, l:r + 1]),
        differs(shot[b, l:r + 1], shot[b + 2, l:r + 1]),
        differs(shot[t:b + 1, l], shot[t:b + 1, l - 2]),
        differs(shot[t:b + 1, r], shot[t:b + 1, r + 2]),
    ]
    return float(np.concatenate(sides).mean())


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    what, args = argv[1], argv[2:]
    if what == "find":
        found = find(load(args[0]), load(args[1]))
        if not found:
            return 1
        print(*found)
    elif what == "title":
        got = title(load(args[0]), int(args[1]), int(args[2]), load(args[3]), load(args[4]))
        if not got:
            return 1
        print("rms %.2f rms_enlarged %.2f" % got)
    elif what == "dialog":
        shot = load(args[0])
        x, y, scale = int(args[1]), int(args[2]), float(args[3])
        print("edge %.3f" % dialog_edge(shot, x, y, scale, *(int(v) for v in args[4:8])))
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
