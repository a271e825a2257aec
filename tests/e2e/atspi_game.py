#!/usr/bin/python3
"""Plays one whole game of the running program through its accessible tree alone.

Reads the program's window as a screen reader does, over AT-SPI (pyatspi),
and acts only through the objects' actions: the "Start Game" button, the
board's points (the player of tools/perf/play_game.py chooses them), "No"
for a question, "Ok" for a message, "Continue" in the result dialog and the
start dialog's close button at the end. At every prompt it holds the tree
against the trace: the 24 points named by place and content as the board
line says, the stock columns' counts, the status bar's text; in the result
dialog the chart's counts and the buttons. Every name read is written to
--names for the speech check. The name changes the window sends are
counted: the status bar announces its prompts, the clock does not announce
its seconds.

  atspi_game.py --trace FILE --script FILE --names FILE [--german] [--seed N] [--timeout S]

Prints "started-between T0 T1", "actions N", "checks N", "status-announced N",
"clock-announced N", "result ..."; exits 0 when the game ended, every check
held and the program was closed from the start dialog. With xdotool, at the
first prompt three arrow keys walk the board's focus point, and each point
it reaches is announced as focused.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "perf"))
import play_game as pg  # noqa: E402

GERMAN_PROMPTS = {
    "PLACE": "Sie sind am Zug und müssen einen Stein setzen.",
    "SLIDE": "Sie sind am Zug.",
    "JUMP": "Sie sind am Zug und dürfen springen.",
    "REMOVE": "Entfernen Sie einen Stein Ihres Gegners.",
}

# Each point's ring and place as the board shows it (tools/perf/play_game.py's
# CELLS): rings from the outside in, points 0-7, 8-15, 16-23.
PLACES = ["bottom left", "top left", "top right", "bottom right", "top middle", "bottom middle", "left middle",
          "right middle", "left middle", "right middle", "top left", "bottom left", "top right", "bottom right",
          "top middle", "bottom middle", "top middle", "bottom middle", "top left", "left middle", "bottom left",
          "top right", "right middle", "bottom right"]
WORDS = {
    "en": {"rings": ["outer ring", "middle ring", "inner ring"], "places": {}, "board": "board",
           "content": {"0": "empty", "1": "your piece", "2": "the computer's piece"},
           "stock": ("your pieces to set: ", "the computer's pieces to set: "),
           "start": "Start Game", "no": "No", "ok": "Ok", "continue": "Continue", "close": "Close",
           "chart": "Games won: User %d, Computer %d"},
    "de": {"rings": ["äußerer Ring", "mittlerer Ring", "innerer Ring"],
           "places": {"top left": "oben links", "top middle": "oben Mitte", "top right": "oben rechts",
                      "left middle": "links Mitte", "right middle": "rechts Mitte", "bottom left": "unten links",
                      "bottom middle": "unten Mitte", "bottom right": "unten rechts"},
           "board": "Spielbrett",
           "content": {"0": "leer", "1": "Ihr Stein", "2": "Stein des Computers"},
           "stock": ("Ihre Steine zum Setzen: ", "Steine des Computers zum Setzen: "),
           "start": "Spiel starten", "no": "Nein", "ok": "Ok", "continue": "Weiter", "close": "Schließen",
           "chart": "Gewonnene Spiele: Benutzer %d, Computer %d"},
}


def spoken(text):
    return text.replace("\u00b4", "'")


class Failure(Exception):
    pass


class Tree:
    """The program's accessible tree, read through AT-SPI."""

    def __init__(self, words, names_file):
        self.w = words
        self.names = open(names_file, "w", encoding="utf-8")
        self.app = None
        self.status_events = 0
        self.clock_events = 0
        self.checks = 0
        self.focused = []
        pyatspi.Registry.registerEventListener(self.on_name, "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")

    def on_name(self, event):
        try:
            role = event.source.getRole()
        except Exception:  # the object went away
            return
        if role == pyatspi.ROLE_STATUS_BAR:
            self.status_events += 1
        elif role == pyatspi.ROLE_LABEL and event.source.name == self.clock_name():
            self.clock_events += 1

    def on_focus(self, event):
        if event.detail1 == 1:
            try:
                self.focused.append(event.source.name)
            except Exception:
                pass

    def follow_focus(self):
        """The arrow keys walk the board's focus point: a screen reader hears each point it reaches."""
        expected = []
        for key, p in (("Up", 4), ("Down", 14), ("Down", 16)):  # the first arrow shows it on the top middle
            before = len(self.focused)
            subprocess.run(["xdotool", "key", key], check=False)
            self.pump(0.4)
            expected.append(self.named(self.point_name(p, "0")))
            if self.focused[before:] != expected[-1:]:
                raise Failure("after %s the focus went to %r, not %r" % (key, self.focused[before:], expected[-1]))

    def clock_name(self):
        return "game clock" if self.w["board"] == "board" else "Spieluhr"

    def pump(self, seconds=0.0):
        end = time.time() + seconds
        while True:
            ctx = GLib.MainContext.default()
            while ctx.pending():
                ctx.iteration(False)
            if time.time() >= end:
                return
            time.sleep(0.02)

    def find_app(self, deadline):
        while time.time() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and app.name == "quarn":
                    self.app = app
                    return
            self.pump(0.2)
        raise Failure("the program did not appear on the accessibility bus")

    def walk(self, node=None, depth=0):
        node = node or self.app
        yield node
        if depth > 10:
            return
        for child in node:
            if child is not None:
                yield from self.walk(child, depth + 1)

    def named(self, name):
        self.names.write(name + "\n")
        return name

    def board(self):
        for n in self.walk():
            if n.getRoleName() == "panel" and n.name == self.w["board"] and n.childCount == 24:
                return n
        raise Failure("no board of 24 points in the tree")

    def point_name(self, p, content):
        place = PLACES[p]
        place = self.w["places"].get(place, place)
        return "%s, %s: %s" % (self.w["rings"][p // 8], place, self.w["content"][content])

    def check_window(self, board_line, status, placed):
        """The points, the stock columns and the status bar against the trace."""
        board = self.board()
        for p in range(24):
            point = board[p]
            name = self.named(point.name)
            want = self.point_name(p, board_line[p])
            if name != want:
                raise Failure("point %d is read as %r, the board holds %r" % (p, name, want))
            if point.getRole() != pyatspi.ROLE_PUSH_BUTTON or point.queryAction().getName(0) != "Press":
                raise Failure("point %d is no button with a press action" % p)
        labels = [self.named(n.name) for n in self.walk() if n.getRole() == pyatspi.ROLE_LABEL]
        for prefix, n in zip(self.w["stock"], placed):
            if prefix + str(9 - n) not in labels:
                raise Failure("no stock column reads %r (labels: %r)" % (prefix + str(9 - n), labels))
        bars = [self.named(n.name) for n in self.walk() if n.getRole() == pyatspi.ROLE_STATUS_BAR]
        if bars != [spoken(status)]:
            raise Failure("the status bar reads %r, the status line is %r" % (bars, status))
        self.checks += 1

    def button(self, name, deadline):
        """The shown push button of that name."""
        while time.time() < deadline:
            for n in self.walk():
                if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name and \
                        n.getState().contains(pyatspi.STATE_SHOWING):
                    return n
            self.pump(0.1)
        raise Failure("no button %r is shown" % name)

    def press(self, node):
        self.named(node.name)
        action = node.queryAction()
        if action.getName(0) != "Press":
            raise Failure("%r has no press action" % node.name)
        action.doAction(0)

    def chart(self):
        for n in self.walk():
            if n.getRole() == pyatspi.ROLE_CHART:
                return self.named(n.name)
        raise Failure("the result dialog has no chart")


class AtspiPlayer(pg.Player):
    """play_game.py's player, whose clicks are the points' press actions."""

    def __init__(self, tree, rng, script):
        super().__init__("-", rng, 1.0, script)
        self.tree = tree

    def click(self, p):
        self.script.write("click %d" % p)
        self.tree.press(self.tree.board()[p])


def raw_status(path):
    """The last status line of the trace, as the window shows it."""
    last = ""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("status "):
                last = line[7:].rstrip("\n")
    return last


def placed(path):
    """How many pieces each side has placed: the trace's placements since the last start."""
    human = computer = 0
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            word = line.split(" ", 1)[0]
            if word == "dialog" and line.strip() == "dialog start":
                human = computer = 0
            elif word == "human-place":
                human += 1
            elif word == "place":
                computer += 1
    return human, computer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--trace", required=True)
    ap.add_argument("--script", required=True)
    ap.add_argument("--names", required=True)
    ap.add_argument("--german", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-actions", type=int, default=400)
    ap.add_argument("--timeout", type=float, default=600)
    a = ap.parse_args()
    if a.german:
        for name, text in GERMAN_PROMPTS.items():
            setattr(pg, name, text)
        pg.PROMPTS = (pg.PLACE, pg.SLIDE, pg.JUMP, pg.REMOVE)
    words = WORDS["de" if a.german else "en"]

    import random
    trace = pg.Trace(a.trace)
    tree = Tree(words, a.names)
    player = AtspiPlayer(tree, random.Random(a.seed), pg.Script(a.script))
    deadline = time.time() + a.timeout

    def wait_until(done):
        while not done() and time.time() < deadline:
            tree.pump(0.05)
            trace.poll()
        return done()

    try:
        tree.find_app(deadline)
        wait_until(lambda: trace.start_dialogs > 0)
        tree.pump(0.5)
        tree.check_window("0" * 24, raw_status(a.trace), (0, 0))
        start = tree.button(words["start"], deadline)
        before = pg.time_of_day()
        player.script.write("start")
        tree.press(start)
        wait_until(lambda: trace.last_status)
        print("started-between %.3f %.3f" % (before, pg.time_of_day()))
        wait_until(lambda: trace.last_status in pg.PROMPTS)
        if shutil.which("xdotool") and trace.board == "0" * 24:
            tree.follow_focus()
            print("focus-followed 3")

        actions = answered = tried = 0
        acted_at_prompt = -1
        while time.time() < deadline and actions < a.max_actions:
            tree.pump()
            trace.poll()
            if trace.result_dialog:
                break
            if answered < len(trace.dialogs):
                tree.pump(0.3)
                if trace.dialogs[answered] == "yesno":
                    player.script.write("answer no")
                    tree.press(tree.button(words["no"], deadline))
                else:
                    player.script.write("answer ok")
                    tree.press(tree.button(words["ok"], deadline))
                answered += 1
                continue
            if trace.end:
                tree.pump(0.1)
                continue
            if trace.last_status in pg.PROMPTS and (trace.prompts != acted_at_prompt or tried > 0):
                tree.pump(0.35)
                trace.poll()
                if trace.last_status not in pg.PROMPTS or trace.end or answered < len(trace.dialogs):
                    continue
                clicks = player.choose(trace.last_status, trace.board)
                if not clicks:
                    tree.pump(0.1)
                    continue
                tree.check_window(trace.board, raw_status(a.trace), placed(a.trace))
                for p in clicks:
                    player.click(p)
                    tree.pump(0.15)
                actions += 1
                acted_at_prompt = trace.prompts
                tried = 0
                waited = time.time()
                while time.time() - waited < 8:
                    tree.pump(0.05)
                    trace.poll()
                    if trace.prompts != acted_at_prompt or trace.end or trace.result_dialog or \
                            answered < len(trace.dialogs):
                        break
                else:
                    tried = 1
                    player.click(clicks[0])  # a selected piece let go
                    tree.pump(0.2)
                continue
            tree.pump(0.05)

        closed = False
        if trace.result_dialog:
            tree.pump(0.5)
            # The dialog is named by its heading, as the trace has it.
            heading = next(line[len("dialog result "):].rstrip("\n") for line in open(a.trace, encoding="utf-8")
                           if line.startswith("dialog result "))
            dialogs = [tree.named(n.name) for n in tree.walk() if n.getRole() == pyatspi.ROLE_DIALOG and
                       n.getState().contains(pyatspi.STATE_SHOWING)]
            if spoken(heading) not in dialogs:
                raise Failure("no shown dialog is named %r (dialogs: %r)" % (spoken(heading), dialogs))
            # The counts are weighted by the level: the winner of the first game has the larger one.
            chart = tree.chart()
            counts = re.fullmatch(re.escape(words["chart"]).replace("%d", "([0-9]+)"), chart)
            if not counts:
                raise Failure("the chart reads %r" % chart)
            user, computer = int(counts.group(1)), int(counts.group(2))
            if (trace.end == "player" and user <= computer) or (trace.end == "computer" and computer <= user):
                raise Failure("the chart reads %r after a first game that ended %s" % (chart, trace.end))
            player.script.write("result continue")
            tree.press(tree.button(words["continue"], deadline))
            if wait_until(lambda: trace.start_dialogs >= 2):
                tree.pump(0.3)
                player.script.write("answer close")
                tree.press(tree.button(words["close"], deadline))
                closed = True
    except Failure as e:
        print("FAIL:", e)
        return 1
    print("actions", actions)
    print("checks", tree.checks)
    print("status-announced", tree.status_events)
    print("clock-announced", tree.clock_events)
    print("result", trace.end or "none")
    return 0 if trace.end and closed else 1


if __name__ == "__main__":
    sys.exit(main())
