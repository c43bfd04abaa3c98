"""Starts a window manager and then the real program on the X server named
by DISPLAY (run under xvfb-run), and checks that the window is centred with
its frame: the formula applied to the outer size, title bar and borders
included, to within one pixel. Then the window manager closes it, which must
end the program with exit code 0.

openbox tells the frame when asked before the window maps; fluxbox only
once it has framed the window.

Usage: framed_test.py PROGRAM openbox|fluxbox
"""

import os
import sys
import tempfile
import time

from Xlib import X, Xatom, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import WAIT, Program, main_window, request_close, spawn, stop, wait_for  # noqa: E402


def window_manager_running(d):
    check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
    prop = d.screen().root.get_full_property(check, Xatom.WINDOW)
    return bool(prop and prop.value)


def outer_geometry(d, window):
    """The window's area with the frame that the window manager says it drew
    around it, or None while it has not said."""
    extents = window.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), X.AnyPropertyType)
    if not extents or len(extents.value) != 4:
        return None
    left, right, top, bottom = extents.value
    origin = window.translate_coords(d.screen().root, 0, 0)
    geometry = window.get_geometry()
    return (-origin.x - left, -origin.y - top, geometry.width + left + right, geometry.height + top + bottom)


def frame_geometry(d, window):
    """The area of the window manager's window that holds the program's,
    border included."""
    root = d.screen().root
    while window.query_tree().parent != root:
        window = window.query_tree().parent
    geometry = window.get_geometry()
    border = geometry.border_width
    return (geometry.x, geometry.y, geometry.width + 2 * border, geometry.height + 2 * border)


def centred(d, outer):
    screen = d.screen()
    _, _, width, height = outer
    return (max(0, (screen.width_in_pixels - width) // 2), max(0, (screen.height_in_pixels - height) // 2))


def main(program, manager):
    d = display.Display()
    # A home of its own, where the window manager may write its settings.
    home = tempfile.TemporaryDirectory()
    wm = spawn([manager], env=dict(os.environ, HOME=home.name), log=os.devnull)
    try:
        wait_for(f"{manager} to start", lambda: window_manager_running(d))
        with Program(program, QT_QPA_PLATFORM="xcb") as run:
            window = wait_for("the window to map", lambda: main_window(d, run.pid))
            first = wait_for("the window manager to frame the window", lambda: outer_geometry(d, window))
            print(f"framed: outer {first[2]}x{first[3]} at {first[0]},{first[1]}, "
                  f"centred would be {centred(d, first)}")
            if first[2:] == (window.get_geometry().width, window.get_geometry().height):
                sys.exit(f"FAIL: {manager} drew no frame, so nothing was checked")

            def in_place():
                outer = outer_geometry(d, window)
                expected = centred(d, outer)
                return abs(outer[0] - expected[0]) <= 1 and abs(outer[1] - expected[1]) <= 1

            deadline = time.monotonic() + WAIT
            while not in_place():
                if time.monotonic() > deadline:
                    outer = outer_geometry(d, window)
                    sys.exit(f"FAIL: outer {outer[2]}x{outer[3]} at {outer[0]},{outer[1]}, "
                             f"expected at {centred(d, outer)}")
                time.sleep(0.05)
            # The extents are the window manager's word; its frame window
            # must bear them out.
            drawn = frame_geometry(d, window)
            if drawn != outer_geometry(d, window):
                sys.exit(f"FAIL: the frame window is {drawn}, the extents say {outer_geometry(d, window)}")
            print("ok: centred with its frame")
            request_close(d, window)
            run.expect_exit_code_zero(f"WM_DELETE_WINDOW under {manager}")
    finally:
        stop(wm)
        home.cleanup()


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in ("openbox", "fluxbox"):
        sys.exit(__doc__)
    main(*sys.argv[1:])
