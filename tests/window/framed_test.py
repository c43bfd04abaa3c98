"""Starts openbox and then the real program on the X server named by DISPLAY
(run under xvfb-run), and checks that the window is centred with its frame:
the formula applied to the outer size, title bar and borders included, to
within one pixel. Then the window manager closes it, which must end the
program with exit code 0.

Usage: framed_test.py PROGRAM
"""

import subprocess
import sys
import time

from Xlib import X, Xatom, display

from smoke_test import TITLE, WAIT, Program, request_close, wait_for


def window_manager_running(d):
    check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
    prop = d.screen().root.get_full_property(check, Xatom.WINDOW)
    return bool(prop and prop.value)


def managed_window(d, pid):
    """The program's main window among those the window manager manages."""
    clients = d.screen().root.get_full_property(d.intern_atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
    pid_atom = d.intern_atom("_NET_WM_PID")
    for xid in clients.value if clients else []:
        window = d.create_resource_object("window", xid)
        prop = window.get_full_property(pid_atom, Xatom.CARDINAL)
        if prop and prop.value[0] == pid and window.get_wm_name() == TITLE:
            return window
    return None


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


def centred(d, outer):
    screen = d.screen()
    _, _, width, height = outer
    return (max(0, (screen.width_in_pixels - width) // 2), max(0, (screen.height_in_pixels - height) // 2))


def main(program):
    d = display.Display()
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("openbox to start", lambda: window_manager_running(d))
        with Program(program) as run:
            window = wait_for("the window to map", lambda: managed_window(d, run.process.pid))
            first = wait_for("the window manager to frame the window", lambda: outer_geometry(d, window))
            print(f"framed: outer {first[2]}x{first[3]} at {first[0]},{first[1]}, "
                  f"centred would be {centred(d, first)}")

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
            if first[2:] == (266, 141):
                sys.exit("FAIL: openbox drew no frame, so nothing was checked")
            print("ok: centred with its frame")
            request_close(d, window)
            run.expect_exit_code_zero("WM_DELETE_WINDOW under openbox")
    finally:
        wm.terminate()
        try:
            wm.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            wm.kill()
            wm.wait(timeout=WAIT)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
