"""The web page in Debian's chromium, headless, driven through chromedriver,
and in WebKitGTK's MiniBrowser on a private X server, driven through
webkit2gtk-driver, with real key, mouse and clipboard input: the behaviours
it shares with the window and those of the page alone, its limits,
keyboard, what assistive technology is told, its looks and colours, and
random sequences checked against a model of the rules written here from
their description, apart from the core. (Firefox runs the shared rows in
firefox_test.mjs.)

Usage: page_test.py ENGINE GROUP, ENGINE chromium or webkit, with CALC_PAGE
(the built page), CALC_BEHAVIOURS (tests/behaviours.json) and
CALC_SCREENSHOTS (a folder to keep the screenshots in) in the environment."""

import json
import os
import random
import shutil
import sys
import tempfile
import time
import unittest
from fractions import Fraction

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import harness  # noqa: E402

PAGE = os.environ["CALC_PAGE"]
URL = "file://" + os.path.abspath(PAGE)
WAIT = 10.0  # seconds, for anything the page does after an event
START = ["1", "1", "1", "1", "100"]
NAMES = ["Month", "Week", "Day", "Days", "Map Rating"]
ENGINE = sys.argv[1] if __name__ == "__main__" else "chromium"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
with open(os.path.join(HERE, "page_cases.json"), encoding="utf-8") as cases:
    CASES = json.load(cases)
with open(os.path.join(HERE, "contrast.js"), encoding="utf-8") as script:
    CONTRAST = script.read()
with open(os.path.join(HERE, "watch_press.js"), encoding="utf-8") as script:
    WATCH_PRESS = script.read()


def keys_of(text):
    """Selenium's keys for a text: Backspace for \\b, Delete for DEL."""
    return "".join({"\b": Keys.BACKSPACE, "\x7f": Keys.DELETE}.get(c, c) for c in text)


# The page's first script in the copy WebKit's tests open: whatever reaches
# the console, and any error no one caught.
CONSOLE_WATCH = """<script>
window.calcTestConsole = [];
for (const kind of ["log", "info", "warn", "error", "debug"]) {
    const original = console[kind];
    console[kind] = (...args) => { calcTestConsole.push(kind + ": " + args.join(" ")); original.apply(console, args); };
}
addEventListener("error", (event) => calcTestConsole.push("error: " + event.message));
addEventListener("unhandledrejection", (event) => calcTestConsole.push("rejection: " + event.reason));
</script>
"""


def watched_url():
    """A copy of the page beside it that records its console."""
    with open(PAGE, encoding="utf-8") as file:
        html = file.read()
    marker = '<meta charset="utf-8">\n'
    assert marker in html
    path = os.path.join(os.path.dirname(os.path.abspath(PAGE)), "watched-page.html")
    with open(path, "w", encoding="utf-8") as file:
        file.write(html.replace(marker, marker + CONSOLE_WATCH, 1))
    return "file://" + path


class WebKit:
    """One MiniBrowser on an X server of its own, driven through
    WebKitWebDriver, all of it ended by quit. GTK's dark theme is what makes
    WebKitGTK prefer a dark scheme."""

    def __init__(self, width=800, height=600, dark=False):
        self.session = harness.Session("calc-webkit-")
        try:
            self.session.start_x("1280x1024x24")
            self.session.start_session_bus()
            self.session.env["GTK_THEME"] = "Adwaita:dark" if dark else "Adwaita"
            port = harness.free_port()
            self.session.spawn("webkitwebdriver", ["/usr/bin/WebKitWebDriver", f"--port={port}"])
            harness.wait_for_port("WebKitWebDriver", port)
            options = webdriver.WebKitGTKOptions()
            options.binary_location = MINIBROWSER
            options.add_argument("--automation")
            self.driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{port}", options=options)
            self.driver.set_window_size(width, height)
            self.driver.set_page_load_timeout(WAIT)
            self.driver.set_script_timeout(WAIT)
        except BaseException:
            self.session.stop()
            raise

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.session.stop()


def Browser(width=800, height=600, dark=False):
    return WebKit(width, height, dark) if ENGINE == "webkit" else Chromium(width, height)


class Chromium:
    """One headless chromium with a profile of its own, ended by quitting
    its chromedriver, which ends the browser it started."""

    def __init__(self, width=800, height=600):
        self.profile = tempfile.mkdtemp(prefix="calc-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         f"--user-data-dir={self.profile}", f"--window-size={width},{height}"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.service = Service("/usr/bin/chromedriver")
        self.driver = webdriver.Chrome(service=self.service, options=options)
        self.driver.set_page_load_timeout(WAIT)
        self.driver.set_script_timeout(WAIT)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


class PageTest(unittest.TestCase):
    width, height = 800, 600

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser(cls.width, cls.height)
        cls.d = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        self.open()

    def tearDown(self):
        self.check_quiet()

    def open(self):
        if ENGINE == "webkit":
            self.check_quiet()
        self.d.get(watched_url() if ENGINE == "webkit" else URL)
        self.assertEqual(self.texts(), START)
        self.wait_for_first_focus()

    def wait_for_first_focus(self):
        # The browser gives Calculate its focus at a frame after the load: a
        # field focused before then blocks it, and chromium says so.
        self.wait_for("Calculate's first focus", lambda: self.active() == "Button1")

    def check_quiet(self):
        """No console message of any kind, and no request from the page but
        the page itself. (WebKit's driver shows no console and no requests:
        there the page's copy records what reaches its console.)"""
        if ENGINE == "webkit":
            self.assertEqual(self.d.execute_script("return window.calcTestConsole ?? []"), [])
            return
        self.assertEqual([entry["message"] for entry in self.d.get_log("browser")], [])
        for entry in self.d.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] != "Network.requestWillBeSent":
                continue
            request = message["params"]
            if request.get("documentURL") == URL or request["request"]["url"] == URL:
                self.assertEqual(request["request"]["url"], URL)

    def element(self, name):
        return self.d.find_element("id", name)

    def field(self, n):
        return self.element(f"Edit{n}")

    def texts(self):
        return self.d.execute_script(
            "return [1, 2, 3, 4, 5].map(n => document.getElementById('Edit' + n).value)")

    def status(self):
        return self.d.execute_script("return document.getElementById('StatusBar1').textContent")

    def active(self):
        return self.d.switch_to.active_element.get_attribute("id")

    def select(self, n, start=0, end=None):
        """Field n takes the focus with the given part of its text selected,
        the whole text by default, as Tab leaves it."""
        self.d.execute_script(
            "const e = document.getElementById(arguments[0]); e.focus();"
            "e.setSelectionRange(arguments[1], arguments[2] === null ? e.value.length : arguments[2]);",
            f"Edit{n}", start, end)

    def type(self, text):
        ActionChains(self.d).send_keys(keys_of(text)).perform()

    def chord(self, key, *modifiers):
        actions = ActionChains(self.d)
        for modifier in modifiers:
            actions.key_down(modifier)
        actions.send_keys(key)
        for modifier in reversed(modifiers):
            actions.key_up(modifier)
        actions.perform()

    def paste(self, text):
        """Puts the text on the clipboard by copying it from a scratch text
        area, as a user copies it from anywhere, and pastes it with Control+V
        where the focus and selection were."""
        self.d.execute_script(
            "const back = document.activeElement;"
            "const start = back.selectionStart, end = back.selectionEnd;"
            "const area = document.createElement('textarea');"
            "document.body.append(area); area.value = arguments[0]; area.select();"
            # A text area keeps no CR; the copy puts the text as it is.
            "area.addEventListener('copy', e => { e.clipboardData.setData('text/plain', arguments[0]);"
            " e.preventDefault(); });"
            "window.calcTestRestore = () => { area.remove(); back.focus(); back.setSelectionRange(start, end); };",
            text)
        self.chord("c", Keys.CONTROL)
        self.d.execute_script("window.calcTestRestore();")
        self.chord("v", Keys.CONTROL)

    def calculate(self, how):
        """Presses Calculate and waits until the press is carried out, which
        for a press before the calculator is ready comes after the event."""
        self.d.execute_script(WATCH_PRESS)
        button = self.element("Button1")
        if how == "click":
            button.click()
        else:
            self.d.execute_script("arguments[0].focus()", button)
            self.type({"space": " ", "enter": Keys.ENTER}[how])
        self.wait_for("the press to be carried out", lambda: self.d.execute_script("return calcTestAnnounced"))

    def announced(self):
        return self.d.execute_script(
            "return document.getElementById('Announcer').textContent").rstrip("\u00a0")

    def wait_for(self, what, probe):
        deadline = time.monotonic() + WAIT
        while not probe():
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}")
            time.sleep(0.05)

    def after_the_pause(self):
        """Returns once the page's pause after the last key has ended: a
        timer set later and for longer runs after the page's own, however
        late a loaded machine runs either."""
        self.d.execute_async_script("setTimeout(arguments[arguments.length - 1], 700)")

    def ax_nodes(self):
        self.d.execute_cdp_cmd("Accessibility.enable", {})
        return self.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]


class Behaviours(PageTest):
    """The rows the window runs too, and those of the page alone."""

    def run_rows(self, rows):
        self.assertTrue(rows)
        for row in rows:
            with self.subTest(row["name"]):
                self.open()
                for step in row["steps"]:
                    self.run_step(step)
                self.assertEqual(self.texts(), row["texts"])
                self.assertEqual(self.status(), row["status"])
                if "caret" in row:
                    self.assertEqual(self.d.execute_script(
                        "const e = document.activeElement; return [e.selectionStart, e.selectionEnd]"),
                        [row["caret"], row["caret"]])

    def run_step(self, step):
        if "calculate" in step:
            self.calculate(step["calculate"])
            return
        if "set" in step:
            self.d.execute_script(
                "const [field, text, kind] = arguments; const e = document.getElementById('Edit' + field);"
                "e.value = text;"
                "if (kind !== null) e.dispatchEvent(kind === '' || kind === 'change'"
                " ? new Event(kind || 'input', {bubbles: true})"
                " : new InputEvent('input', {bubbles: true, inputType: kind}));",
                step["field"], step["set"], step["event"])
            return
        if "field" not in step:
            self.d.execute_script("document.getElementById('Button1').focus()")
            self.chord("z", Keys.CONTROL)
            return
        self.select(step["field"], *step.get("select", [0, None]))
        if "paste" in step:
            self.paste(step["paste"])
        elif "undo" in step:
            self.chord("z", Keys.CONTROL)
        elif "redo" in step:
            self.chord("z", Keys.CONTROL, Keys.SHIFT)
        else:
            self.type(step["type"])
        self.assertEqual(self.active(), f"Edit{step['field']}")

    def test_rows_shared_with_the_window(self):
        with open(os.environ["CALC_BEHAVIOURS"], encoding="utf-8") as file:
            self.run_rows(json.load(file)["rows"])

    def test_rows_of_the_page(self):
        self.run_rows(CASES["rows"])

    def test_announcements_shared_with_the_window(self):
        with open(os.environ["CALC_BEHAVIOURS"], encoding="utf-8") as file:
            rows = json.load(file)["announcements"]
        self.assertTrue(rows)
        for row in rows:
            with self.subTest(row["name"]):
                self.open()
                self.d.execute_script(
                    "window.calcTestSaid = [];"
                    "new MutationObserver(() => calcTestSaid.push(document.getElementById('Announcer').textContent))"
                    ".observe(document.getElementById('Announcer'),"
                    " {childList: true, characterData: true, subtree: true});")
                self.select(row["field"])
                self.type(row["type"])
                then = row.get("then")
                if then == "calculate":
                    self.calculate("click")
                elif then == "tab":
                    self.type(Keys.TAB)
                elif then == "backtab":
                    self.chord(Keys.TAB, Keys.SHIFT)

                def said():
                    return [text.rstrip("\u00a0") for text in self.d.execute_script("return calcTestSaid")]

                if then:
                    self.assertEqual(said(), row["said"])
                self.after_the_pause()
                self.assertEqual(said(), row["said"])


class Limits(PageTest):
    """The field limits bind the user only, whatever brings the text in.
    (Typing and pasting into an overlong text, and where the caret goes in a
    rewritten text, are shared rows: tests/behaviours.json.)"""

    def overlong_month(self):
        self.select(4)
        self.type("99999")
        self.assertEqual(self.texts(), ["3572", "2", "4", "99999", "100"])

    def test_undo_restores_an_overlong_text(self):
        # Undo returns the whole text the user shortened, past the limit.
        self.overlong_month()
        self.select(1, 4, 4)
        self.type("\b")
        self.assertEqual(self.texts(), ["357", "2", "4", "9979", "100"])
        self.chord("z", Keys.CONTROL)
        self.assertEqual(self.texts(), ["3572", "2", "4", "99999", "100"])

    def test_paste(self):
        rows = [
            ("CR LF into Map Rating", 5, "45\r\n9", ["1", "1", "1", "1", "45"]),
            ("a first line past the limit", 4, "1234567\n8", ["441", "4", "4", "12345", "100"]),
            ("an empty first line empties the field", 4, "\n12", ["", "", "", "", "100"]),
            ("a character of two UTF-16 units counts once", 1, "\U0001F600\U0001F600\U0001F600\U0001F600",
             ["1", "1", "1", "1", "100"]),
            # Read whole, "5", NUL, "7" is no number; cut at the NUL, Days
            # would have been 5.
            ("a NUL is a character of the text", 4, "5\x007", ["1", "1", "1", "1", "100"]),
        ]
        for name, n, clipboard, expected in rows:
            with self.subTest(name):
                self.open()
                self.select(n)
                self.paste(clipboard)
                self.assertEqual(self.texts(), expected)
        # A clipboard without text pastes nothing.
        self.open()
        self.select(4)
        self.d.execute_script(
            "const data = new DataTransfer(); data.setData('text/html', '<img>');"
            "document.activeElement.dispatchEvent(new ClipboardEvent('paste',"
            " {clipboardData: data, bubbles: true, cancelable: true}));")
        self.assertEqual(self.texts(), START)
        # With Month empty the calendar is not read, so Day keeps the one
        # emoji that fits, as the calculator got it.
        self.open()
        self.select(1)
        self.type("\b")
        self.select(3)
        self.paste("\U0001F600" * 2)
        self.assertEqual(self.texts(), ["", "1", "\U0001F600", "", "100"])

    def test_input_method_commit_is_cut_to_the_room_left(self):
        self.select(4)
        self.d.execute_cdp_cmd("Input.imeSetComposition", {"text": "123", "selectionStart": 3, "selectionEnd": 3})
        self.assertEqual(self.texts()[:3], START[:3])  # nothing is committed yet
        self.d.execute_cdp_cmd("Input.insertText", {"text": "123456"})
        self.assertEqual(self.texts(), ["441", "4", "4", "12345", "100"])
        # A composition given up is no edit: Days "0" the user typed would
        # be rewritten by an edit of Month.
        self.select(4)
        self.type("0")
        self.select(1, 1, 1)
        self.d.execute_cdp_cmd("Input.imeSetComposition", {"text": "9", "selectionStart": 1, "selectionEnd": 1})
        self.d.execute_cdp_cmd("Input.imeSetComposition", {"text": "", "selectionStart": 0, "selectionEnd": 0})
        self.assertEqual(self.texts(), ["1", "1", "0", "0", "100"])

    def test_edits_before_the_calculator_is_ready_wait_for_it(self):
        # An autofill and a press of Calculate before the page's first frame,
        # after which the page starts the calculator: once the document is
        # parsed, and while the calculator's code, after the form, is yet
        # to come.
        act = """
            window.calcTestEarly = [!window.calcTestFramed, document.readyState === 'loading'];
            const days = document.getElementById('Edit4');
            days.value = '50';
            days.dispatchEvent(new InputEvent('input', {bubbles: true, inputType: 'insertReplacementText'}));
            document.getElementById('Button1').click();"""
        moments = {
            "parsed": f"document.addEventListener('DOMContentLoaded', () => {{ {act} }});",
            "the calculator's code still to come": f"""
                new MutationObserver((_, observer) => {{
                    if (document.getElementById('Announcer') === null) return;
                    observer.disconnect();
                    {act}
                }}).observe(document, {{childList: true, subtree: true}});""",
        }
        for moment, source in moments.items():
            with self.subTest(moment):
                early = self.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": f"""
                    window.calcTestFramed = false;
                    requestAnimationFrame(() => {{ window.calcTestFramed = true; }});
                    {source}"""})["identifier"]
                try:
                    self.d.get(URL)
                finally:
                    self.d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": early})
                self.assertEqual(self.d.execute_script("return window.calcTestEarly"), [True, moment != "parsed"])
                self.wait_for("the result", lambda: self.status() != "")
                self.assertEqual(self.texts(), ["2", "4", "1", "50", "100"])
                self.assertEqual(self.status(), " Points:  150  Score:  150")

    def test_the_first_frame_runs_none_of_the_pages_scripts(self):
        # Parsing them would only hold that frame back: they run after it.
        # (gunzip, a function of the page's own, is there once they ran.)
        start = json.dumps(START, separators=(",", ":"))
        early = self.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": f"""
            {{
                const frame = () => {{
                    const texts = [1, 2, 3, 4, 5].map((n) => document.getElementById('Edit' + n)?.value);
                    if (JSON.stringify(texts) !== '{start}')
                        return requestAnimationFrame(frame);
                    window.calcTestFirstFrame = typeof gunzip;
                }};
                requestAnimationFrame(frame);
            }}"""})["identifier"]
        try:
            self.d.get(URL)
        finally:
            self.d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": early})
        self.wait_for("the first frame", lambda: self.d.execute_script("return window.calcTestFirstFrame") is not None)
        self.assertEqual(self.d.execute_script("return window.calcTestFirstFrame"), "undefined")
        self.wait_for("the page's scripts", lambda: self.d.execute_script("return typeof gunzip") == "function")
        self.calculate("click")
        self.assertEqual(self.status(), " Points:  199  Score:  199")

    def test_an_edit_that_leaves_the_text_reaches_the_calculator(self):
        # Day "0" is the calculator's; typing "0" over it leaves the text as
        # it was, and the calculator then bounds it.
        self.select(4)
        self.type("0")
        self.assertEqual(self.texts(), ["1", "1", "0", "0", "100"])
        self.select(3)
        self.type("0")
        self.assertEqual(self.texts(), START)

    def test_a_key_that_changes_nothing_is_no_edit(self):
        # Backspace in an empty Days can change no text, so the calculator
        # does not hear of it and Week keeps what the user typed. (Chromium
        # reports such a Backspace as an input event once the field has been
        # emptied by an edit of its own.)
        self.select(4)
        self.paste("\r\n")
        self.select(2)
        self.type("9")
        self.assertEqual(self.texts(), ["", "9", "", "", "100"])
        self.select(4, 0, 0)
        self.type("\b")
        self.assertEqual(self.texts(), ["", "9", "", "", "100"])

    def test_undo_and_redo(self):
        self.select(1)
        self.type("2")
        self.assertEqual(self.texts(), ["2", "1", "1", "29", "100"])
        self.chord("z", Keys.CONTROL)
        self.assertEqual(self.texts(), START)
        self.chord("z", Keys.CONTROL, Keys.SHIFT)
        self.assertEqual(self.texts(), ["2", "1", "1", "29", "100"])

    def test_cut(self):
        self.select(4)
        self.chord("x", Keys.CONTROL)
        self.assertEqual(self.texts(), ["", "", "", "", "100"])

    def test_drop(self):
        """A dropped text is taken as a paste at the drop point."""
        self.select(1)
        self.type("\b")  # Days empty, so the drop into it is all it holds
        box = self.field(4).rect
        data = {"items": [{"mimeType": "text/plain", "data": "12\n34"}], "dragOperationsMask": 1}
        point = {"x": box["x"] + box["width"] / 2, "y": box["y"] + box["height"] / 2}
        self.d.execute_cdp_cmd("Input.setInterceptDrags", {"enabled": False})
        for kind in ("dragEnter", "dragOver", "drop"):
            self.d.execute_cdp_cmd("Input.dispatchDragEvent", {"type": kind, **point, "data": data})
        self.wait_for("the drop", lambda: self.texts()[3] != "")
        self.assertEqual(self.texts(), ["1", "2", "5", "12", "100"])


class Keyboard(PageTest):
    def test_focus_starts_on_calculate_and_tab_goes_through_the_fields(self):
        self.assertEqual(self.active(), "Button1")
        for name in ("Edit1", "Edit2", "Edit3", "Edit4", "Edit5"):
            self.type(Keys.TAB)
            self.assertEqual(self.active(), name)
            # Tab selects the whole text, so typing replaces it.
            self.assertEqual(self.d.execute_script(
                "const e = document.activeElement; return e.selectionEnd - e.selectionStart"),
                len(self.field(int(name[-1])).get_attribute("value")))
        for name in ("Edit4", "Edit3", "Edit2", "Edit1", "Button1"):
            self.chord(Keys.TAB, Keys.SHIFT)
            self.assertEqual(self.active(), name)

    def test_enter_in_a_field_does_not_calculate(self):
        self.select(4)
        self.type("5")
        for key in (Keys.ENTER, Keys.RETURN, Keys.ESCAPE):
            self.type(key)
        self.assertEqual(self.status(), "")
        self.assertEqual(self.active(), "Edit4")
        self.assertEqual(self.texts(), ["1", "1", "5", "5", "100"])


class Accessibility(PageTest):
    def test_names_roles_and_live_regions(self):
        nodes = self.ax_nodes()

        def role(node):
            return node.get("role", {}).get("value")

        def name(node):
            return node.get("name", {}).get("value")

        self.assertEqual([name(n) for n in nodes if role(n) == "textbox"], NAMES)
        self.assertEqual([name(n) for n in nodes if role(n) == "button"], ["Calculate"])
        # The status line is no live region: every result is announced,
        # and a live region would say a new one twice.
        self.assertEqual(len([n for n in nodes if role(n) == "status"]), 0)
        # Computed names as selenium reads them agree.
        self.assertEqual([self.field(n).accessible_name for n in range(1, 6)], NAMES)
        self.assertIsNone(self.element("StatusBar1").get_attribute("aria-live"))
        self.assertEqual(self.element("Announcer").get_attribute("aria-live"), "polite")
        # The captions on screen stay the window's.
        self.assertEqual(self.element("Label5").text, "Map Rating:")

    def test_calculate_is_heard_after_what_it_rewrote(self):
        self.calculate("click")
        self.assertEqual(self.status(), " Points:  199  Score:  199")
        self.assertEqual(self.announced(), "Points: 199 Score: 199")
        self.calculate("click")  # the same result again
        self.assertEqual(self.announced(), "Points: 199 Score: 199")
        self.select(4)
        self.type("\b")
        self.calculate("click")
        self.assertEqual(self.status(), "")
        self.assertEqual(self.announced(), "No result: Days is empty")
        self.select(4)
        self.type("45")
        self.select(5)
        self.type("3")
        self.calculate("click")
        self.assertEqual(self.texts()[4], "5")
        self.assertEqual(self.announced(), "Map Rating 5. Points: 155 Score: 7")


class Looks(PageTest):
    # Controls relative to the client area, as the window places them.
    LAYOUT = {
        "Label1": (8, 8, 39, 13), "Label2": (56, 8, 36, 13), "Label3": (104, 8, 25, 13),
        "Label4": (192, 8, 32, 13), "Label5": (8, 50, 89, 13), "Label6": (152, 50, 14, 13),
        "Edit1": (8, 24, 41, 19), "Edit2": (56, 24, 41, 19), "Edit3": (104, 24, 41, 19),
        "Edit4": (192, 24, 65, 19), "Edit5": (105, 48, 41, 19), "Button1": (8, 72, 249, 25),
        "StatusBar1": (0, 104, 266, 19), "Form1": (0, 0, 266, 123),
    }

    def rects(self):
        return self.d.execute_script(
            "const client = document.getElementById('Form1').getBoundingClientRect();"
            "const result = {};"
            "for (const name of arguments[0]) {"
            "  const r = document.getElementById(name).getBoundingClientRect();"
            "  result[name] = [r.left - client.left, r.top - client.top, r.width, r.height]; }"
            "return result;", list(self.LAYOUT))

    def shot(self, name):
        path = os.path.join(os.environ["CALC_SCREENSHOTS"], name)
        self.assertTrue(self.d.save_screenshot(path))
        return path

    def test_desktop_is_the_window_at_its_pixel_sizes(self):
        self.assertEqual({name: tuple(r) for name, r in self.rects().items()}, self.LAYOUT)
        style = self.d.execute_script(
            "const s = getComputedStyle(document.getElementById('Edit1'));"
            "return [s.fontFamily, s.fontWeight, s.fontSize, s.borderTopWidth, s.borderTopStyle]")
        self.assertEqual(style, ['Verdana, "DejaVu Sans", sans-serif', "700", "11px", "1px", "solid"])

    def test_zooms(self):
        viewport = self.d.execute_script("return document.querySelector('meta[name=viewport]').content")
        self.assertNotIn("user-scalable", viewport)
        self.assertNotIn("maximum-scale", viewport)

    def test_phone(self):
        # 360 px is a common phone; 320 px is a desktop window of 1280 px
        # zoomed to 400 %, where the page must still fit without scrolling
        # sideways.
        for width in (360, 320):
            with self.subTest(width=width):
                self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                       {"width": width, "height": 640, "deviceScaleFactor": 2, "mobile": True})
                self.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
                try:
                    self.check_phone(width)
                finally:
                    self.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
                    self.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def check_phone(self, width):
        self.open()
        self.calculate("click")
        self.assertEqual(self.d.execute_script(
            "return [document.documentElement.scrollWidth, document.documentElement.clientWidth]"), [width, width])
        left = self.d.execute_script("return document.getElementById('Form1').getBoundingClientRect().left")
        for name, (x, _, w, h) in self.rects().items():
            self.assertGreaterEqual(left + x, 0, name)
            self.assertLessEqual(left + x + w, width, name)
            # Large enough to touch.
            if name.startswith("Edit") or name == "Button1":
                self.assertGreaterEqual(min(w, h), 44, name)


class Colours(PageTest):
    """The page's own palettes, light and dark as the system prefers: every
    text at least 7:1 on what lies behind it, and the same colours in every
    engine. Screenshots of each, on a desktop and on a 360 px phone. Each
    scheme opens the page in a browser of its own."""

    @classmethod
    def setUpClass(cls):
        # WebKit's browsers are started per scheme, one at a time: each
        # session's end stops whatever the test started.
        if ENGINE == "chromium":
            super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        if ENGINE == "chromium":
            super().tearDownClass()

    def setUp(self):
        pass

    def tearDown(self):
        if ENGINE == "chromium":
            self.check_quiet()

    def test_palettes(self):
        for scheme in ("light", "dark"):
            with self.subTest(scheme):
                if ENGINE == "chromium":
                    self.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                        "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                    try:
                        self.check_scheme(self.d, scheme)
                    finally:
                        self.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
                else:
                    # WebKitGTK takes its scheme from the GTK theme it starts with.
                    browser = Browser(self.width, self.height, dark=scheme == "dark")
                    try:
                        self.check_scheme(browser.driver, scheme)
                    finally:
                        browser.quit()

    def check_scheme(self, d, scheme):
        d.get(URL)
        self.assertEqual(d.execute_script("return matchMedia('(prefers-color-scheme: dark)').matches"),
                         scheme == "dark")
        d.find_element("id", "Button1").click()
        harness.wait_for("the result", lambda: d.execute_script(
            "return document.getElementById('StatusBar1').textContent") != "")
        texts = {row["id"]: row for row in d.execute_script(f"return ({CONTRAST})")}
        for kind, ids in CASES["colours"]["kinds"].items():
            for name in ids:
                row = texts[name]
                self.assertGreaterEqual(row["ratio"], 7, row)
                self.assertEqual([row["text"], row["background"]], CASES["colours"][scheme][kind], name)
        prefix = os.path.join(os.environ["CALC_SCREENSHOTS"], f"screenshot-{ENGINE}")
        # WebKit's driver may grab a frame drawn before the last change.
        d.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        time.sleep(0.5)
        self.assertTrue(d.save_screenshot(f"{prefix}-desktop-{scheme}.png"))
        if ENGINE == "chromium":
            d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                              {"width": 360, "height": 640, "deviceScaleFactor": 1, "mobile": True})
            try:
                self.assertTrue(d.save_screenshot(f"{prefix}-360-{scheme}.png"))
            finally:
                d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        else:
            # MiniBrowser's window is wider than a phone; a frame of a
            # phone's width shows the page as a phone does.
            frame = os.path.join(os.path.dirname(os.path.abspath(PAGE)), "phone-frame.html")
            with open(frame, "w", encoding="utf-8") as file:
                file.write('<!DOCTYPE html><body style="margin:0"><iframe id="phone" src="' + URL
                           + '" style="display:block;width:360px;height:640px;border:0"></iframe>')
            d.get("file://" + frame)
            harness.wait_for("the page in the frame", lambda: d.execute_script(
                "const f = document.getElementById('phone').contentDocument;"
                "return f !== null && f.readyState === 'complete'") or True)
            time.sleep(0.5)
            self.assertTrue(d.find_element("id", "phone").screenshot(f"{prefix}-360-{scheme}.png"))


class Site(PageTest):
    """The site folder served from 127.0.0.1 by a server the test starts and
    stops: installable as an app, calculating offline once loaded, and
    replaced by a new version served, after a reload."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="calc-site-")
        self.served = os.path.join(self.work, "served")
        self.port = harness.free_port()
        self.root = f"http://127.0.0.1:{self.port}/"
        self.server = None

    def tearDown(self):
        self.stop_server()
        shutil.rmtree(self.work, ignore_errors=True)
        self.assertEqual([entry["message"] for entry in self.d.get_log("browser")], [])

    def serve(self, folder):
        """Serves the folder, as it now is, at the same address every time."""
        shutil.rmtree(self.served, ignore_errors=True)
        shutil.copytree(folder, self.served)
        self.server = harness.serve_http(self.served, self.port, log=os.path.join(self.work, "server.log"))

    def stop_server(self):
        if self.server is not None:
            harness.stop(self.server)
            self.server = None

    def wait_for_worker(self, cache):
        """Until the page is in the hands of the worker whose cache is the
        only one left, holding every file of the site."""
        def ready():
            return self.d.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "(async () => {"
                "  if (navigator.serviceWorker.controller === null) return null;"
                "  const names = await caches.keys();"
                "  if (names.length !== 1) return null;"
                "  const files = (await (await caches.open(names[0])).keys()).map(r => r.url);"
                "  return [names[0], files.sort()];"
                "})().then(done, () => done(null));")
        found = harness.wait_for(f"the worker of {cache}", lambda: (lambda r: r and r[0] == cache and r)(ready()))
        self.assertEqual(found[1], sorted(self.root + name for name in
                                          ("", "index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png",
                                           "icon-maskable-512.png")))

    def calculates(self, days, status):
        self.assertEqual(self.texts(), START)
        self.wait_for_first_focus()
        self.select(4)
        self.type(days)
        self.calculate("click")
        self.assertEqual(self.status(), status)

    def test_installable_offline_and_updated(self):
        site = os.path.join(os.path.dirname(os.path.abspath(PAGE)), "site")
        with open(os.path.join(site, "sw.js"), encoding="utf-8") as file:
            cache = file.read().split('const CACHE = "', 1)[1].split('"', 1)[0]
        self.serve(site)
        self.d.get(self.root)
        self.assertEqual(self.texts(), START)
        self.wait_for_worker(cache)
        self.assertEqual(self.d.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])
        manifest = json.loads(self.d.execute_cdp_cmd("Page.getAppManifest", {})["data"])
        self.assertEqual((manifest["name"], manifest["short_name"], manifest["display"], manifest["start_url"],
                          manifest["scope"]), ("Orvelin Rating Calc", "Rating Calc", "standalone", "./", "./"))
        for icon in manifest["icons"]:
            with open(os.path.join(site, icon["src"]), "rb") as file:
                header = file.read(24)
            width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
            self.assertEqual(icon["sizes"], f"{width}x{height}")
        self.assertEqual(sorted((icon["sizes"], icon["purpose"]) for icon in manifest["icons"]),
                         [("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")])

        # Offline: no server at all.
        self.stop_server()
        self.d.refresh()
        self.calculates("50", " Points:  150  Score:  150")

        # A new version: the page and the worker's cache name change.
        newer = os.path.join(self.work, "newer")
        shutil.copytree(site, newer)
        for name, old, new in (("index.html", "<title>", '<meta name="calc-test" content="newer">\n<title>'),
                               ("sw.js", cache, "orvelin-rating-calc-newer")):
            path = os.path.join(newer, name)
            with open(path, encoding="utf-8") as file:
                text = file.read()
            self.assertIn(old, text)
            with open(path, "w", encoding="utf-8") as file:
                file.write(text.replace(old, new, 1))
        self.serve(newer)
        self.d.refresh()
        newer_shown = "return document.querySelector('meta[name=calc-test]') !== null"
        self.assertTrue(self.d.execute_script(newer_shown))
        self.wait_for_worker("orvelin-rating-calc-newer")
        self.stop_server()
        self.d.refresh()
        self.assertTrue(self.d.execute_script(newer_shown))
        self.calculates("9", " Points:  191  Score:  191")


class Rules:
    """The calculator as its description gives it: fields of 8-bit text,
    handlers that run on a change (nested inside the write) and act only for
    the field marked focused, and the calendar, points and score rules with
    the score in 80-bit extended arithmetic."""

    LIMITS = [3, 1, 1, 5, 3]

    def __init__(self):
        self.texts = list(START)
        self.status = ""
        self.focused = None

    @staticmethod
    def parse(text, default):
        data = text.encode("utf-8").lstrip(b" ")
        negative = data[:1] == b"-"
        if data[:1] in (b"+", b"-"):
            data = data[1:]
        for prefix in (b"0x", b"0X", b"$", b"x", b"X"):
            if data.startswith(prefix):
                digits, value = data[len(prefix):], 0
                if not digits:
                    return default
                for c in digits:
                    if chr(c) not in "0123456789abcdefABCDEF" or value > 0x0FFFFFFF:
                        return default
                    value = value * 16 + int(chr(c), 16)
                value = value - (1 << 32) if value >= 1 << 31 else value
                value = -value if negative else value
                return (value + (1 << 31)) % (1 << 32) - (1 << 31)
        if not data:
            return default
        value = 0
        for c in data:
            if not 48 <= c <= 57 or value > 214748364:
                return default
            value = value * 10 + c - 48
        if value > (2147483648 if negative else 2147483647):
            return default
        return -value if negative else value

    @staticmethod
    def extended(x):
        """x > 0 rounded to a 64-bit significand, to nearest with ties to even."""
        exponent = x.numerator.bit_length() - x.denominator.bit_length() - 64
        while x / Fraction(2) ** exponent >= 1 << 64:
            exponent += 1
        while x / Fraction(2) ** exponent < 1 << 63:
            exponent -= 1
        return round(x / Fraction(2) ** exponent) * Fraction(2) ** exponent

    @classmethod
    def score(cls, points, rating):
        product = cls.extended(points * cls.extended(Fraction(rating, 100)))
        return int(product // 1)

    @staticmethod
    def points(days):
        clamp = lambda v, lo, hi: max(lo, min(hi, v))
        raw = (200 - clamp(days, 1, 60) - Fraction(clamp(days - 60, 0, 60), 2)
               - Fraction(clamp(days - 120, 0, 240), 4) - Fraction(max(0, days - 360), 8))
        return max(20, int(raw // 1))

    def write(self, i, text):
        if self.texts[i] != text:
            self.texts[i] = text
            self.changed(i)

    def changed(self, i):
        if i < 3:
            self.calendar_changed(i)
        elif i == 3:
            self.days_changed()
        else:
            self.rating_changed()

    def calendar_changed(self, sender):
        if self.focused != sender:
            return
        month = abs(self.parse(self.texts[0], 1))
        week = max(1, min(4, abs(self.parse(self.texts[1], 1))))
        day = max(1, min(7, abs(self.parse(self.texts[2], 1))))
        if "" in self.texts[:3]:
            self.write(3, "")
            return
        self.write(0, str(month))
        self.write(1, str(week))
        self.write(2, str(day))
        self.write(3, str((month - 1) * 28 + (week - 1) * 7 + day))

    def days_changed(self):
        if self.focused != 3:
            return
        days = abs(self.parse(self.texts[3], 1))
        if self.texts[3] == "":
            for i in range(3):
                self.write(i, "")
            return
        self.write(3, str(days))
        q = int((days - 1) / 28)
        r = (days - 1) - 28 * q
        for i, value in enumerate((q + 1, int(r / 7) + 1, int(r - 7 * int(r / 7)) + 1)):
            self.write(i, str(value))

    def rating_changed(self):
        rating = min(170, abs(self.parse(self.texts[4], 100)))
        if self.texts[4] != "":
            self.write(4, str(rating))

    def user_edit(self, i, text):
        self.focused = i
        self.texts[i] = text
        self.changed(i)
        self.focused = None

    def calculate(self):
        if self.texts[3] == "" or self.texts[4] == "":
            self.status = ""
            return
        days = self.parse(self.texts[3], 1)
        rating = self.parse(self.texts[4], 100)
        if rating < 5:
            self.write(4, "5")
            rating = 5
        points = self.points(days)
        self.status = f" Points:  {points}  Score:  {self.score(points, rating)}"

    # What the user's actions leave in a field, as the limits allow them.
    def type_over(self, i, keys):
        """Keys typed after selecting the whole text; the caret stays at the
        end as the calculator rewrites the text."""
        for n, key in enumerate(keys):
            before = "" if n == 0 else self.texts[i]
            if n == 0 or len(before) + 1 <= self.LIMITS[i]:
                self.user_edit(i, before + key)

    def backspace(self, i):
        if self.texts[i]:
            self.user_edit(i, self.texts[i][:-1])

    def paste_over(self, i, clipboard):
        line = clipboard.replace("\r", "\n").split("\n")[0][:self.LIMITS[i]]
        if line or self.texts[i]:
            self.user_edit(i, line)


class Model(PageTest):
    """Random edits and presses of Calculate, every field and the status
    line compared with the model after each."""

    STEPS = 400
    PIECES = ["0", "1", "2", "5", "7", "9", "12", "99", "-", "$", "x", "a", "F", " ", "\u00e9", "200", "4"]

    def test_random_sequences(self):
        seed = int(os.environ.get("CALC_SEED", time.time_ns() % 1000000))
        print(f"seed {seed} (CALC_SEED repeats it)", file=sys.stderr)
        chance = random.Random(seed)
        model = Rules()
        for step in range(self.STEPS):
            i = chance.randrange(5)
            action = chance.choice(["type", "type", "type", "backspace", "paste", "calculate"])
            if action == "type":
                keys = "".join(chance.choice(self.PIECES) for _ in range(chance.randint(1, 2)))
                self.select(i + 1)
                self.type(keys)
                model.type_over(i, keys)
            elif action == "backspace":
                self.select(i + 1, 10, 10)
                self.type("\b")
                model.backspace(i)
            elif action == "paste":
                clipboard = chance.choice(["12\n34", "-5", "1234567", "\r\n", "$1F", "0", " 45", "999\n"])
                self.select(i + 1)
                self.paste(clipboard)
                model.paste_over(i, clipboard)
            else:
                self.calculate("click")
                model.calculate()
            self.assertEqual((self.texts(), self.status()), (model.texts, model.status),
                             f"step {step}: {action} in field {i + 1}, seed {seed}")


if __name__ == "__main__":
    group = sys.argv[2]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
