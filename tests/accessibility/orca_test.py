#!/usr/bin/python3
"""Runs Debian's Orca beside the program and checks what a blind user hears,
keyboard only: the result of every press of Calculate, also of a second
press with the same result, while the focus stays on the button and the
status bar shows the result as before; then each field's whole text when
the focus reaches it, what the calculator wrote after an edit, why
Calculate has no result, the menu left with one Escape, and two
announcements that come at once; last, with the machine kept busy so that
Orca falls behind as on a loaded desktop, and Orca itself slowed (stopped
for most of each 100 ms), quick edits of two fields, each announced,
Calculate naming the rating it raised, and the File menu opened by Alt and
F pressed together and left with one Escape.

Orca runs headless: a private Xvfb, session bus, accessibility bus launcher
in screen-reader mode and registry, a private HOME and no speech server.
orca_launcher.py writes what Orca would say to a log, one "SPEECH OUTPUT"
line per utterance.

Orca 43 (Debian 12) and Orca 48 (Debian 13) are held to the same words
where they say the same thing; where they word it differently, the words
are those of the version that runs (see announced and BUTTON).

Usage: orca_test.py PROGRAM QT_VERSION
"""

import os
import re
import signal
import sys
import threading
import time

import gi
from orca import orca_platform

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import AccessibleProgram, Failure, Session, role_name, stop, wait_for  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_launcher.py")
SPEECH_WAIT = 15.0
ORCA = int(orca_platform.version.split(".")[0])
# Orca reads a button by AT-SPI's name for its role: "push button" in
# at-spi2-core 2.46 (Debian 12, with Orca 43), "button" in 2.56 (Debian 13,
# with Orca 48).
BUTTON = f"Calculate {role_name(Atspi.Role.PUSH_BUTTON)}."
# A key that replaces the selected text: Orca 43 says "Selection deleted.",
# Orca 48 "Text unselected.", as each does for a GTK entry.
REPLACED = ["Selection deleted."] if ORCA < 48 else ["Text unselected."]
# Never to be heard but where a step expects it: the colon of the caption,
# the field left behind unselected, or a default button that Enter in a
# field would not press.
NEVER = ("Map Rating:", "unselected", "Default button")

# Keys typed before each press of Calculate, the status line it gives, and
# what Orca may say of the keys that a NEVER word forbids elsewhere.
PRESSES = [
    ([], " Points:  199  Score:  199", []),
    ([], " Points:  199  Score:  199", []),
    # Tab to Days, type over its text, back to Calculate: typed at once,
    # before Orca may tell of the text the 4 replaced.
    (["Tab", "Tab", "Tab", "Tab", "4", "5", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"],
     " Points:  155  Score:  155", REPLACED),
]


def announced(text, by_event):
    """What Orca says when the program announces text, each an utterance of
    its own. Built against Qt 6.8 or later the program announces by an event
    (window/Announcement.h), which Orca 48 speaks as its bare text, after
    the field the focus reached; before, by a notification, which Orca 48
    reads as its role, then its name, and Orca 43 as both in one utterance
    with a full stop."""
    if by_event:
        return [text]
    if ORCA >= 48:
        return ["notification", text]
    return [f"notification {text}."]


def steps(by_event):
    """Two lists of steps, each step as its name and keys, what Orca must
    say (each an utterance of its own, in any order), that and what else it
    may say that a NEVER word forbids elsewhere, and the texts announced.
    Where keys come together, Orca may not get to the text a key replaced.

    The first list comes after the presses: Month 2, Week 3, Day 3, Days 45,
    Map Rating 100, the focus on Calculate. The field names come without the
    caption's colon, and each value is read whole, once.

    The second comes after the first (Month, Week, Day and Days empty, Map
    Rating 170, the focus on Calculate), with both cores kept busy: Days
    typed and left at once for Map Rating, 3 typed there and left at once
    for Calculate, then Calculate. Leaving Days says at once what its edit
    wrote; Calculate names the rating it raised before the result."""
    def step(name, keys, read, *said, may_say=()):
        expected = read + [words for text in said for words in announced(text, by_event)]
        return (name, keys, expected, expected + list(may_say), said)

    heard = [
        step("Tab to Month", ["Tab"], ["Month text.", "2 selected."]),
        step("Month typed", ["1"], REPLACED, "Days 17"),
        step("Tab to Week", ["Tab"], ["Week text.", "3 selected."]),
        step("Week clamped", ["9"], REPLACED, "Week 4, Days 24"),
        step("Tab to Days", ["Tab", "Tab"], ["Days text.", "24 selected."]),
        step("Days typed quickly", ["4", "5"], [], "Month 2, Week 3", may_say=REPLACED),
        step("Tab to Map Rating", ["Tab"], ["Map Rating text.", "100 selected."]),
        step("where am I", ["KP_Enter"], ["Map Rating text.", "100 selected."]),
        step("Map Rating over 170", ["2", "0", "0"], [], "Map Rating 170", may_say=REPLACED),
        step("Days cleared", ["shift+Tab", "BackSpace"], [], "Month empty, Week empty, Day empty",
             may_say=REPLACED),
        step("back to Calculate", ["shift+Tab"] * 4, [BUTTON]),
        step("Calculate without Days", ["space"], [], "No result: Days is empty"),
        step("File menu", ["alt+f"], ["Exit."]),
        step("one Escape", ["Escape"], [BUTTON]),
        step("File menu again", ["alt+f"], ["Exit."]),
        step("and left again", ["Escape"], [BUTTON]),
        # Two announcements within 0.1 s, the first as the focus leaves
        # Map Rating, the second as Calculate is pressed.
        step("Map Rating over 170, at once Calculate", ["shift+Tab", "2", "0", "0", "Tab", "space"], [],
             "Map Rating 170", "No result: Days is empty", may_say=REPLACED),
    ]
    busy = [
        step("Tab to Days", ["Tab"] * 4, ["Days text."]),
        # Orca, behind, may read the focus only later: the announcement
        # counts.
        step("Days typed, at once Tab to Map Rating, 3 typed, Tab to Calculate",
             ["4", "5", "Tab", "3", "Tab"], [], "Month 2, Week 3, Day 3", may_say=REPLACED),
        step("Calculate", ["space"], [], "Map Rating 5. Points: 155 Score: 7"),
        # Alt and F as one chord, which the bridge holds back while the menu
        # opens at once.
        step("File menu, Alt and F together", ["alt+f"], ["Exit."]),
        step("and left", ["Escape"], [BUTTON]),
    ]
    return heard, busy


def unwanted(said, allowed):
    """The utterances in said that hold a NEVER word, but for those allowed."""
    left = list(allowed)
    found = []
    for utterance in said:
        if any(word in utterance for word in NEVER):
            if utterance in left:
                left.remove(utterance)
            else:
                found.append(utterance)
    return found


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

    def slowed(self):
        """Keeps Orca stopped for 80 ms of every 100 ms, by its PID, until
        the returned function is called; Orca then runs freely again."""
        done = threading.Event()

        def throttle():
            try:
                while not done.is_set():
                    os.kill(self.proc.pid, signal.SIGSTOP)
                    done.wait(0.08)
                    os.kill(self.proc.pid, signal.SIGCONT)
                    done.wait(0.02)
            except ProcessLookupError:
                pass

        thread = threading.Thread(target=throttle, daemon=True)
        thread.start()

        def release():
            done.set()
            thread.join(timeout=5)
            if self.proc.poll() is None:
                os.kill(self.proc.pid, signal.SIGCONT)
        return release

    def kill(self):
        # Orca ignores SIGTERM while it waits for events.
        stop(self.proc, polite=False)


def check_presses(app, orca):
    """Presses Calculate as PRESSES says; returns the numbers of the presses
    whose result Orca did not speak, or that it said a NEVER word of."""
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, "Calculate")
    unspoken = []
    for number, (keys, status, allowed) in enumerate(PRESSES, 1):
        start = len(orca.utterances())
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
        result = re.compile(rf"\b{points}\b.*\b{score}\b")
        try:
            spoken = wait_for(f"Orca to speak the result of press {number}",
                              lambda: orca.alive() and [u for u in orca.utterances()[before:] if result.search(u)],
                              timeout=SPEECH_WAIT)
            if unwanted(orca.utterances()[start:], allowed):
                raise Failure(f"press {number}: Orca says {unwanted(orca.utterances()[start:], allowed)}")
            print(f"ok   press {number}: Orca says {spoken[0]!r}", flush=True)
        except Failure as error:
            unspoken.append(number)
            print(f"FAIL {error}; it says {orca.utterances()[start:]}", flush=True)
        if app.focused() != [(role_name(Atspi.Role.PUSH_BUTTON), "Calculate")]:
            raise Failure(f"the focus moved to {app.focused()} on press {number}")
        if app.status() != status:
            raise Failure(f"the status line is {app.status()!r} after press {number}")
    return unspoken


def check_heard(app, orca, steps, announcements):
    """Walks through the steps; returns the names of those whose words Orca
    did not say, or said an announcement other than once, and prints what
    it said at each. announcements are all the texts the steps announce:
    with those, an utterance that names a notification is an announcement."""
    def announcement(utterance):
        return utterance.startswith("notification") or utterance in announcements

    missed = []
    for name, keys, expected, allowed, _ in steps:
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
            heard = sorted(u for u in said() if announcement(u))
            if heard != sorted(u for u in expected if announcement(u)):
                raise Failure(f"{name}: the announcements said are {heard}; Orca says {said()}")
            if unwanted(said(), allowed):
                raise Failure(f"{name}: Orca says {unwanted(said(), allowed)} in {said()}")
            print(f"ok   {name}: Orca says {said()}", flush=True)
        except Failure as error:
            missed.append(name)
            print(f"FAIL {error}", flush=True)
    return missed


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    program = os.path.abspath(sys.argv[1])
    qt = tuple(int(part) for part in sys.argv[2].split("."))
    heard_steps, busy_steps = steps(by_event=qt >= (6, 8))
    announcements = {text for *_, said in heard_steps + busy_steps for text in said}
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
        print(f"{len(PRESSES) - len(unspoken)} of {len(PRESSES)} presses heard as they should be")
        missed = check_heard(app, orca, heard_steps, announcements)
        print(f"{len(heard_steps) - len(missed)} of {len(heard_steps)} steps heard as they should be")
        busy = [session.spawn(f"busy{i}", ["sh", "-c", "while :; do :; done"]) for i in range(2)]
        release = orca.slowed()
        try:
            missed_busy = check_heard(app, orca, busy_steps, announcements)
        finally:
            release()
            for loop in busy:
                stop(loop, polite=False)
        print(f"{len(busy_steps) - len(missed_busy)} of {len(busy_steps)} steps on a busy machine heard as they "
              "should be")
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
