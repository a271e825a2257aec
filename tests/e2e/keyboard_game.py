#!/usr/bin/env python3
"""Plays one whole game of the running program with the keyboard alone.

The player of tools/perf/play_game.py chooses the moves; here every click
becomes X key events: the arrow keys walk the board's focus point to the
point (the first arrow only shows the focus, on the outer ring's top middle)
and Space or Enter, by turns, presses it. The dialogs: Tab and Space on
"Start Game", Enter for a message and in the result dialog, Escape for a
question (no) and, at the start dialog that follows the result, Escape to
end the program.

The route from point to point is found here from the points' places on the
window and the board's lines, apart from the program's own table: a focus
that went elsewhere presses the wrong point, and the game no longer agrees
with quarn-sim.

  keyboard_game.py --trace FILE --window ID --script FILE [--german] [--seed N] [--timeout S]

Prints "started-between T0 T1", "actions N", "keys N", "result ...", and
exits 0 when the game ended and the program was closed from the start dialog.
"""
import argparse
import os
import sys
import time
from collections import deque

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "perf"))
import play_game as pg  # noqa: E402

GERMAN_PROMPTS = {
    "PLACE": "Sie sind am Zug und müssen einen Stein setzen.",
    "SLIDE": "Sie sind am Zug.",
    "JUMP": "Sie sind am Zug und dürfen springen.",
    "REMOVE": "Entfernen Sie einen Stein Ihres Gegners.",
}

ARROWS = ("Up", "Down", "Left", "Right")


def screen_steps():
    """For each point, the neighbour each arrow leads to, from where the points lie."""
    steps = {}
    for p in range(24):
        px, py = pg.CELLS[p]
        for q in pg.NEIGHBOURS[p]:
            qx, qy = pg.CELLS[q]
            dx, dy = qx - px, qy - py
            if abs(dy) > abs(dx):
                arrow = "Down" if dy > 0 else "Up"
            else:
                arrow = "Right" if dx > 0 else "Left"
            assert (p, arrow) not in steps, "two lines leave %d %s" % (p, arrow)
            steps[(p, arrow)] = q
    return steps


STEPS = screen_steps()


def route(a, b):
    """The fewest arrows from a to b."""
    came = {a: None}
    todo = deque([a])
    while todo:
        p = todo.popleft()
        if p == b:
            break
        for arrow in ARROWS:
            q = STEPS.get((p, arrow))
            if q is not None and q not in came:
                came[q] = (p, arrow)
                todo.append(q)
    keys = []
    while came[b] is not None:
        b, arrow = came[b]
        keys.insert(0, arrow)
    return keys


class KeyboardPlayer(pg.Player):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.focus = None   # not shown yet
        self.presses = 0
        self.keys = 0

    def press_key(self, name):
        self.keys += 1
        self.xdo("key", "--window", self.window, name)
        time.sleep(0.03)

    def click(self, p):
        if self.focus is None:
            self.press_key("Up")  # shows the focus where it starts
            self.focus = 4
        for arrow in route(self.focus, p):
            self.press_key(arrow)
        self.focus = p
        time.sleep(0.05)
        self.script.write("click %d" % p)
        self.presses += 1
        self.press_key("space" if self.presses % 2 else "Return")

    def key(self, name, command=None):
        self.script.write(command)
        self.press_key(name)


def wait_until(trace, deadline, done):
    while not done() and time.time() < deadline:
        time.sleep(0.05)
        trace.poll()
    return done()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trace", required=True)
    ap.add_argument("--window", required=True)
    ap.add_argument("--script", required=True)
    ap.add_argument("--german", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-actions", type=int, default=400)
    ap.add_argument("--timeout", type=float, default=600)
    a = ap.parse_args()
    if a.german:
        for name, text in GERMAN_PROMPTS.items():
            setattr(pg, name, text)
        pg.PROMPTS = (pg.PLACE, pg.SLIDE, pg.JUMP, pg.REMOVE)

    import random
    trace = pg.Trace(a.trace)
    player = KeyboardPlayer(a.window, random.Random(a.seed), 1.0, pg.Script(a.script))
    deadline = time.time() + a.timeout

    # The start dialog: Tab reaches "Start Game" first, Space presses it.
    wait_until(trace, deadline, lambda: trace.start_dialogs > 0)
    time.sleep(0.3)
    player.press_key("Tab")
    before = pg.time_of_day()
    player.key("space", "start")
    wait_until(trace, deadline, lambda: trace.last_status)
    print("started-between %.3f %.3f" % (before, pg.time_of_day()))

    actions = answered = tried = 0
    acted_at_prompt = -1
    while time.time() < deadline and actions < a.max_actions:
        trace.poll()
        if trace.result_dialog:
            break
        if answered < len(trace.dialogs):
            time.sleep(0.3)
            if trace.dialogs[answered] == "yesno":
                player.key("Escape", "key Escape")  # no: the game goes on
            else:
                player.key("Return", "key Enter")
            answered += 1
            continue
        if trace.end:
            time.sleep(0.1)
            continue
        if trace.last_status in pg.PROMPTS and (trace.prompts != acted_at_prompt or tried > 0):
            time.sleep(0.35)
            trace.poll()
            if trace.last_status not in pg.PROMPTS or trace.end or answered < len(trace.dialogs):
                continue
            clicks = player.choose(trace.last_status, trace.board)
            if not clicks:
                time.sleep(0.1)
                continue
            for p in clicks:
                player.click(p)
                time.sleep(0.15)
            actions += 1
            acted_at_prompt = trace.prompts
            tried = 0
            waited = time.time()
            while time.time() - waited < 8:
                time.sleep(0.05)
                trace.poll()
                if trace.prompts != acted_at_prompt or trace.end or trace.result_dialog or \
                        answered < len(trace.dialogs):
                    break
            else:
                tried = 1
                player.click(clicks[0])  # a selected piece let go
                time.sleep(0.2)
            continue
        time.sleep(0.05)

    closed = False
    if trace.result_dialog:
        # Enter is "Continue"; at the start dialog that follows, Escape ends the program.
        time.sleep(0.3)
        player.key("Return", "key Enter")
        if wait_until(trace, deadline, lambda: trace.start_dialogs >= 2):
            time.sleep(0.3)
            player.key("Escape", "key Escape")
            closed = True
    print("actions", actions)
    print("keys", player.keys)
    print("result", trace.end or "none")
    return 0 if trace.end and closed else 1


if __name__ == "__main__":
    sys.exit(main())
