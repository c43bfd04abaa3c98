#!/usr/bin/python3
"""Runs Debian's Orca beside the program and checks what a blind user hears,
keyboard only: the result of every press of Calculate, also of a second
press with the same result, while the focus stays on the button and the
status bar shows the result as before; then each field's whole text when
the focus reaches it, what the calculator wrote after an edit, why
Calculate has no result, and the menu left with one Escape; last, with the
machine kept busy so that Orca falls behind as on a loaded desktop, quick
edits of two fields, each announced, and Calculate naming the rating it
raised.

Orca runs headless: a private Xvfb, session bus, accessibility bus launcher
in screen-reader mode and registry, a private HOME and no speech server.
orca_launcher.py writes what Orca would say to a log, one "SPEECH OUTPUT"
line per utterance.

Usage: orca_test.py PROGRAM
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import AccessibleProgram, Failure, Session, stop, wait_for  # noqa: E402

LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_launcher.py")
SPEECH_WAIT = 15.0

# Keys typed before each press of Calculate, and the status line it gives.
PRESSES = [
    ([], " Points:  199  Score:  199"),
    ([], " Points:  199  Score:  199"),
    # Tab to Days, type over its text, back to Calculate.
    (["Tab", "Tab", "Tab", "Tab", "4", "5", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"],
     " Points:  155  Score:  155"),
]


# After the presses: Month 2, Week 3, Day 3, Days 45, Map Rating 100, the
# focus on Calculate. Each step's keys, then what Orca must say (each an
# utterance of its own, in any order). The field names come without the
# caption's colon, and each value is read whole, once.
HEARD = [
    ("Tab to Month", ["Tab"], ["Month text.", "2 selected."]),
    ("Month typed", ["1"], ["notification Days 17."]),
    ("Tab to Week", ["Tab"], ["Week text.", "3 selected."]),
    ("Week clamped", ["9"], ["notification Week 4, Days 24."]),
    ("Tab to Days", ["Tab", "Tab"], ["Days text.", "24 selected."]),
    ("Days typed quickly", ["4", "5"], ["notification Month 2, Week 3."]),
    ("Tab to Map Rating", ["Tab"], ["Map Rating text.", "100 selected."]),
    ("where am I", ["KP_Enter"], ["Map Rating text.", "100 selected."]),
    ("Map Rating over 170", ["2", "0", "0"], ["notification Map Rating 170."]),
    ("Days cleared", ["shift+Tab", "BackSpace"], ["notification Month empty, Week empty, Day empty."]),
    ("back to Calculate", ["shift+Tab"] * 4, ["Calculate push button."]),
    ("Calculate without Days", ["space"], ["notification No result: Days is empty."]),
    ("File menu", ["alt+f"], ["Exit."]),
    ("one Escape", ["Escape"], ["Calculate push button."]),
    ("File menu again", ["alt+f"], ["Exit."]),
    ("and left again", ["Escape"], ["Calculate push button."]),
]
# After HEARD (Month, Week, Day and Days empty, Map Rating 170, the focus on
# Calculate), with both cores kept busy: Days typed and left at once for Map
# Rating, 3 typed there and left at once for Calculate, then Calculate.
# Leaving Days says at once what its edit wrote; Calculate names the rating
# it raised before the result.
BUSY = [
    ("Tab to Days", ["Tab"] * 4, ["Days text."]),
    # Orca, behind, may read the focus only later: the announcement counts.
    ("Days typed, at once Tab to Map Rating, 3 typed, Tab to Calculate",
     ["4", "5", "Tab", "3", "Tab"], ["notification Month 2, Week 3, Day 3."]),
    ("Calculate", ["space"], ["notification Map Rating 5. Points: 155 Score: 7."]),
]
# Never to be heard: the colon of the caption, the field left behind, or a
# default button that Enter in a field would not press.
NEVER = ("Map Rating:", "unselected", "Default button")


class Orca:
    def __init__(self, session):
        home = os.path.join(session.dir, "home")
        os.mkdir(home)
        self.log = os.path.join(session.dir, "speech.log")
        env = dict(session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.proc = session.spawn("orca", ["/usr/bin/python3", LAUNCHER, self.log], env=env)
        self.session = session

    def utterances(self):
        try:
            with open(self.log, errors="replace") as f:
                return re.findall(r"^SPEECH OUTPUT: '(.*)'", f.read(), re.MULTILINE)
        except FileNotFoundError:
            return []

    def alive(self):
        if self.proc.poll() is not None:
            raise Failure(f"Orca exited with {self.proc.returncode}: {self.session.tail('orca')}")
        return True

    def kill(self):
        # Orca ignores SIGTERM while it waits for events.
        stop(self.proc, polite=False)


def check_presses(app, orca):
    """Presses Calculate as PRESSES says; returns the numbers of the presses
    whose result Orca did not speak."""
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, "Calculate")
    unspoken = []
    for number, (keys, status) in enumerate(PRESSES, 1):
        if keys:
            app.key(*keys)
            app.wait_focus(at.ROLE_PUSH_BUTTON, "Calculate")
        # Whatever Orca says about the keys and the focus comes first.
        time.sleep(1)
        before = len(orca.utterances())
        app.key("space")
        wait_for(f"the status line {status!r}", lambda: app.alive() and app.status() == status,
                 seen=app.status)
        points, score = re.findall(r"\d+", status)
        said = re.compile(rf"\b{points}\b.*\b{score}\b")
        try:
            spoken = wait_for(f"Orca to speak the result of press {number}",
                              lambda: orca.alive() and [u for u in orca.utterances()[before:] if said.search(u)],
                              timeout=SPEECH_WAIT)
            print(f"ok   press {number}: Orca says {spoken[0]!r}", flush=True)
        except Failure:
            unspoken.append(number)
            print(f"FAIL press {number}: Orca does not say {points} and {score}; it says "
                  f"{orca.utterances()[before:]}", flush=True)
        if app.focused() != [("push button", "Calculate")]:
            raise Failure(f"the focus moved to {app.focused()} on press {number}")
        if app.status() != status:
            raise Failure(f"the status line is {app.status()!r} after press {number}")
    return unspoken


def check_heard(app, orca, steps):
    """Walks through the steps; returns the names of those whose words Orca
    did not say, and prints what it said at each."""
    missed = []
    for name, keys, expected in steps:
        before = len(orca.utterances())
        app.key(*keys)

        def said():
            return orca.utterances()[before:]

        try:
            wait_for(f"Orca to say {expected} after {name}",
                     lambda: orca.alive() and all(text in said() for text in expected),
                     timeout=SPEECH_WAIT, seen=said)
            # Longer than the pause before an announcement: a stale one
            # would come now.
            time.sleep(1)
            notes = [u for u in said() if u.startswith("notification")]
            if len(notes) > 1:
                raise Failure(f"{name}: more than one announcement, {notes}")
            print(f"ok   {name}: Orca says {said()}", flush=True)
        except Failure as error:
            missed.append(name)
            print(f"FAIL {error}", flush=True)
    heard = [u for u in orca.utterances() if any(word in u for word in NEVER)]
    if heard:
        missed.append("never")
        print(f"FAIL Orca said {heard}", flush=True)
    return missed


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    program = os.path.abspath(sys.argv[1])
    session = Session("calc-orca-")
    orca = None
    app = None
    failed = True
    try:
        session.start_x("1024x768x24")
        session.start_bus(screen_reader=True)
        orca = Orca(session)
        # Orca greets once it listens.
        wait_for("Orca to start", lambda: orca.alive() and orca.utterances(), timeout=3 * SPEECH_WAIT)
        app = AccessibleProgram(session, program)
        app.start()
        unspoken = check_presses(app, orca)
        print(f"{len(PRESSES) - len(unspoken)} of {len(PRESSES)} results spoken")
        missed = check_heard(app, orca, HEARD)
        print(f"{len(HEARD) - len(missed)} of {len(HEARD)} steps heard as they should be")
        busy = [session.spawn(f"busy{i}", ["sh", "-c", "while :; do :; done"]) for i in range(2)]
        try:
            missed_busy = check_heard(app, orca, BUSY)
        finally:
            for loop in busy:
                stop(loop, polite=False)
        print(f"{len(BUSY) - len(missed_busy)} of {len(BUSY)} steps on a busy machine heard as they should be")
        failed = bool(unspoken or missed or missed_busy)
    except Failure as error:
        print(f"FAIL {error}", flush=True)
        if orca:
            print("Orca said:\n  " + "\n  ".join(orca.utterances()[-30:]))
            print(f"Orca output:\n{session.tail('orca')}")
    finally:
        if app:
            app.close()
        if orca:
            orca.kill()
        left = session.stop()
    if left:
        print(f"FAIL processes left running: {left}")
    return 1 if failed or left else 0


if __name__ == "__main__":
    sys.exit(main())
