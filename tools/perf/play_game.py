#!/usr/bin/env python3
"""Plays one game of the running program as the player, with real X clicks.

Reads the program's event trace (QUARN_TRACE) for the board and the prompts
and answers each prompt with a click: an empty point while placing, one of
its own pieces and then an empty neighbour (any empty point when jumping),
a computer piece after its own mill. A mill is taken whenever one is open,
otherwise the action that leaves the player the most slides.
Questions are answered with "No" (the computer's give-up offer: play on),
messages with Enter. A player whose pieces are all blocked is never asked:
the game ends by itself. Ends at the result dialog, or after --max-actions.

  play_game.py --trace FILE --window ID [--seed N] [--max-actions N] [--timeout S]
               [--scale S] [--origin X,Y] [--focus-keys] [--give-up] [--start] [--close]
               [--script FILE]

--scale S    the window's device pixels per logical pixel (QT_SCALE_FACTOR,
             or Xft.dpi / 96): every click lands at its logical spot times S.
--origin X,Y where the game's window lies inside the X window ID, in device
             pixels (a Wayland compositor's window on the X server that
             gives it its input): every click is shifted by it.
--focus-keys keys go to the focused window as real key events, not sent to
             ID (a nested compositor reads only real ones).
--give-up    after --max-actions, Escape and "y": the game is given up and
             the result dialog opens.
--start      presses Return at the start dialog first; prints
             "started-between T0 T1": the local time of day (seconds since
             midnight) just before the key and right after the game's first
             status line, so the game start lies between them.
--close      after the result dialog, Return (continue) and, at the next start
             dialog, Escape: the program ends.
--script F   writes every input as a command of `quarn-sim script`, with a
             "wait N" before it for the real milliseconds since the input
             before, so the timers the window ran meanwhile run in the driver
             too.

Prints "actions N", then "result player|computer|draw|none", and exits 0
when the game ended.
"""
import argparse
import datetime
import random
import subprocess
import sys
import time

MILLS = [(1, 4, 2), (1, 6, 0), (0, 5, 3), (2, 7, 3), (10, 14, 12), (12, 9, 13), (11, 15, 13), (10, 8, 11),
         (18, 16, 21), (21, 22, 23), (20, 17, 23), (18, 19, 20), (4, 14, 16), (22, 9, 7), (17, 15, 5), (6, 8, 19)]
NEIGHBOURS = [(5, 6), (4, 6), (4, 7), (5, 7), (1, 2, 14), (0, 3, 15), (0, 1, 8), (2, 3, 9), (6, 10, 11, 19),
              (7, 12, 13, 22), (8, 14), (8, 15), (9, 14), (9, 15), (4, 10, 12, 16), (5, 11, 13, 17), (14, 18, 21),
              (15, 20, 23), (16, 19), (8, 18, 20), (17, 19), (16, 22), (9, 21, 23), (17, 22)]
CELLS = [(58, 368), (110, 22), (494, 22), (546, 368), (302, 22), (302, 368), (90, 172), (514, 172), (154, 172),
         (450, 172), (168, 65), (146, 306), (436, 65), (458, 306), (302, 65), (302, 306), (302, 108), (302, 248),
         (226, 108), (218, 172), (214, 248), (378, 108), (386, 172), (390, 248)]
BOARD_LEFT, BOARD_TOP = 151, 101

PLACE = "It\u00b4s your turn, you must set a piece."
SLIDE = "It\u00b4s your turn."
JUMP = "It\u00b4s your turn, you are allowed to jump."
REMOVE = "Remove a piece from your opponent."
PROMPTS = (PLACE, SLIDE, JUMP, REMOVE)


def prompt_of(status):
    """The prompt a status line shows (the move limit adds its count behind it), or None."""
    for p in (REMOVE, PLACE, JUMP, SLIDE):
        if status == p or status.startswith(p + " "):
            return p
    return None


def closes_mill(board, to, side="1"):
    return any(to in m and all(board[q] == side or q == to for q in m) for m in MILLS)


def in_mill(board, p):
    return any(p in m and all(board[q] == board[p] for q in m) for m in MILLS)


def mobility(board):
    """How many slides the player would have on the board."""
    return sum(1 for p in range(24) if board[p] == "1" for q in NEIGHBOURS[p] if board[q] == "0")


class Trace:
    """The trace file read incrementally: the last board, the prompts seen."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.board = "0" * 24
        self.prompts = 0        # prompt lines seen so far
        self.last_status = ""
        self.end = None
        self.result_dialog = False
        self.dialogs = []       # pending yes/no and message dialogs
        self.start_dialogs = 0

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        cut = data.rfind(b"\n")
        if cut < 0:
            return
        self.offset += cut + 1
        for raw in data[:cut].split(b"\n"):
            line = raw.decode("utf-8", "replace")
            if line.startswith("board "):
                self.board = line[6:30]
            elif line.startswith("status "):
                self.last_status = prompt_of(line[7:]) or line[7:]
                if self.last_status in PROMPTS:
                    self.prompts += 1
            elif line.startswith("end "):
                self.end = line[4:]
            elif line.startswith("dialog result"):
                self.result_dialog = True
            elif line == "dialog start":
                self.start_dialogs += 1
            elif line.startswith("dialog yesno") or line.startswith("dialog message"):
                self.dialogs.append(line.split(" ", 2)[1])


def time_of_day():
    now = datetime.datetime.now()
    return now.hour * 3600 + now.minute * 60 + now.second + now.microsecond / 1e6


class Script:
    """The inputs as `quarn-sim script` commands, each after the real time that passed before it."""

    def __init__(self, path):
        self.file = open(path, "w", encoding="utf-8") if path else None
        self.last = None

    def write(self, command):
        if not self.file:
            return
        now = time.monotonic()
        if self.last is not None:
            self.file.write("wait %d\n" % round((now - self.last) * 1000))
        self.last = now
        self.file.write(command + "\n")
        self.file.flush()


# The quarn-sim names of the keys the player presses.
SCRIPT_KEYS = {"Return": "Enter", "Escape": "Escape", "n": "n", "y": "y"}


class Player:
    def __init__(self, window, rng, scale=1.0, script=None, origin=(0, 0), focus_keys=False):
        self.window = window
        self.rng = rng
        self.scale = scale
        self.script = script or Script(None)
        self.origin = origin
        self.focus_keys = focus_keys

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click(self, p):
        x, y = CELLS[p]
        # The middle of the point's cell in logical pixels, in the window's device pixels.
        wx = self.origin[0] + round((BOARD_LEFT + x + 20) * self.scale)
        wy = self.origin[1] + round((BOARD_TOP + y + 20) * self.scale)
        self.xdo("mousemove", "--window", self.window, str(wx), str(wy))
        time.sleep(0.05)
        self.script.write("click %d" % p)
        self.xdo("click", "1")

    def key(self, name, command=None):
        self.script.write(command or "key " + SCRIPT_KEYS[name])
        if self.focus_keys:
            self.xdo("key", name)
        else:
            self.xdo("key", "--window", self.window, name)

    def choose(self, status, board):
        """The clicks for the prompt: a list of points."""
        empty = [p for p in range(24) if board[p] == "0"]
        mine = [p for p in range(24) if board[p] == "1"]
        if status == REMOVE:
            theirs = [p for p in range(24) if board[p] == "2"]
            free = [p for p in theirs if not in_mill(board, p)]
            return [self.rng.choice(free or theirs)] if theirs else []
        if status == PLACE:
            if not empty:
                return []
            # A mill when one is open, else the point that leaves the most room to move.
            scored = [(closes_mill(board, p) * 100 + mobility(board[:p] + "1" + board[p + 1:]), self.rng.random(), p)
                      for p in empty]
            return [max(scored)[2]]
        moves = []
        for a in mine:
            targets = empty if status == JUMP else [q for q in NEIGHBOURS[a] if board[q] == "0"]
            for b in targets:
                after = board[:a] + "0" + board[a + 1:]
                moved = after[:b] + "1" + after[b + 1:]
                moves.append((closes_mill(after, b) * 100 + mobility(moved), self.rng.random(), a, b))
        if not moves:
            return []
        _, _, a, b = max(moves)
        return [a, b]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trace", required=True)
    ap.add_argument("--window", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-actions", type=int, default=400)
    ap.add_argument("--timeout", type=float, default=600)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--start", action="store_true")
    ap.add_argument("--close", action="store_true")
    ap.add_argument("--script")
    ap.add_argument("--origin", default="0,0")
    ap.add_argument("--focus-keys", action="store_true")
    ap.add_argument("--give-up", action="store_true")
    a = ap.parse_args()

    trace = Trace(a.trace)
    origin = tuple(int(v) for v in a.origin.split(","))
    player = Player(a.window, random.Random(a.seed), a.scale, Script(a.script), origin, a.focus_keys)
    deadline = time.time() + a.timeout
    if a.start:
        while trace.start_dialogs == 0 and time.time() < deadline:
            time.sleep(0.05)
            trace.poll()
        before = time_of_day()
        player.key("Return", "start")
        while not trace.last_status and time.time() < deadline:
            time.sleep(0.01)
            trace.poll()
        print("started-between %.3f %.3f" % (before, time_of_day()))
    actions = 0
    answered = 0
    acted_at_prompt = -1
    tried = 0
    while time.time() < deadline and actions < a.max_actions:
        trace.poll()
        if trace.result_dialog:
            break
        if answered < len(trace.dialogs):
            time.sleep(0.3)
            if trace.dialogs[answered] == "yesno":
                player.key("n")
            else:
                player.key("Return")
            answered += 1
            continue
        if trace.end:
            time.sleep(0.1)
            continue
        if trace.last_status in PROMPTS and (trace.prompts != acted_at_prompt or tried > 0):
            # Let the input unlock and the prompt settle before acting.
            time.sleep(0.35)
            trace.poll()
            if trace.last_status not in PROMPTS or trace.end or answered < len(trace.dialogs):
                continue
            clicks = player.choose(trace.last_status, trace.board)
            if not clicks:  # the board has not caught up with the prompt yet
                time.sleep(0.1)
                continue
            for p in clicks:
                player.click(p)
                time.sleep(0.15)
            actions += 1
            acted_at_prompt = trace.prompts
            tried = 0
            # Wait for the next prompt, a dialog or the end; a click that did
            # nothing is tried again with another choice.
            waited = time.time()
            while time.time() - waited < 8:
                time.sleep(0.05)
                trace.poll()
                if trace.prompts != acted_at_prompt or trace.end or trace.result_dialog or \
                        answered < len(trace.dialogs):
                    break
            else:
                tried = 1
                player.click(clicks[0])  # deselect a selected piece
                time.sleep(0.2)
            continue
        time.sleep(0.05)
    if a.give_up and not trace.result_dialog and not trace.end:
        time.sleep(1.0)
        asked = len(trace.dialogs)
        player.key("Escape")
        while len(trace.dialogs) == asked and time.time() < deadline:
            time.sleep(0.05)
            trace.poll()
        time.sleep(0.4)
        player.key("y")
        while not trace.result_dialog and time.time() < deadline:
            time.sleep(0.05)
            trace.poll()
    if a.close and trace.result_dialog:
        # Continue in the result dialog, then Escape in the start dialog it leads to.
        time.sleep(0.3)
        player.key("Return")
        while trace.start_dialogs < 2 and time.time() < deadline:
            time.sleep(0.05)
            trace.poll()
        time.sleep(0.3)
        player.key("Escape")
    print("actions", actions)
    print("result", trace.end or "none")
    return 0 if trace.end else 1


if __name__ == "__main__":
    sys.exit(main())
