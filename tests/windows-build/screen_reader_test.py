"""What a screen reader on Windows is told by the program, under Wine: the
program from its zip, in a Wine prefix of the test's own whose system folder
holds a recording stand-in for UIAutomationCore.dll. A client asks the
window for its UI Automation root, as a screen reader does; then Calculate,
and keyboard only, Map Rating typed below its floor and Calculate (which
raises it), Month typed (the calculator rewrites Days), Days emptied (it
empties Month, Week and Day) and Calculate again, which has no result.
The elements must carry the fields' names, the focus must name each field
it reaches, and each step must raise exactly the notification a user of
the window would hear on Linux, once, and politely.

Usage: screen_reader_test.py ZIP RECORDER.dll CLIENT.exe WINE_RUN
"""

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
from harness import Failure, main_window, press, request_close, wait_for  # noqa: E402

WAIT = 60.0  # seconds, for any one thing to happen; Wine starts slowly
BUTTON = (8, 72, 249, 25)  # below the menu bar
CLIENT_HEIGHT = 123
EDIT, BUTTON_TYPE = "50004", "50000"  # UI Automation's control types

STEPS = [
    # (what the user does: "click" clicks Calculate, which holds the focus
    # when the window opens, and gives the window the keyboard; the rest
    # are keys, as X keysyms), and the one notification it must raise.
    ("Calculate", ["click"], "Points: 199 Score: 199"),
    ("Tab to Map Rating, 3, Tab to Calculate, Space", ["Tab"] * 5 + ["3", "Tab", "space"],
     "Map Rating 5. Points: 199 Score: 9"),
    ("Tab to Month, 2", ["Tab", "2"], "Days 29"),
    ("Tab to Days, Backspace", ["Tab", "Tab", "Tab", "BackSpace"], "Month empty, Week empty, Day empty"),
    ("Tab to Calculate, Space", ["Tab", "Tab", "space"], "No result: Days is empty"),
]


# NotificationProcessing_All: said after what the screen reader is saying,
# as a polite announcement is; the Important kinds would cut it off.
POLITE = "2"


def notifications(log):
    """The texts of the notifications, after checking that each is polite."""
    said = []
    for line in lines(log, "notification"):
        processing, text = line.split(" ", 1)
        if processing != POLITE:
            raise Failure(f"{text!r} was raised with NotificationProcessing {processing}, not {POLITE} (polite)")
        said.append(text)
    return said


def lines(log, kind):
    if not os.path.exists(log):
        return []
    with open(log, encoding="utf-8") as f:
        return [line.rstrip("\n")[len(kind) + 1:] for line in f if line.startswith(kind + " ")]


def wine(prefix, extra=None):
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
               # The stand-in in place of Wine's own, and no offers to install
               # Mono or Gecko, which cannot be downloaded.
               WINEDLLOVERRIDES="uiautomationcore=n;mscoree,mshtml=")
    env.update(extra or {})
    return env


def make_prefix(prefix, recorder):
    env = wine(prefix)
    subprocess.run(["wineboot", "--init"], env=env, check=True, timeout=WAIT * 2,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=WAIT * 2)
    system = os.path.join(prefix, "drive_c/windows/system32")
    for name in os.listdir(system):
        if name.lower() == "uiautomationcore.dll":
            os.remove(os.path.join(system, name))
    shutil.copy(recorder, os.path.join(system, "UIAutomationCore.dll"))


def main(zip_path, recorder, client, wine_run):
    work = tempfile.mkdtemp()
    prefix = os.path.join(work, "wine")
    log = os.path.join(work, "uia.log")
    process = None
    try:
        make_prefix(prefix, recorder)
        with zipfile.ZipFile(zip_path) as archive:
            archive.extractall(work)
            top = archive.namelist()[0].split("/")[0]
        program = os.path.join(work, top, "orvelin-rating-calc.exe")

        d = display.Display()
        # Wine maps the Unix root to drive Z:.
        env = wine(prefix, {"CALC_UIA_LOG": "Z:" + log.replace("/", "\\")})
        process = subprocess.Popen([wine_run, program], env=env, cwd=work, start_new_session=True)
        window = wait_for("the window", lambda: main_window(d), timeout=WAIT)
        menu = window.get_geometry().height - CLIENT_HEIGHT

        subprocess.run(["wine", client], env=env, check=True, timeout=WAIT * 2)
        elements = lines(log, "element")
        print("elements:", elements, flush=True)
        for name in ("Month", "Week", "Day", "Days", "Map Rating"):
            if not any(element.split(" ", 2)[1:] == [EDIT, name] for element in elements):
                raise Failure(f"no edit named {name!r} among the elements")
        if not any(element.split(" ", 2)[1:] == [BUTTON_TYPE, "Calculate"] for element in elements):
            raise Failure("no button named 'Calculate' among the elements")
        print("ok: the five edits and Calculate carry their names", flush=True)

        origin = window.translate_coords(d.screen().root, 0, 0)
        for what, keys, said in STEPS:
            before = len(notifications(log))
            for key in keys:
                if key == "click":
                    xtest.fake_input(d, X.MotionNotify, x=-origin.x + BUTTON[0] + BUTTON[2] // 2,
                                     y=-origin.y + menu + BUTTON[1] + BUTTON[3] // 2)
                    xtest.fake_input(d, X.ButtonPress, 1)
                    xtest.fake_input(d, X.ButtonRelease, 1)
                    d.sync()
                else:
                    press(d, key)
                time.sleep(0.15)  # for Wine to take the key in
            wait_for(f"a notification after {what}", lambda: len(notifications(log)) > before,
                     timeout=WAIT, seen=lambda: notifications(log)[before:])
            time.sleep(1.0)  # longer than the window's pause before it announces
            new = notifications(log)[before:]
            print(f"{what}: notifications {new}, focus now {lines(log, 'focus')[-1:]}", flush=True)
            if new != [said]:
                raise Failure(f"after {what}: heard {new}, expected [{said!r}] once")
        focused = lines(log, "focus")
        for name in ("Month", "Days", "Calculate"):
            if not any(line.endswith(" " + name) for line in focused):
                raise Failure(f"the focus never named {name!r}: {focused}")
        print("ok: every step was announced once, politely, in the window's words", flush=True)

        request_close(d, window)
        code = process.wait(timeout=WAIT)
        if code != 0:
            raise Failure(f"exit code {code} after the close request")
    except Failure as failure:
        sys.exit(f"FAIL: {failure}")
    finally:
        if process is not None and process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout=WAIT)
        subprocess.run(["wineserver", "-k"], env=wine(prefix), timeout=WAIT, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wine(prefix), timeout=WAIT, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
