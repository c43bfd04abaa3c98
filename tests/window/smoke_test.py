"""Starts the real program on the X server named by DISPLAY (run under
xvfb-run: no window manager, so the window has no frame) and checks that its
window maps at the right size, centred, and that it ends with exit code 0
both on a close request from outside and on File, Exit typed as Alt+F, X.
At a scale factor of 2 the whole window must be exactly twice the size.

Usage: smoke_test.py PROGRAM SCREENSHOT.png
"""

import os
import sys

from Xlib import display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Program, focus, main_window, press, request_close, screenshot, wait_for, windows_of  # noqa: E402

CLIENT_WIDTH, CLIENT_HEIGHT = 266, 123  # everything below the menu bar


def on_x11(path, scale=1):
    return Program(path, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))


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


def calculate_and_screenshot(d, window, path, left, top, width, height):
    """Presses Calculate by keyboard, as it holds the focus at start, and saves
    the window once the result shows: an empty status bar is one colour."""
    focus(d, window)
    press(d, "space")
    root = d.screen().root
    wait_for("the result in the status bar",
             lambda: len(set(screenshot(root, left, top + height - 19, width, 19, path))) > 2)
    screenshot(root, left, top, width, height, path)
    print(f"ok: screenshot in {path}")


def main(program, picture):
    d = display.Display()

    with on_x11(program) as run:
        window = wait_for("the window to map", lambda: main_window(d, run.pid))
        area, menu = check_placement(d, window)
        calculate_and_screenshot(d, window, picture, *area)
        request_close(d, window)
        run.expect_exit_code_zero("WM_DELETE_WINDOW")

    with on_x11(program, scale=2) as run:
        window = wait_for("the window to map", lambda: main_window(d, run.pid))
        area, scaled_menu = check_placement(d, window, scale=2)
        if scaled_menu != 2 * menu:
            sys.exit(f"FAIL: the menu bar is {scaled_menu} high at scale 2, not twice {menu}")
        calculate_and_screenshot(d, window, picture.replace(".png", "-scale2.png"), *area)
        request_close(d, window)
        run.expect_exit_code_zero("WM_DELETE_WINDOW at scale 2")

    with on_x11(program) as run:
        pid = run.pid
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
