"""The Windows program's looks under Wine, with Windows' setting for apps
light and then dark (AppsUseLightTheme in the user's registry, in a prefix
of the test's own): the window keeps its size, the colour behind its
controls follows the setting, and every text (the menu bar's, the labels',
the fields', the button's and the status line's after Calculate) stands at
least 7:1 against what lies behind it. Each look is saved as a screenshot.

A text's colour is taken as the pixel of its rectangle that stands out most
from the rectangle's commonest colour, its background: the strokes' cores,
which smoothing leaves at the text's own colour.

Usage: appearance_test.py ZIP SCREENSHOT-FOLDER WINE_RUN
"""

import collections
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

from Xlib import X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Failure, grab, main_window, request_close, save_png, wait_for  # noqa: E402

WAIT = 60.0  # seconds, for any one thing to happen; Wine starts slowly
WIDTH, CLIENT_HEIGHT = 266, 123  # the client area below the menu bar
BUTTON = (8, 72, 249, 25)
# Rectangles below the menu bar that hold a text, and what lies behind it
# without one (a point of the window's own background).
TEXTS = {
    "Month label": (8, 8, 39, 13), "Week label": (56, 8, 36, 13), "Day label": (104, 8, 25, 13),
    "Days label": (192, 8, 32, 13), "Map Rating label": (8, 50, 89, 13), "% label": (152, 50, 14, 13),
    # The fields within their one-pixel border.
    "Month": (9, 25, 39, 17), "Days": (193, 25, 63, 17), "Map Rating": (106, 49, 39, 17),
    "Calculate": (BUTTON[0] + 3, BUTTON[1] + 3, BUTTON[2] - 6, BUTTON[3] - 6),
    "status line": (2, 106, 200, 15),
}
BACKGROUND = (150, 10)
LEAST_CONTRAST = 7.0
SCHEMES = {"light": 1, "dark": 0}  # AppsUseLightTheme


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def text_contrast(pixels):
    background = collections.Counter(pixels).most_common(1)[0][0]
    text = max(pixels, key=lambda p: contrast(p, background))
    return contrast(text, background), background, text


def wine(prefix):
    return dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


def look(d, program, prefix, wine_run, scheme, screenshot):
    """Starts the program in the scheme, checks it and saves its screenshot;
    returns the colour behind its controls."""
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize",
                    "/v", "AppsUseLightTheme", "/t", "REG_DWORD", "/d", str(SCHEMES[scheme]), "/f"],
                   env=wine(prefix), check=True, timeout=WAIT * 2, stdout=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=wine(prefix), check=True, timeout=WAIT * 2)
    process = subprocess.Popen([wine_run, program], env=wine(prefix), start_new_session=True)
    try:
        window = wait_for("the window", lambda: main_window(d), timeout=WAIT)
        geometry = window.get_geometry()
        menu = geometry.height - CLIENT_HEIGHT
        if geometry.width != WIDTH or not 0 < menu < 40:
            raise Failure(f"{scheme}: the window is {geometry.width}x{geometry.height}")
        origin = window.translate_coords(d.screen().root, 0, 0)
        xtest.fake_input(d, X.MotionNotify, x=-origin.x + BUTTON[0] + BUTTON[2] // 2,
                         y=-origin.y + menu + BUTTON[1] + BUTTON[3] // 2)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        status = (TEXTS["status line"][0], menu + TEXTS["status line"][1], *TEXTS["status line"][2:])
        wait_for(f"{scheme}: a status line after Calculate",
                 lambda: text_contrast(grab(window, *status))[0] > 1.5, timeout=WAIT)
        time.sleep(0.5)  # whatever else the click repaints
        whole = grab(window, 0, 0, geometry.width, geometry.height)
        save_png(screenshot, geometry.width, geometry.height, whole)
        print(f"{scheme}: screenshot in {screenshot}", flush=True)

        def rect(x, y, width, height):
            return [whole[row * geometry.width + column]
                    for row in range(y, y + height) for column in range(x, x + width)]

        texts = dict(TEXTS, **{"menu bar": (0, -menu, 60, menu)})
        for name, (x, y, width, height) in texts.items():
            ratio, background, text = text_contrast(rect(x, menu + y, width, height))
            print(f"{scheme}: {name}: #{text.hex()} on #{background.hex()}, {ratio:.1f}:1", flush=True)
            if ratio < LEAST_CONTRAST:
                raise Failure(f"{scheme}: {name} stands {ratio:.1f}:1 against its background")
        behind = whole[(menu + BACKGROUND[1]) * geometry.width + BACKGROUND[0]]

        request_close(d, window)
        code = process.wait(timeout=WAIT)
        if code != 0:
            raise Failure(f"{scheme}: exit code {code} after the close request")
        return behind
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout=WAIT)
        subprocess.run(["wineserver", "-k"], env=wine(prefix), timeout=WAIT, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wine(prefix), timeout=WAIT, stderr=subprocess.DEVNULL)


def main(zip_path, screenshots, wine_run):
    work = tempfile.mkdtemp()
    prefix = os.path.join(work, "wine")
    try:
        subprocess.run(["wineboot", "--init"], env=wine(prefix), check=True, timeout=WAIT * 2,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wine(prefix), check=True, timeout=WAIT * 2)
        with zipfile.ZipFile(zip_path) as archive:
            archive.extractall(work)
            top = archive.namelist()[0].split("/")[0]
        program = os.path.join(work, top, "orvelin-rating-calc.exe")
        d = display.Display()
        behind = {scheme: look(d, program, prefix, wine_run, scheme,
                               os.path.join(screenshots, f"appearance-{scheme}.png"))
                  for scheme in SCHEMES}
        if not (luminance(behind["light"]) > 0.5 and luminance(behind["dark"]) < 0.1):
            raise Failure(f"the window's background does not follow the setting: light "
                          f"#{behind['light'].hex()}, dark #{behind['dark'].hex()}")
        print("ok: the window follows the setting, and every text stands at least "
              f"{LEAST_CONTRAST:.0f}:1 in both", flush=True)
    except Failure as failure:
        sys.exit(f"FAIL: {failure}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
