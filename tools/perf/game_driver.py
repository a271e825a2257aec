"""What the whole-game drivers share: the board, the trace, the player's moves,
the quarn-sim script of its inputs and the course of a game.

A driver (play_game.py with the mouse, tests/e2e/keyboard_game.py with the
keyboard, tests/e2e/atspi_game.py through the accessible tree) is a Player
whose click, answer, start, continue_result and close_start say how it
reaches the window; start_game, play_turns and finish run the game with it,
from the start dialog to the start dialog the result dialog leads back to.
"""
import argparse
import datetime
import subprocess
import time

MILLS = [(1, 4, 2), (1, 6, 0), (0, 5, 3), (2, 7, 3), (10, 14, 12), (12, 9, 13), (11, 15, 13), (10, 8, 11),
         (18, 16, 21), (21, 22, 23), (20, 17, 23), (18, 19, 20), (4, 14, 16), (22, 9, 7), (17, 15, 5), (6, 8, 19)]
NEIGHBOURS = [(5, 6), (4, 6), (4, 7), (5, 7), (1, 2, 14), (0, 3, 15), (0, 1, 8), (2, 3, 9), (6, 10, 11, 19),
              (7, 12, 13, 22), (8, 14), (8, 15), (9, 14), (9, 15), (4, 10, 12, 16), (5, 11, 13, 17), (14, 18, 21),
              (15, 20, 23), (16, 19), (8, 18, 20), (17, 19), (16, 22), (9, 21, 23), (17, 22)]
# Each point's cell on the board, in logical pixels from the board's corner.
CELLS = [(58, 368), (110, 22), (494, 22), (546, 368), (302, 22), (302, 368), (90, 172), (514, 172), (154, 172),
         (450, 172), (168, 65), (146, 306), (436, 65), (458, 306), (302, 65), (302, 306), (302, 108), (302, 248),
         (226, 108), (218, 172), (214, 248), (378, 108), (386, 172), (390, 248)]
BOARD_LEFT, BOARD_TOP = 151, 101

# The prompts the player answers, as the trace's status lines show them.
PLACE, SLIDE, JUMP, REMOVE = "place", "slide", "jump", "remove"
PROMPTS = (PLACE, SLIDE, JUMP, REMOVE)
PROMPT_TEXTS = {
    "en": {PLACE: "It\u00b4s your turn, you must set a piece.",
           SLIDE: "It\u00b4s your turn.",
           JUMP: "It\u00b4s your turn, you are allowed to jump.",
           REMOVE: "Remove a piece from your opponent."},
    "de": {PLACE: "Sie sind am Zug und müssen einen Stein setzen.",
           SLIDE: "Sie sind am Zug.",
           JUMP: "Sie sind am Zug und dürfen springen.",
           REMOVE: "Entfernen Sie einen Stein Ihres Gegners."},
}


def arguments(*required, german=False):
    """The drivers' options: --trace, each of required (such as "--window"),
    --german when the driver plays the German edition too, --seed N (the
    player's random choices), --max-actions N and --timeout S."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--trace", required=True)
    for name in required:
        ap.add_argument(name, required=True)
    if german:
        ap.add_argument("--german", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-actions", type=int, default=400)
    ap.add_argument("--timeout", type=float, default=600)
    return ap


def edition(args):
    """The edition the options name: "de" with --german, else "en"."""
    return "de" if getattr(args, "german", False) else "en"


def prompt_of(status, texts):
    """The prompt a status line shows (the move limit adds its count behind it), or None."""
    # The longer prompts first: the slide prompt begins them.
    for kind in (REMOVE, PLACE, JUMP, SLIDE):
        p = texts[kind]
        if status == p or status.startswith(p + " "):
            return kind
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

    def __init__(self, path, edition="en"):
        self.path = path
        self.texts = PROMPT_TEXTS[edition]
        self.offset = 0
        self.board = "0" * 24
        self.prompts = 0        # prompt lines seen so far
        self.last_status = ""   # the last prompt (PLACE...), or the status line's text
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
                self.last_status = prompt_of(line[7:], self.texts) or line[7:]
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


class Player:
    """Chooses the moves: a mill whenever one is open, otherwise the action
    that leaves the player the most slides; a computer piece outside a mill
    after its own mill. How it reaches the window is the driver's."""

    def __init__(self, rng, script=None):
        self.rng = rng
        self.script = script or Script(None)

    def pause(self, seconds):
        """Waits; a driver that must go on serving its events meanwhile does that."""
        time.sleep(seconds)

    def ready_to_start(self):
        """At the start dialog, before the start time is taken."""

    def click(self, p):
        raise NotImplementedError

    def answer(self, kind):
        """Answers a dialog of the trace's kind: "yesno" with no, "message" with its button."""
        raise NotImplementedError

    def start(self):
        raise NotImplementedError

    def continue_result(self):
        raise NotImplementedError

    def close_start(self):
        raise NotImplementedError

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


# The quarn-sim names of the keys the player presses.
SCRIPT_KEYS = {"Return": "Enter", "Escape": "Escape", "n": "n", "y": "y"}


class XPlayer(Player):
    """A player at the X window ID that answers the dialogs with keys:
    NO_KEY for a question, Return for a message and in the result dialog,
    START_KEY at the start dialog, Escape at the start dialog that follows."""

    NO_KEY = "n"
    START_KEY = "Return"

    def __init__(self, window, rng, script=None, focus_keys=False):
        super().__init__(rng, script)
        self.window = window
        self.focus_keys = focus_keys

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def send_key(self, name):
        """A real key event: to the focused window with focus_keys, else to the window."""
        if self.focus_keys:
            self.xdo("key", name)
        else:
            self.xdo("key", "--window", self.window, name)

    def key(self, name, command=None):
        self.script.write(command or "key " + SCRIPT_KEYS[name])
        self.send_key(name)

    def answer(self, kind):
        if kind == "yesno":
            self.key(self.NO_KEY)  # no: the game goes on
        else:
            self.key("Return")

    def start(self):
        self.key(self.START_KEY, "start")

    def continue_result(self):
        self.key("Return")

    def close_start(self):
        self.key("Escape")


def wait_until(trace, player, deadline, done, step=0.05):
    """Reads the trace until done() holds or the deadline passes; done()'s last answer."""
    while not done() and time.time() < deadline:
        player.pause(step)
        trace.poll()
    return done()


def start_game(trace, player, deadline):
    """Starts the game from the start dialog; prints "started-between T0 T1":
    the time of day (seconds since midnight) just before the start and right
    after the game's first status line, so the game start lies between them."""
    wait_until(trace, player, deadline, lambda: trace.start_dialogs > 0)
    player.ready_to_start()
    before = time_of_day()
    player.start()
    wait_until(trace, player, deadline, lambda: trace.last_status, step=0.01)
    print("started-between %.3f %.3f" % (before, time_of_day()))


def play_turns(trace, player, deadline, max_actions, check=None):
    """Answers every prompt with the player's clicks and every dialog with its
    answer until the result dialog (or max_actions); returns the actions.
    A player whose pieces are all blocked is never asked: the game ends by
    itself. check(), when given, runs before each action's clicks."""
    actions = answered = 0
    acted_at_prompt = -1
    tried = False
    while time.time() < deadline and actions < max_actions:
        player.pause(0)
        trace.poll()
        if trace.result_dialog:
            break
        if answered < len(trace.dialogs):
            player.pause(0.3)
            player.answer(trace.dialogs[answered])
            answered += 1
            continue
        if trace.end:
            player.pause(0.1)
            continue
        if trace.last_status in PROMPTS and (trace.prompts != acted_at_prompt or tried):
            # Let the input unlock and the prompt settle before acting.
            player.pause(0.35)
            trace.poll()
            if trace.last_status not in PROMPTS or trace.end or answered < len(trace.dialogs):
                continue
            clicks = player.choose(trace.last_status, trace.board)
            if not clicks:  # the board has not caught up with the prompt yet
                player.pause(0.1)
                continue
            if check:
                check()
            for p in clicks:
                player.click(p)
                player.pause(0.15)
            actions += 1
            acted_at_prompt = trace.prompts
            tried = False
            # Wait for the next prompt, a dialog or the end; a click that did
            # nothing is tried again with another choice.
            waited = time.time()
            while time.time() - waited < 8:
                player.pause(0.05)
                trace.poll()
                if trace.prompts != acted_at_prompt or trace.end or trace.result_dialog or \
                        answered < len(trace.dialogs):
                    break
            else:
                tried = True
                player.click(clicks[0])  # a selected piece let go
                player.pause(0.2)
            continue
        player.pause(0.05)
    return actions


def finish(trace, player, deadline):
    """From the result dialog: continues, and at the start dialog it leads
    back to, closes it (the program ends). True when it got that far."""
    if not trace.result_dialog:
        return False
    player.pause(0.3)
    player.continue_result()
    if not wait_until(trace, player, deadline, lambda: trace.start_dialogs >= 2):
        return False
    player.pause(0.3)
    player.close_start()
    return True
