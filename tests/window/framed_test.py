"""Starts a window manager and then the real program on a private X server,
and checks that the window is centred with its frame: the formula applied to
the outer size, title bar and borders included, to within one pixel. Then
the window manager closes it, which must end the program with exit code 0.

openbox, xfwm4 and metacity tell the frame when asked before the window
maps; fluxbox only once it has framed the window. metacity's frame window
also holds invisible borders, to grab for resizing, outside the frame it
tells.

Usage: framed_test.py PROGRAM openbox|fluxbox|xfwm4|metacity
"""

import os
import sys
import time

from Xlib import X, Xatom, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import WAIT, Program, Session, main_window, request_close, stop, wait_for, windows_of  # noqa: E402

# How each window manager is started. xfwm4's compositor only costs time on
# Xvfb; metacity's stays on, as it is on the desktops that use it, and adds
# the invisible borders.
MANAGERS = {
    "openbox": ["openbox"],
    "fluxbox": ["fluxbox"],
    "xfwm4": ["xfwm4", "--compositor=off"],
    "metacity": ["metacity", "--sm-disable"],
}


def window_manager_running(d):
    check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
    prop = d.screen().root.get_full_property(check, Xatom.WINDOW)
    return bool(prop and prop.value)


def program_windows(d, pid):
    """The title, map state and parent of each top-level window of process
    pid, mapped or not, and of each window the window manager manages."""
    root = d.screen().root
    return [(window.get_wm_name(), window.get_attributes().map_state,
             window.query_tree().parent.id == root.id) for window in windows_of(d, pid, viewable=False)]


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
    session = Session("calc-framed-")
    try:
        d = display.Display(session.start_x("1280x1024x24"))
        # xfwm4 reads its settings from xfconfd, which it reaches on the
        # session bus.
        session.start_session_bus()
        # A home of its own, where the window manager may write its settings;
        # no accessibility bus gets started for the GTK window managers.
        home = os.path.join(session.dir, "home")
        os.mkdir(home)
        wm = session.spawn(manager, MANAGERS[manager], env=dict(session.env, HOME=home, NO_AT_BRIDGE="1"))
        wait_for(f"{manager} to start", lambda: window_manager_running(d))
        # The program, as under xvfb-run, has no session bus.
        env = {k: v for k, v in session.env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        with Program(program, env=env, QT_QPA_PLATFORM="xcb") as run:
            check_centred(d, run, manager)
        # Now and then fluxbox does not end on SIGTERM until some X event
        # wakes it, and a window manager has nothing to save here.
        stop(wm, polite=False)
    finally:
        left = session.stop()
    if left:
        sys.exit(f"FAIL: processes left running: {left}")


def check_centred(d, run, manager):
    window = wait_for("the window to map", lambda: run.alive() and main_window(d, run.pid),
                      seen=lambda: program_windows(d, run.pid))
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
    # The extents are the window manager's word; its frame window must bear
    # them out, holding that frame and, under metacity, invisible borders.
    drawn = frame_geometry(d, window)
    outer = outer_geometry(d, window)
    margins = (outer[0] - drawn[0], outer[1] - drawn[1], drawn[0] + drawn[2] - outer[0] - outer[2],
               drawn[1] + drawn[3] - outer[1] - outer[3])
    if min(margins) < 0 or (manager != "metacity" and max(margins) > 0):
        sys.exit(f"FAIL: the frame window is {drawn}, the extents say {outer}")
    print(f"ok: centred with its frame (invisible borders {margins})")
    request_close(d, window)
    run.expect_exit_code_zero(f"WM_DELETE_WINDOW under {manager}")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in MANAGERS:
        sys.exit(__doc__)
    main(*sys.argv[1:])
