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
import random
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
from game_driver import BOARD_LEFT, BOARD_TOP, CELLS, Script, Trace, XPlayer, arguments, finish, play_turns, \
    start_game, wait_until  # noqa: E402


class MousePlayer(XPlayer):
    """Clicks the points with the mouse; Return at the start dialog, "n" for a question."""

    def __init__(self, window, rng, scale=1.0, script=None, origin=(0, 0), focus_keys=False):
        super().__init__(window, rng, script, focus_keys)
        self.scale = scale
        self.origin = origin

    def click(self, p):
        x, y = CELLS[p]
        # The middle of the point's cell in logical pixels, in the window's device pixels.
        wx = self.origin[0] + round((BOARD_LEFT + x + 20) * self.scale)
        wy = self.origin[1] + round((BOARD_TOP + y + 20) * self.scale)
        self.xdo("mousemove", "--window", self.window, str(wx), str(wy))
        time.sleep(0.05)
        self.script.write("click %d" % p)
        self.xdo("click", "1")


def main():
    ap = arguments("--window")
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
    player = MousePlayer(a.window, random.Random(a.seed), a.scale, Script(a.script), origin, a.focus_keys)
    deadline = time.time() + a.timeout
    if a.start:
        start_game(trace, player, deadline)
    actions = play_turns(trace, player, deadline, a.max_actions)
    if a.give_up and not trace.result_dialog and not trace.end:
        time.sleep(1.0)
        asked = len(trace.dialogs)
        player.key("Escape")
        wait_until(trace, player, deadline, lambda: len(trace.dialogs) > asked)
        time.sleep(0.4)
        player.key("y")
        wait_until(trace, player, deadline, lambda: trace.result_dialog)
    if a.close:
        # Continue in the result dialog, then Escape in the start dialog it leads to.
        finish(trace, player, deadline)
    print("actions", actions)
    print("result", trace.end or "none")
    return 0 if trace.end else 1


if __name__ == "__main__":
    sys.exit(main())
