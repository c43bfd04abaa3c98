"""The Windows program as a user meets it: unpacked from its zip into an
empty folder, started under Wine on the X server named by DISPLAY (run under
xvfb-run, no window manager), given Days 100 and Map Rating 53 with the
keyboard and mouse, then Calculate. Its status bar on the screen must match,
pixel for pixel, the one status_reference draws with the same Qt, fonts and
Wine after checking that its line reads " Points:  120  Score:  63". Every DLL
the program imports must be in the folder or be one of Windows' own. The
window must show the program's icon, which Wine hands the X server for the
task bar: the colours of the icon's body and of its star. A close request
from outside must end it with exit code 0.

Usage: smoke_test.py ZIP ICON.svg STATUS_REFERENCE.exe SCREENSHOT.png WINEPREFIX WINE_RUN
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

from Xlib import X, Xatom, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import grab, main_window, press, request_close, save_png, wait_for  # noqa: E402

CLIENT_HEIGHT = 123  # everything below the menu bar
STATUS_BAR = (0, 104, 266, 19)  # below the menu bar
EDITS = {"Days": (192, 24, 65, 19), "Map Rating": (105, 48, 41, 19)}
BUTTON = (8, 72, 249, 25)
WAIT = 60.0  # seconds, for any one thing to happen; Wine starts slowly


def check_imports(folder, prefix):
    """Every DLL that an .exe or DLL of the folder imports is in the folder
    or in Windows' system folder (Wine's copy of it)."""
    system = {name.lower() for name in os.listdir(os.path.join(prefix, "drive_c/windows/system32"))}
    for root, _, files in os.walk(folder):
        for name in files:
            if not name.lower().endswith((".exe", ".dll")):
                continue
            path = os.path.join(root, name)
            dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], check=True,
                                  capture_output=True, text=True, timeout=WAIT).stdout
            for line in dump.splitlines():
                if "DLL Name:" in line:
                    dll = line.split("DLL Name:")[1].strip()
                    beside = os.path.exists(os.path.join(folder, dll))
                    # API sets name parts of Windows, which its loader maps.
                    api_set = dll.lower().startswith(("api-ms-win-", "ext-ms-win-"))
                    if not beside and not api_set and dll.lower() not in system:
                        sys.exit(f"FAIL: {name} needs {dll}, which is neither in the zip nor in Windows")
    print("ok: every imported DLL is in the zip or in Windows")


def check_icon(d, window, svg):
    """The window's icon as the X server has it (_NET_WM_ICON: width, height,
    then a pixel each, ARGB) holds the icon's body colour and its star's,
    the first and last fills of the SVG."""
    with open(svg, encoding="utf-8") as f:
        fills = re.findall(r'fill="#([0-9a-f]{6})"', f.read())
    wanted = {int(fills[0], 16), int(fills[-1], 16)}
    prop = window.get_full_property(d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
    if not prop:
        sys.exit("FAIL: the window has no icon")
    data, sizes, colours = list(prop.value), [], set()
    while len(data) >= 2:
        width, height = data[0], data[1]
        pixels = data[2:2 + width * height]
        data = data[2 + width * height:]
        sizes.append(width)
        colours |= {pixel & 0xFFFFFF for pixel in pixels if pixel >> 24 == 0xFF}
    if not wanted <= colours:
        sys.exit(f"FAIL: the window's icon ({sizes} px) lacks the colours {sorted(map(hex, wanted - colours))}")
    print(f"ok: the window shows the program's icon ({sizes} px)")


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"FAIL: {path} is not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    return width, height, [pixels[i:i + 3] for i in range(0, width * height * 3, 3)]


def click(d, window, menu, rect):
    origin = window.translate_coords(d.screen().root, 0, 0)
    x = -origin.x + rect[0] + rect[2] // 2
    y = -origin.y + menu + rect[1] + rect[3] // 2
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
    time.sleep(0.2)


def type_into(d, window, menu, field, text):
    click(d, window, menu, EDITS[field])
    for keys in [("Control_L", "a")] + [(digit,) for digit in text]:
        press(d, *keys)
        time.sleep(0.1)  # for Wine to take the key in


def main(zip_path, svg, reference_exe, screenshot, prefix, wine_run):
    env = dict(os.environ, WINEPREFIX=prefix)
    env.pop("WINEPATH", None)
    work = tempfile.mkdtemp()
    try:
        reference = os.path.join(work, "reference.ppm")
        subprocess.run([wine_run, reference_exe, reference], env=env, check=True, timeout=WAIT)
        ref_width, ref_height, expected = read_ppm(reference)
        if (ref_width, ref_height) != STATUS_BAR[2:]:
            sys.exit(f"FAIL: the reference status bar is {ref_width}x{ref_height}")

        folder = os.path.join(work, "unpacked")
        os.mkdir(folder)
        with zipfile.ZipFile(zip_path) as archive:
            archive.extractall(folder)
        (top,) = os.listdir(folder)
        exes = [name for name in os.listdir(os.path.join(folder, top)) if name.endswith(".exe")]
        if exes != ["orvelin-rating-calc.exe"]:
            sys.exit(f"FAIL: the zip holds {exes}")
        program = os.path.join(folder, top, exes[0])
        check_imports(os.path.join(folder, top), prefix)

        d = display.Display()
        # From another folder than the program's: it must find its DLLs itself.
        process = subprocess.Popen([wine_run, program], env=env, cwd=work, start_new_session=True)
        try:
            window = wait_for("the window", lambda: main_window(d), timeout=WAIT)
            geometry = window.get_geometry()
            menu = geometry.height - CLIENT_HEIGHT
            if geometry.width != STATUS_BAR[2] or not 0 < menu < 40:
                sys.exit(f"FAIL: window is {geometry.width}x{geometry.height}")
            status = (STATUS_BAR[0], menu + STATUS_BAR[1], *STATUS_BAR[2:])
            before = grab(window, *status)
            check_icon(d, window, svg)

            type_into(d, window, menu, "Days", "100")
            type_into(d, window, menu, "Map Rating", "53")
            click(d, window, menu, BUTTON)
            wait_for("the status line to change", lambda: grab(window, *status) != before, timeout=WAIT)
            time.sleep(0.5)  # whatever else the click repaints
            shown = grab(window, *status)

            whole = grab(window, 0, 0, geometry.width, geometry.height)
            save_png(screenshot, geometry.width, geometry.height, whole)
            print(f"ok: screenshot in {screenshot}")
            differ = sum(1 for a, b in zip(shown, expected) if a != b)
            if differ:
                save_png(screenshot + ".expected-status.png", *STATUS_BAR[2:], expected)
                sys.exit(f"FAIL: {differ} pixels of the status bar differ from \" Points:  120  Score:  63\"")
            print("ok: the status line reads \" Points:  120  Score:  63\"")

            request_close(d, window)
            try:
                code = process.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                sys.exit("FAIL: still running after the close request")
            if code != 0:
                sys.exit(f"FAIL: exit code {code} after the close request")
            print("ok: a close request ended the program with exit code 0")
        finally:
            if process.poll() is None:
                # wine-run and the Wine processes it started, by its group.
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=WAIT)
                subprocess.run(["wineserver", "-k"], env=env, timeout=WAIT)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(*sys.argv[1:])
