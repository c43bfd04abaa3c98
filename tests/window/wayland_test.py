#!/usr/bin/python3
"""Closes the real program again and again on Wayland, by the close button of
its title bar and by File, Exit, and checks that every close ends the process
with exit code 0.

Weston runs nested on a private Xvfb, so that the pointer and keys go in as
real X input and reach the program through the compositor. The program is
given WAYLAND_DISPLAY and no DISPLAY, so Qt can only use Wayland.

Usage: wayland_test.py PROGRAM [CLOSES_PER_ROUTE]
"""

import os
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Failure, Program, Session, grab, wait_for  # noqa: E402

EXIT_WAIT = 10.0  # seconds from the window's disappearance to the process's end
OUTPUT = (400, 300)  # Weston's output, at the X screen's top left corner
BACKGROUND = bytes((0x20, 0x40, 0x60))
SOCKET = "calc-wayland"

WESTON_INI = f"""\
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff{BACKGROUND[0]:02x}{BACKGROUND[1]:02x}{BACKGROUND[2]:02x}
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
"""


class Weston:
    """Weston with its X11 backend on a private Xvfb."""

    def __init__(self):
        self.session = Session("calc-wayland-")

    def start(self):
        self.x = display.Display(self.session.start_x("640x480x24"))
        # Weston draws its own pointer sprite into the output. Where it first
        # puts it depends on whether Weston's window maps before or after
        # the X pointer is seen over it; with the pointer outside, the sprite
        # rests at Weston's default spot until a click needs the pointer.
        self.move(OUTPUT[0] + 50, OUTPUT[1] + 50)

        ini = os.path.join(self.session.dir, "weston.ini")
        with open(ini, "w") as f:
            f.write(WESTON_INI)
        self.weston = self.session.spawn("weston", [
            "weston", "--config=" + ini, "--backend=x11-backend.so", "--use-pixman",
            "--socket=" + SOCKET, f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}"])
        wait_for("Weston's socket", lambda: self.weston_alive() and os.path.exists(
            os.path.join(self.session.dir, SOCKET)))
        # The sprite covers part of the output wherever it is, so the desktop
        # counts as shown once nearly all of the output is its background.
        wait_for("Weston's desktop", lambda: self.weston_alive() and self.background_share() > 0.95,
                 seen=self.background_share)

    def weston_alive(self):
        if self.weston.poll() is not None:
            raise Failure(f"Weston exited with {self.weston.returncode}: {self.session.tail('weston')}")
        return True

    def client_env(self):
        """The environment of a Wayland client: no X display to fall back on."""
        env = {k: v for k, v in self.session.env.items() if k != "DISPLAY"}
        return dict(env, WAYLAND_DISPLAY=SOCKET)

    def output(self):
        """The output's pixels as rows of (r, g, b)."""
        width, height = OUTPUT
        pixels = grab(self.x.screen().root, 0, 0, width, height)
        return [pixels[row * width:(row + 1) * width] for row in range(height)]

    def background_share(self):
        pixels = [colour for row in self.output() for colour in row]
        return pixels.count(BACKGROUND) / len(pixels)

    def pixel(self, x, y):
        return grab(self.x.screen().root, x, y, 1, 1)[0]

    def window(self):
        """The top edge of the one window on the output, as (left, top,
        width): the first row with a long run of pixels that are not the
        background. The pointer's sprite is too narrow to pass for it."""
        for y, row in enumerate(self.output()):
            run = 0
            for x, colour in enumerate(row):
                run = run + 1 if colour != BACKGROUND else 0
                if run == 200:
                    left = x - run + 1
                    right = left
                    while right < len(row) and row[right] != BACKGROUND:
                        right += 1
                    return left, y, right - left
        return None

    def move(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()

    def click(self):
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()


def close_button(weston, window):
    left, top, width = window
    # Qt draws its own title bar on Wayland; the close button is the
    # rightmost, its centre 20 pixels from the right edge, 15 from the top.
    weston.move(left + width - 20, top + 15)
    time.sleep(0.05)
    weston.click()


def file_exit(weston, window):
    left, top, width = window
    # The menu bar starts below the title bar, the Exit item below File.
    weston.move(left + 22, top + 38)
    time.sleep(0.05)
    weston.click()
    wait_for("the File menu", lambda: weston.pixel(left + 100, top + 62) == b"\xff\xff\xff", timeout=3)
    weston.move(left + 48, top + 58)
    time.sleep(0.05)
    weston.click()


ROUTES = {"close button": close_button, "File, Exit": file_exit}


def close_once(weston, program, route):
    """Starts the program, closes it by route and returns what happened."""
    try:
        with Program(program, env=weston.client_env(), log=weston.session.log("program")) as run:
            proc = run.process
            window = wait_for("the window", lambda: proc.poll() is None and weston.window())
            # A first attempt may come before the window takes input; only once
            # the window is gone does the wait for the process's end begin.
            for _ in range(3):
                ROUTES[route](weston, window)
                try:
                    wait_for("the window to go", lambda: not weston.window(), timeout=3)
                    break
                except Failure:
                    continue
            else:
                raise Failure(f"the window is still there after {route}")
            try:
                code = proc.wait(EXIT_WAIT)
            except subprocess.TimeoutExpired:
                return "hang"
            return "ok" if code == 0 else f"exit code {code}"
    finally:
        weston.move(OUTPUT[0] + 50, OUTPUT[1] + 50)


def main(program, closes):
    weston = Weston()
    failed = False
    try:
        weston.start()
        for route in ROUTES:
            started = time.monotonic()
            outcomes = {}
            for _ in range(closes):
                outcome = close_once(weston, program, route)
                outcomes[outcome] = outcomes.get(outcome, 0) + 1
                if outcome != "ok":
                    print(f"  {route}: {outcome}; program output:\n{weston.session.tail('program')}", flush=True)
            bad = closes - outcomes.get("ok", 0)
            failed = failed or bad > 0
            print(f"{'FAIL' if bad else 'ok  '} {route}: {outcomes.get('hang', 0)} hangs, "
                  f"{bad} failures in {closes} closes ({time.monotonic() - started:.0f} s): {outcomes}",
                  flush=True)
    except Failure as error:
        print(f"FAIL {error}")
        failed = True
    finally:
        weston.session.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) == 3 else 20))
