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
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import WAIT, Failure, grab, read_line, wait_for  # noqa: E402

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


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait(WAIT)


class Session:
    """Xvfb with Weston's X11 backend on it."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="calc-wayland-")
        os.chmod(self.dir, 0o700)
        self.procs = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM")}
        self.env["XDG_RUNTIME_DIR"] = self.dir

    def spawn(self, name, argv, env, pass_fds=()):
        log = open(os.path.join(self.dir, name + ".log"), "wb")
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, pass_fds=pass_fds)
        log.close()
        self.procs.append(proc)
        return proc

    def log(self, name):
        with open(os.path.join(self.dir, name + ".log"), errors="replace") as f:
            return f.read()[-3000:]

    def start(self):
        read_end, write_end = os.pipe()
        try:
            self.spawn("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                                "-nolisten", "tcp", "-noreset"], self.env, pass_fds=(write_end,))
            os.close(write_end)
            number = read_line(read_end, "Xvfb's display number")
        finally:
            os.close(read_end)
        if number is None:
            raise Failure("Xvfb did not start: " + self.log("Xvfb"))
        self.x_display = ":" + number
        self.x = display.Display(self.x_display)
        # Weston draws its own pointer sprite into the output. Where it first
        # puts it depends on whether Weston's window maps before or after
        # the X pointer is seen over it; with the pointer outside, the sprite
        # rests at Weston's default spot until a click needs the pointer.
        self.move(OUTPUT[0] + 50, OUTPUT[1] + 50)

        ini = os.path.join(self.dir, "weston.ini")
        with open(ini, "w") as f:
            f.write(WESTON_INI)
        self.weston = self.spawn("weston", [
            "weston", "--config=" + ini, "--backend=x11-backend.so", "--use-pixman",
            "--socket=" + SOCKET, f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}"],
            dict(self.env, DISPLAY=self.x_display))
        wait_for("Weston's socket", lambda: self.weston_alive() and os.path.exists(
            os.path.join(self.dir, SOCKET)))
        # The sprite covers part of the output wherever it is, so the desktop
        # counts as shown once nearly all of the output is its background.
        wait_for("Weston's desktop", lambda: self.weston_alive() and self.background_share() > 0.95,
                 seen=self.background_share)

    def weston_alive(self):
        if self.weston.poll() is not None:
            raise Failure(f"Weston exited with {self.weston.returncode}: {self.log('weston')}")
        return True

    def stop(self):
        for proc in reversed(self.procs):
            stop(proc)
        shutil.rmtree(self.dir)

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


def close_button(session, window):
    left, top, width = window
    # Qt draws its own title bar on Wayland; the close button is the
    # rightmost, its centre 20 pixels from the right edge, 15 from the top.
    session.move(left + width - 20, top + 15)
    time.sleep(0.05)
    session.click()


def file_exit(session, window):
    left, top, width = window
    # The menu bar starts below the title bar, the Exit item below File.
    session.move(left + 22, top + 38)
    time.sleep(0.05)
    session.click()
    wait_for("the File menu", lambda: session.pixel(left + 100, top + 62) == b"\xff\xff\xff", timeout=3)
    session.move(left + 48, top + 58)
    time.sleep(0.05)
    session.click()


ROUTES = {"close button": close_button, "File, Exit": file_exit}


def close_once(session, program, route):
    """Starts the program, closes it by route and returns what happened."""
    env = dict(session.env, WAYLAND_DISPLAY=SOCKET)
    proc = session.spawn("program", [program], env)
    try:
        window = wait_for("the window", lambda: proc.poll() is None and session.window())
        # A first attempt may come before the window takes input; only once
        # the window is gone does the wait for the process's end begin.
        for _ in range(3):
            ROUTES[route](session, window)
            try:
                wait_for("the window to go", lambda: not session.window(), timeout=3)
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
        stop(proc)
        session.procs.remove(proc)
        session.move(OUTPUT[0] + 50, OUTPUT[1] + 50)


def main(program, closes):
    session = Session()
    failed = False
    try:
        session.start()
        for route in ROUTES:
            started = time.monotonic()
            outcomes = {}
            for _ in range(closes):
                outcome = close_once(session, program, route)
                outcomes[outcome] = outcomes.get(outcome, 0) + 1
                if outcome != "ok":
                    print(f"  {route}: {outcome}; program output:\n{session.log('program')}", flush=True)
            bad = closes - outcomes.get("ok", 0)
            failed = failed or bad > 0
            print(f"{'FAIL' if bad else 'ok  '} {route}: {outcomes.get('hang', 0)} hangs, "
                  f"{bad} failures in {closes} closes ({time.monotonic() - started:.0f} s): {outcomes}",
                  flush=True)
    except Failure as error:
        print(f"FAIL {error}")
        failed = True
    finally:
        session.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    sys.exit(main(os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) == 3 else 20))
