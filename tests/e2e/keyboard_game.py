#!/usr/bin/env python3
"""Plays one whole game of the running program with the keyboard alone.

The player of tools/perf/game_driver.py chooses the moves; here every click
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
import os
import random
import sys
import time
from collections import deque

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "perf"))
import game_driver as gd  # noqa: E402

ARROWS = ("Up", "Down", "Left", "Right")


def screen_steps():
    """For each point, the neighbour each arrow leads to, from where the points lie."""
    steps = {}
    for p in range(24):
        px, py = gd.CELLS[p]
        for q in gd.NEIGHBOURS[p]:
            qx, qy = gd.CELLS[q]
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


class KeyboardPlayer(gd.XPlayer):
    """Walks the focus point with the arrows and presses it with Space or
    Enter; Tab and Space at the start dialog, Escape for a question."""

    NO_KEY = "Escape"
    START_KEY = "space"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.focus = None   # not shown yet
        self.presses = 0
        self.keys = 0

    def send_key(self, name):
        self.keys += 1
        super().send_key(name)
        time.sleep(0.03)

    def ready_to_start(self):
        # Tab reaches "Start Game" first.
        time.sleep(0.3)
        self.send_key("Tab")

    def click(self, p):
        if self.focus is None:
            self.send_key("Up")  # shows the focus where it starts
            self.focus = 4
        for arrow in route(self.focus, p):
            self.send_key(arrow)
        self.focus = p
        time.sleep(0.05)
        self.script.write("click %d" % p)
        self.presses += 1
        self.send_key("space" if self.presses % 2 else "Return")


def main():
    a = gd.arguments("--window", "--script", german=True).parse_args()
    trace = gd.Trace(a.trace, gd.edition(a))
    player = KeyboardPlayer(a.window, random.Random(a.seed), gd.Script(a.script))
    deadline = time.time() + a.timeout
    gd.start_game(trace, player, deadline)
    actions = gd.play_turns(trace, player, deadline, a.max_actions)
    # Enter is "Continue"; at the start dialog that follows, Escape ends the program.
    closed = gd.finish(trace, player, deadline)
    print("actions", actions)
    print("keys", player.keys)
    print("result", trace.end or "none")
    return 0 if trace.end and closed else 1


if __name__ == "__main__":
    sys.exit(main())
