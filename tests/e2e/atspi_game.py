#!/usr/bin/python3
"""Plays one whole game of the running program through its accessible tree alone.

Reads the program's window as a screen reader does, over AT-SPI (pyatspi),
and acts only through the objects' actions: the "Start Game" button, the
board's points (the player of tools/perf/game_driver.py chooses them), "No"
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
import os
import random
import re
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "perf"))
import game_driver as gd  # noqa: E402

# Each point's ring and place as the board shows it (tools/perf/game_driver.py's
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

    def check_result(self, trace_path, end):
        """The result dialog: named by its heading, as the trace has it; the
        chart's counts weighted by the level, so the winner of the first game
        has the larger one."""
        heading = next(line[len("dialog result "):].rstrip("\n") for line in open(trace_path, encoding="utf-8")
                       if line.startswith("dialog result "))
        dialogs = [self.named(n.name) for n in self.walk() if n.getRole() == pyatspi.ROLE_DIALOG and
                   n.getState().contains(pyatspi.STATE_SHOWING)]
        if spoken(heading) not in dialogs:
            raise Failure("no shown dialog is named %r (dialogs: %r)" % (spoken(heading), dialogs))
        chart = self.chart()
        counts = re.fullmatch(re.escape(self.w["chart"]).replace("%d", "([0-9]+)"), chart)
        if not counts:
            raise Failure("the chart reads %r" % chart)
        user, computer = int(counts.group(1)), int(counts.group(2))
        if (end == "player" and user <= computer) or (end == "computer" and computer <= user):
            raise Failure("the chart reads %r after a first game that ended %s" % (chart, end))


class AtspiPlayer(gd.Player):
    """The game's player, whose clicks are the points' press actions and
    whose answers are the dialogs' buttons; it serves the accessibility
    bus's events while it waits."""

    def __init__(self, tree, rng, script, trace, deadline):
        super().__init__(rng, script)
        self.tree = tree
        self.trace = trace
        self.deadline = deadline
        self.start_button = None

    def pause(self, seconds):
        self.tree.pump(seconds)

    def click(self, p):
        self.script.write("click %d" % p)
        self.tree.press(self.tree.board()[p])

    def button(self, which):
        return self.tree.button(self.tree.w[which], self.deadline)

    def answer(self, kind):
        if kind == "yesno":
            self.script.write("answer no")
            self.tree.press(self.button("no"))
        else:
            self.script.write("answer ok")
            self.tree.press(self.button("ok"))

    def ready_to_start(self):
        self.tree.pump(0.5)
        self.tree.check_window("0" * 24, raw_status(self.trace.path), (0, 0))
        self.start_button = self.button("start")

    def start(self):
        self.script.write("start")
        self.tree.press(self.start_button)

    def continue_result(self):
        self.tree.pump(0.5)
        self.tree.check_result(self.trace.path, self.trace.end)
        self.script.write("result continue")
        self.tree.press(self.button("continue"))

    def close_start(self):
        self.script.write("answer close")
        self.tree.press(self.button("close"))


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
    a = gd.arguments("--script", "--names", german=True).parse_args()
    words = WORDS[gd.edition(a)]
    trace = gd.Trace(a.trace, gd.edition(a))
    tree = Tree(words, a.names)
    deadline = time.time() + a.timeout
    player = AtspiPlayer(tree, random.Random(a.seed), gd.Script(a.script), trace, deadline)

    def check_prompt():
        tree.check_window(trace.board, raw_status(a.trace), placed(a.trace))

    try:
        tree.find_app(deadline)
        gd.start_game(trace, player, deadline)
        gd.wait_until(trace, player, deadline, lambda: trace.last_status in gd.PROMPTS)
        if shutil.which("xdotool") and trace.board == "0" * 24:
            tree.follow_focus()
            print("focus-followed 3")
        actions = gd.play_turns(trace, player, deadline, a.max_actions, check_prompt)
        closed = gd.finish(trace, player, deadline)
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
