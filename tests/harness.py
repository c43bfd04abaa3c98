"""What the scripts that drive the real program share: waiting with a
deadline, reading what a starting server reports, X input and requests as a
user's desktop sends them, and the pixels on an X screen.

A script in a folder below this one imports it after putting this folder on
its path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
"""

import os
import select
import time

from Xlib import X, XK, protocol
from Xlib.ext import xtest


WAIT = 15.0  # seconds, for any one thing to happen


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=WAIT, seen=None):
    """Polls probe until it returns something true, and returns that; seen
    tells, on a timeout, what there was instead."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            instead = f" (found {seen()!r})" if seen else ""
            raise Failure(f"timed out after {timeout:g} s waiting for {what}{instead}")
        time.sleep(0.05)


def read_line(fd, what, timeout=WAIT):
    """Reads from fd up to its first line break, as a server started with a
    descriptor to report on (Xvfb -displayfd, dbus-daemon --print-address)
    writes once it serves; returns the line, or None if the writer closed its
    end first."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        chunk = os.read(fd, 4096)
        if not chunk:
            return None
        data += chunk
    return data.decode().strip()


def press(d, *names):
    """Presses the keys named by their X keysyms together, as a chord, then
    lets them go in reverse order."""
    codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def request_close(d, window):
    """Asks the window to close, as a window manager's close button does."""
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.flush()


def grab(drawable, x, y, width, height):
    """The pixels of a rectangle of a window or the screen, row by row, each
    as its red, green and blue bytes."""
    data = drawable.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
    # A 24-bit screen sends 32 bits a pixel, blue first.
    return [bytes((data[i + 2], data[i + 1], data[i])) for i in range(0, width * height * 4, 4)]
