#!/usr/bin/python3
"""Drives the real program as a screen reader user meets it.

The program runs on its own Xvfb display, with a private session bus, the
accessibility bus and its registry, and Qt's AT-SPI bridge switched on. Keys
go in through the X server as real key events; everything the test checks
(names, roles, focus, field texts, the status line) is read back through
AT-SPI, never from the program's own output.

Usage: accessibility_test.py PROGRAM
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import WAIT, Failure, read_line, wait_for  # noqa: E402

TITLE = "Orvelin Rating Calc"
EDITS = ["Month", "Week", "Day", "Days", "Map Rating"]
BUTTON = "Calculate"

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    # Should this script itself be killed, nothing it started outlives it.
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Desktop:
    """Xvfb, a session bus and the accessibility bus with its registry."""

    def __init__(self, screen_reader=False):
        # Whatever the daemons leave behind becomes this process's child, for
        # stop to end, and a polite kill of this script still runs stop.
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(f"terminated by signal {signal.SIGTERM}"))
        self.screen_reader = screen_reader
        self.dir = tempfile.mkdtemp(prefix="calc-a11y-")
        self.procs = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        self.env.update(XDG_RUNTIME_DIR=self.dir,
                        # No dconf service gets activated on the private bus.
                        GSETTINGS_BACKEND="memory")

    def log(self, name):
        return os.path.join(self.dir, name + ".log")

    def spawn(self, name, argv, pass_fds=()):
        with open(self.log(name), "wb") as out:
            proc = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                    preexec_fn=die_with_parent)
        self.procs.append((name, proc))
        return proc

    def spawn_and_read_line(self, name, argv_with_fd):
        """Starts a daemon that writes one line to the descriptor it is given
        once it serves, and returns that line."""
        read_end, write_end = os.pipe()
        try:
            proc = self.spawn(name, argv_with_fd(write_end), pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            line = read_line(read_end, f"{name} to report ready")
            if line is None:
                raise Failure(f"{name} exited with {proc.wait(WAIT)}: {self.tail(name)}")
            return line
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    def tail(self, name):
        try:
            with open(self.log(name), errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def start(self):
        # Without -noreset the server resets whenever its last client leaves,
        # which drops the accessibility bus's address from the root window and
        # refuses the clients that connect meanwhile.
        display = self.spawn_and_read_line(
            "Xvfb", lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp", "-noreset"])
        self.env["DISPLAY"] = ":" + display
        address = self.spawn_and_read_line(
            "session-bus", lambda fd: ["dbus-daemon", "--session", "--nofork",
                                       f"--print-address={fd}"])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        session = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        # With a screen reader the launcher tells applications that one runs,
        # as a desktop does when the user turns it on.
        self.spawn("bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]
                   + (["--a11y=1", "--screen-reader=1"] if self.screen_reader else []))
        wait_for("the accessibility bus launcher", lambda: has_owner(session, "org.a11y.Bus"))
        a11y_address = session.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
            GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, int(WAIT * 1000),
            None).unpack()[0]
        a11y = Gio.DBusConnection.new_for_address_sync(
            a11y_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        self.spawn("registry", ["/usr/libexec/at-spi2-registryd"])
        wait_for("the accessibility registry", lambda: has_owner(a11y, "org.a11y.atspi.Registry"))
        session.close_sync(None)
        a11y.close_sync(None)

        # Like a screen reader, this process finds the accessibility bus
        # through the session bus and the display.
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.update(DISPLAY=self.env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=address,
                          XDG_RUNTIME_DIR=self.dir)

    def stop(self):
        """Ends everything started here; returns the pids still running."""
        for _, proc in reversed(self.procs):
            stop_process(proc)
        # What the daemons left behind (the accessibility bus's own
        # dbus-daemon above all) is now a child of this process.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in own_children():
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + WAIT
            while own_children() and time.monotonic() < deadline:
                reap()
                time.sleep(0.05)
        shutil.rmtree(self.dir)
        return own_children()


def has_owner(connection, name):
    return connection.call_sync(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE,
        int(WAIT * 1000), None).unpack()[0]


def stop_process(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(WAIT)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def own_children():
    me = str(os.getpid())
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                # The command name is in parentheses and may hold spaces.
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[1] == me:
            children.append(int(entry))
    return children


def reap():
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass


def xdotool(desktop, *args):
    subprocess.run(["xdotool", *args], env=desktop.env, check=True, timeout=WAIT,
                   stdout=subprocess.PIPE)


class App:
    """One run of the program, seen through AT-SPI."""

    def __init__(self, desktop, program):
        # pyatspi connects when imported, so only once the buses run.
        import pyatspi
        self.at = pyatspi
        self.desktop = desktop
        self.holders = []
        # Without a screen reader no desktop asks for the bridge, so it is
        # switched on by hand.
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb")
        if not desktop.screen_reader:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        with open(desktop.log("program"), "wb") as log:
            self.proc = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

    def start(self):
        self.frame = wait_for("the program's window on the accessibility bus", self._find_frame,
                              timeout=3 * WAIT)
        window = wait_for("the program's X window", self._window_id)
        # There is no window manager to hand out the focus.
        xdotool(self.desktop, "windowfocus", "--sync", window)
        self.nodes = list(self._walk(self.frame))

    def _find_frame(self):
        self.alive()
        try:
            for app in self.at.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == self.proc.pid:
                    for child in app:
                        if child.getRole() == self.at.ROLE_FRAME and child.getState().contains(
                                self.at.STATE_SHOWING):
                            return child
        except GLib.GError:
            # The program is still registering.
            pass
        return None

    def _window_id(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                               env=self.desktop.env, timeout=WAIT, stdout=subprocess.PIPE, text=True)
        return found.stdout.split()[0] if found.stdout.split() else None

    def _walk(self, node, depth=0):
        yield depth, node
        for child in node:
            yield from self._walk(child, depth + 1)

    def alive(self):
        if self.proc.poll() is not None:
            raise Failure(f"the program exited with {self.proc.returncode}")

    def tree(self):
        return "\n".join(f"{'  ' * depth}{node.getRoleName()} {node.name!r}"
                         for depth, node in self.nodes)

    def find(self, role, name):
        found = [node for _, node in self.nodes if node.getRole() == role and node.name == name]
        if len(found) != 1:
            raise Failure(f"expected one {role} named {name!r}, found {len(found)} in:\n"
                          f"{self.tree()}")
        return found[0]

    def edit(self, name):
        return self.find(self.at.ROLE_TEXT, name)

    def text(self, name):
        return self.edit(name).queryText().getText(0, -1)

    def status(self):
        bars = [node for _, node in self.nodes if node.getRole() == self.at.ROLE_STATUS_BAR]
        if len(bars) != 1 or bars[0].childCount != 1 or bars[0][0].getRole() != self.at.ROLE_LABEL:
            raise Failure(f"expected a status bar holding one label in:\n{self.tree()}")
        return bars[0][0].name

    def focused(self):
        """The role and name of every control that holds the focus."""
        return [(node.getRoleName(), node.name) for _, node in self.nodes
                if node.getState().contains(self.at.STATE_FOCUSED)]

    def wait_focus(self, role, name):
        expected = [(self.find(role, name).getRoleName(), name)]
        wait_for(f"the focus on {expected}", lambda: self.alive() or self.focused() == expected,
                 seen=self.focused)

    def wait_texts(self, expected):
        wait_for(f"fields {expected}", lambda: self.alive() or self.texts(expected) == expected,
                 seen=lambda: self.texts(expected))

    def texts(self, names):
        return {name: self.text(name) for name in names}

    def key(self, *keys):
        self.alive()
        xdotool(self.desktop, "key", "--delay", "20", *keys)

    def type(self, text):
        self.alive()
        xdotool(self.desktop, "type", "--delay", "20", text)

    def editable(self, name):
        return self.edit(name).queryEditableText()

    def centre(self, name):
        extents = self.edit(name).queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def hold_selection(self, selection, text):
        """Makes text the X selection ("clipboard" or "primary"), as another
        program would that the user copied it from."""
        holder = subprocess.Popen(["xclip", "-quiet", "-selection", selection, "-i"],
                                  env=self.desktop.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=die_with_parent)
        self.holders.append(holder)
        holder.stdin.write(text.encode())
        holder.stdin.close()
        wait_for(f"the {selection} selection", lambda: subprocess.run(
            ["xclip", "-o", "-selection", selection], env=self.desktop.env, timeout=WAIT,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout == text.encode())

    def text_changes(self, action, settle=1.0):
        """Runs action and returns the text-changed events that it caused,
        as (field, kind) pairs in the order they came."""
        events = []

        def record(event):
            events.append((event.source.name, event.type.split(":")[-1]))

        self.at.Registry.registerEventListener(record, "object:text-changed")
        try:
            action()
            context = GLib.MainContext.default()
            deadline = time.monotonic() + settle
            while time.monotonic() < deadline:
                while context.iteration(False):
                    pass
                time.sleep(0.02)
        finally:
            self.at.Registry.deregisterEventListener(record, "object:text-changed")
        return events

    def close(self):
        for holder in self.holders:
            stop_process(holder)
        stop_process(self.proc)


SCENARIOS = []


def scenario(function):
    SCENARIOS.append(function)
    return function


@scenario
def controls_are_named_after_their_labels(app):
    at = app.at
    controls = sorted((node.getRoleName(), node.name) for _, node in app.nodes
                      if node.getRole() in (at.ROLE_TEXT, at.ROLE_PUSH_BUTTON))
    expected = sorted([("push button", BUTTON)] + [("text", name) for name in EDITS])
    if controls != expected:
        raise Failure(f"controls are {controls}, expected {expected}; tree:\n{app.tree()}")
    if app.frame.name != TITLE:
        raise Failure(f"window is named {app.frame.name!r}")
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.wait_texts({"Month": "1", "Week": "1", "Day": "1", "Days": "1", "Map Rating": "100"})
    if app.status() != "":
        raise Failure(f"status line starts as {app.status()!r}")
    exit_item = app.find(at.ROLE_MENU_ITEM, "Exit")
    if exit_item.parent.parent.name != "File":
        raise Failure(f"Exit is not in the File menu:\n{app.tree()}")


@scenario
def tab_and_shift_tab_visit_every_control_in_order(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    for keys, order in (("Tab", EDITS + [BUTTON]), ("shift+Tab", EDITS[::-1] + [BUTTON])):
        for name in order:
            app.key(keys)
            app.wait_focus(at.ROLE_PUSH_BUTTON if name == BUTTON else at.ROLE_TEXT, name)


@scenario
def month_typed_by_keyboard_fills_days_and_calculate_reports(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("Tab")
    app.wait_focus(at.ROLE_TEXT, "Month")
    # Tabbing into an edit selects its text, so this replaces the "1".
    app.type("2")
    app.wait_texts({"Month": "2", "Week": "1", "Day": "1", "Days": "29"})
    app.key("shift+Tab")
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("space")
    wait_for("the result line", lambda: app.alive() or app.status() == " Points:  171  Score:  171",
             seen=app.status)


@scenario
def days_and_rating_typed_by_keyboard_are_rewritten(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("Tab", "Tab", "Tab", "Tab")
    app.wait_focus(at.ROLE_TEXT, "Days")
    app.type("99999")
    app.wait_texts({"Month": "3572", "Week": "2", "Day": "4", "Days": "99999"})
    app.key("Tab")
    app.wait_focus(at.ROLE_TEXT, "Map Rating")
    app.type("200")
    app.wait_texts({"Map Rating": "170"})


@scenario
def assistive_tool_edits_reach_the_calculator(app):
    app.editable("Days").setTextContents("50")
    app.wait_texts({"Month": "2", "Week": "4", "Day": "1", "Days": "50"})
    app.editable("Map Rating").setTextContents("999")
    app.wait_texts({"Map Rating": "170"})
    # Longer than Days may be: cut to the room left, like a paste.
    app.editable("Days").insertText(0, "123456", 6)
    app.wait_texts({"Month": "442", "Week": "1", "Day": "2", "Days": "12350"})


@scenario
def pasted_lines_lose_their_line_break(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.hold_selection("clipboard", "45\n")
    app.key("Tab", "Tab", "Tab", "Tab")
    app.wait_focus(at.ROLE_TEXT, "Days")
    app.key("ctrl+v")
    app.wait_texts({"Month": "2", "Week": "3", "Day": "3", "Days": "45"})

    # A middle click pastes the primary selection, here into a window that
    # does not hold the focus.
    app.hold_selection("primary", "2\r\n")
    xdotool(app.desktop, "windowfocus", "--sync",
            subprocess.run(["xdotool", "search", "--maxdepth", "0", "--name", ""],
                           env=app.desktop.env, timeout=WAIT, stdout=subprocess.PIPE,
                           text=True).stdout.split()[0])
    wait_for("the window to lose the focus",
             lambda: app.alive() or not app.frame.getState().contains(at.STATE_ACTIVE))
    x, y = app.centre("Month")
    xdotool(app.desktop, "mousemove", "--sync", str(x + 15), str(y), "click", "2")
    app.wait_texts({"Month": "22", "Week": "3", "Day": "3", "Days": "605"})


@scenario
def only_changed_fields_are_announced(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("Tab")
    app.wait_focus(at.ROLE_TEXT, "Month")

    def type_month():
        app.type("2")
        app.wait_texts({"Month": "2", "Week": "1", "Day": "1", "Days": "29"})

    changes = app.text_changes(type_month)
    others = [change for change in changes if change[0] != "Month"]
    # Days is rewritten once, as a screen reader sees a rewrite: the old text
    # goes and the new one comes. Week and Day keep their texts, so they say
    # nothing.
    if others != [("Days", "delete"), ("Days", "insert")]:
        raise Failure(f"typing Month 2 announced {changes}")


@scenario
def file_exit_by_keyboard_ends_the_program(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("alt+f")
    exit_item = app.find(at.ROLE_MENU_ITEM, "Exit")
    wait_for("the File menu to open", lambda: app.alive() or exit_item.getState().contains(
        at.STATE_SHOWING))
    app.key("x")
    try:
        code = app.proc.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running after File, Exit")
    if code != 0:
        raise Failure(f"the program exited with {code} after File, Exit")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    program = os.path.abspath(sys.argv[1])
    started = time.monotonic()
    desktop = Desktop()
    failed = []
    try:
        try:
            desktop.start()
        except Exception:
            for name, _ in desktop.procs:
                print(f"{name} output:\n{desktop.tail(name)}", flush=True)
            raise
        for run in SCENARIOS:
            app = App(desktop, program)
            try:
                app.start()
                run(app)
                print(f"ok   {run.__name__}", flush=True)
            except Exception as error:
                failed.append(run.__name__)
                print(f"FAIL {run.__name__}: {error}", flush=True)
                if not isinstance(error, Failure):
                    traceback.print_exc()
                if desktop.tail("program"):
                    print("program output:\n" + desktop.tail("program"), flush=True)
            finally:
                app.close()
    finally:
        left = desktop.stop()
    print(f"{len(SCENARIOS) - len(failed)} passed, {len(failed)} failed"
          f" in {time.monotonic() - started:.1f} s")
    if left:
        print(f"FAIL processes left running: {left}")
    return 1 if failed or left else 0


if __name__ == "__main__":
    sys.exit(main())
