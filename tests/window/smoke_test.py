"""Starts the real program on the X server named by DISPLAY (run under
xvfb-run: no window manager, so the window has no frame) and checks that its
window maps at the right size, centred, and that it ends with exit code 0
both on a close request from outside and on File, Exit typed as Alt+F, X.
At a scale factor of 2 the whole window must be exactly twice the size.

Usage: smoke_test.py PROGRAM SCREENSHOT.png
"""

import os
import subprocess
import sys

from Xlib import X, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import WAIT, press, request_close, wait_for  # noqa: E402

TITLE = "Orvelin Rating Calc"
CLIENT_WIDTH, CLIENT_HEIGHT = 266, 123  # everything below the menu bar


def windows_of(d, pid):
    """The viewable top-level windows of process pid."""
    pid_atom = d.intern_atom("_NET_WM_PID")
    found = []
    for window in d.screen().root.query_tree().children:
        prop = window.get_full_property(pid_atom, X.AnyPropertyType)
        if prop and prop.value[0] == pid and window.get_attributes().map_state == X.IsViewable:
            found.append(window)
    return found


def main_window(d, pid):
    for window in windows_of(d, pid):
        if window.get_wm_name() == TITLE:
            return window
    return None


class Program:
    def __init__(self, path, scale=1):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))
        self.process = subprocess.Popen([path], env=env)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=WAIT)

    def expect_exit_code_zero(self, how):
        try:
            code = self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            sys.exit(f"FAIL: still running after {how}")
        if code != 0:
            sys.exit(f"FAIL: exit code {code} after {how}")
        print(f"ok: {how} ended the program with exit code 0")


def check_placement(d, window, scale=1):
    """Checks size and centring; returns the window's area and its menu bar's height."""
    screen = d.screen()
    geometry = window.get_geometry()
    origin = window.translate_coords(screen.root, 0, 0)
    left, top = -origin.x, -origin.y
    width, height = geometry.width, geometry.height
    menu = height - CLIENT_HEIGHT * scale
    print(f"at scale {scale}: window {width}x{height} at {left},{top} on a "
          f"{screen.width_in_pixels}x{screen.height_in_pixels} screen; menu bar {menu} high")
    if width != CLIENT_WIDTH * scale or not 12 * scale <= menu <= 40 * scale:
        sys.exit(f"FAIL: expected {CLIENT_WIDTH * scale} wide and {CLIENT_HEIGHT * scale} high below a menu bar")
    hints = window.get_wm_normal_hints()
    if (hints.min_width, hints.min_height) != (width, height) or (hints.max_width, hints.max_height) != (width, height):
        sys.exit("FAIL: the window manager is not told that the size is fixed")
    expected = (max(0, (screen.width_in_pixels - width) // 2), max(0, (screen.height_in_pixels - height) // 2))
    # Qt places windows in logical pixels, so a scaled window can only land
    # on a multiple of the scale: centred to within one logical pixel.
    if abs(left - expected[0]) >= scale or abs(top - expected[1]) >= scale:
        sys.exit(f"FAIL: expected the window at {expected[0]},{expected[1]}")
    return (left, top, width, height), menu


def save_area(path, left, top, width, height):
    """Saves that area of the screen as a picture file."""
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage", path],
                   check=True, timeout=WAIT)


def capture(path, left, top, width, height):
    """Saves that area of the screen and returns how many colours it has."""
    save_area(path, left, top, width, height)
    colours = subprocess.run(["identify", "-format", "%k", path], check=True, timeout=WAIT,
                             capture_output=True, text=True).stdout
    return int(colours)


def calculate_and_screenshot(d, window, path, left, top, width, height):
    """Presses Calculate by keyboard, as it holds the focus at start, and saves
    the window once the result shows: an empty status bar is one colour."""
    focus(d, window)
    press(d, "space")
    status_bar = (left, top + height - 19, width, 19)
    wait_for("the result in the status bar", lambda: capture(path, *status_bar) > 2)
    capture(path, left, top, width, height)
    print(f"ok: screenshot in {path}")


def focus(d, window):
    # Without a window manager nobody hands out the focus.
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()


def main(program, screenshot):
    d = display.Display()

    with Program(program) as run:
        window = wait_for("the window to map", lambda: main_window(d, run.process.pid))
        area, menu = check_placement(d, window)
        calculate_and_screenshot(d, window, screenshot, *area)
        request_close(d, window)
        run.expect_exit_code_zero("WM_DELETE_WINDOW")

    with Program(program, scale=2) as run:
        window = wait_for("the window to map", lambda: main_window(d, run.process.pid))
        area, scaled_menu = check_placement(d, window, scale=2)
        if scaled_menu != 2 * menu:
            sys.exit(f"FAIL: the menu bar is {scaled_menu} high at scale 2, not twice {menu}")
        calculate_and_screenshot(d, window, screenshot.replace(".png", "-scale2.png"), *area)
        request_close(d, window)
        run.expect_exit_code_zero("WM_DELETE_WINDOW at scale 2")

    with Program(program) as run:
        pid = run.process.pid
        window = wait_for("the window to map", lambda: main_window(d, pid))
        focus(d, window)
        press(d, "Alt_L", "f")
        wait_for("the File menu to open", lambda: len(windows_of(d, pid)) > 1)
        press(d, "x")
        run.expect_exit_code_zero("File, Exit by Alt+F, X")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
