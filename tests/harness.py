"""What the scripts that drive the real program share: the program under test
and its window, waits with a deadline, a private X server with its own
session bus and accessibility bus, X input, screen grabs saved as pictures,
the program as AT-SPI shows it, a free port on 127.0.0.1 and a folder served
over HTTP there, and stopping what was started.

A script in a folder below this one imports it after putting this folder on
its path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

Scripts import this and nothing of each other.
"""

import ctypes
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from Xlib import X, XK, Xatom, error, protocol
from Xlib.ext import xtest

WAIT = 15.0  # seconds, for any one thing to happen
TITLE = "Orvelin Rating Calc"


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=WAIT, seen=None):
    """Polls probe until it returns something true, and returns that; seen
    tells, on a timeout, what there was instead."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            instead = f" (found {seen()!r})" if seen else ""
            raise Failure(f"timed out after {timeout:g} s waiting for {what}{instead}")
        time.sleep(0.05)


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(what, port):
    """Waits until something listens on 127.0.0.1 at port."""
    def listening():
        with socket.socket() as probe:
            return probe.connect_ex(("127.0.0.1", port)) == 0
    wait_for(what, listening)


def read_line(fd, what, timeout=WAIT):
    """Reads from fd up to its first line break, as a server started with a
    descriptor to report on (Xvfb -displayfd, dbus-daemon --print-address)
    writes once it serves; returns the line, or None if the writer closed its
    end first."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        chunk = os.read(fd, 4096)
        if not chunk:
            return None
        data += chunk
    return data.decode().strip()


# Processes.

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    # Should the script itself be killed, nothing it started outlives it.
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def spawn(argv, env=None, log=None, pass_fds=(), cwd=None):
    """Starts argv with env (else this script's environment), its output
    in the file log (else in this script's own)."""
    out = open(log, "wb") if log else None
    try:
        return subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT if out else None, pass_fds=pass_fds,
                                preexec_fn=die_with_parent)
    finally:
        if out:
            out.close()


def stop(proc, polite=True):
    """Ends proc if it still runs: asked to (SIGTERM) unless polite is
    false, and killed if it has not ended within WAIT."""
    if proc.poll() is None:
        if polite:
            proc.terminate()
            try:
                proc.wait(WAIT)
                return
            except subprocess.TimeoutExpired:
                pass
        proc.kill()
        proc.wait(WAIT)


def serve_http(folder, port, log=None):
    """Serves the folder over HTTP from 127.0.0.1 at port; returns the
    server once it answers."""
    server = spawn(["/usr/bin/python3", "-m", "http.server", str(port), "--bind", "127.0.0.1",
                    "--directory", folder], log=log)
    wait_for_port("the server", port)
    return server


def own_children():
    """The pids of this process's children, whoever started them."""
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


class Program:
    """One run of the program under test, ended when the with block is left
    if it has not ended by itself. env is the environment it starts in (else
    this script's), changed by the variables given by name."""

    def __init__(self, path, env=None, log=None, **variables):
        self.process = spawn([path], env=dict(os.environ if env is None else env, **variables), log=log)
        self.pid = self.process.pid

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        stop(self.process)

    def alive(self):
        """Raises Failure once the program has ended; true while it runs."""
        if self.process.poll() is not None:
            raise Failure(f"the program exited with {self.process.returncode}")
        return True

    def expect_exit_code_zero(self, how):
        try:
            code = self.process.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise Failure(f"still running after {how}")
        if code != 0:
            raise Failure(f"exit code {code} after {how}")
        print(f"ok: {how} ended the program with exit code 0", flush=True)


# The program's windows on X.

def windows_of(d, pid, viewable=True):
    """The top-level windows of process pid, only the viewable ones unless
    told otherwise: the root window's children, and the windows a window
    manager manages (which it has moved into frames of its own)."""
    root = d.screen().root
    clients = root.get_full_property(d.intern_atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
    managed = [d.create_resource_object("window", xid) for xid in (clients.value if clients else [])]
    pid_atom = d.intern_atom("_NET_WM_PID")
    found = []
    for window in root.query_tree().children + managed:
        try:
            prop = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if prop and prop.value[0] == pid and (
                    not viewable or window.get_attributes().map_state == X.IsViewable):
                found.append(window)
        except (error.BadWindow, error.BadDrawable):
            # Gone since the list was read, as a closed menu is.
            pass
    return found


def main_window(d, pid=None):
    """The program's viewable main window, of process pid if given (under
    Wine the window belongs to another process than the one started)."""
    candidates = windows_of(d, pid) if pid is not None else d.screen().root.query_tree().children
    for window in candidates:
        try:
            if window.get_attributes().map_state == X.IsViewable and window.get_wm_name() == TITLE:
                return window
        except (error.BadWindow, error.BadDrawable):
            # Gone since the list was read, as Wine's windows of its start-up.
            pass
    return None


def focus(d, window):
    """Gives window the keyboard focus, where no window manager hands it out."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()


def press(d, *names):
    """Presses the keys named by their X keysyms together, as a chord, then
    lets them go in reverse order."""
    codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def request_close(d, window):
    """Asks the window to close, as a window manager's close button does."""
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.flush()


# Pixels.

def grab(drawable, x, y, width, height):
    """The pixels of a rectangle of a window or the screen, row by row, each
    as its red, green and blue bytes."""
    data = drawable.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
    # A 24-bit screen sends 32 bits a pixel, blue first.
    return [bytes((data[i + 2], data[i + 1], data[i])) for i in range(0, width * height * 4, 4)]


def save_png(path, width, height, pixels):
    """Saves pixels as grab returns them as a PNG file."""
    rows = b"".join(b"\0" + b"".join(pixels[y * width:(y + 1) * width]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


def screenshot(drawable, x, y, width, height, path):
    """Grabs that rectangle, saves it as path and returns its pixels."""
    pixels = grab(drawable, x, y, width, height)
    save_png(path, width, height, pixels)
    return pixels


# A private session.

class Session:
    """A private X server and, once start_bus has run, a private session bus
    with the accessibility bus and its registry. What runs in it logs to a
    file of its own in a private folder, and stop ends all of it, also what
    those processes left behind."""

    def __init__(self, prefix):
        # What the daemons leave behind becomes this process's child, for
        # stop to end, and a polite kill of the script still runs stop.
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(f"terminated by signal {signal.SIGTERM}"))
        self.dir = tempfile.mkdtemp(prefix=prefix)
        self.procs = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS")}
        self.env["XDG_RUNTIME_DIR"] = self.dir

    def log(self, name):
        return os.path.join(self.dir, name + ".log")

    def tail(self, name):
        try:
            with open(self.log(name), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def spawn(self, name, argv, env=None, pass_fds=()):
        """Starts argv with env (else the session's), its output in the log
        called name."""
        proc = spawn(argv, env=self.env if env is None else env, log=self.log(name), pass_fds=pass_fds)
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

    def start_x(self, screen):
        """Starts Xvfb with one screen of that size ("WxHxDEPTH") on a
        display number it picks itself, and returns the display's name."""
        # Without -noreset the server resets whenever its last client leaves,
        # which drops the accessibility bus's address from the root window and
        # refuses the clients that connect meanwhile.
        number = self.spawn_and_read_line(
            "Xvfb", lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", screen, "-nolisten", "tcp",
                                "-noreset"])
        self.env["DISPLAY"] = ":" + number
        return self.env["DISPLAY"]

    def start_session_bus(self):
        """Starts a private session bus for what runs in the session, and
        returns its address."""
        # No dconf service gets activated on the private bus.
        self.env["GSETTINGS_BACKEND"] = "memory"
        address = self.spawn_and_read_line(
            "session-bus", lambda fd: ["dbus-daemon", "--session", "--nofork", f"--print-address={fd}"])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        return address

    def start_bus(self, screen_reader=False):
        """Starts the session bus, the accessibility bus's launcher and the
        registry, and points this process at them as a screen reader finds
        them. With screen_reader the launcher tells applications that one
        runs, as a desktop does when the user turns it on."""
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib

        self.screen_reader = screen_reader
        address = self.start_session_bus()
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        session = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

        self.spawn("bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]
                   + (["--a11y=1", "--screen-reader=1"] if screen_reader else []))
        wait_for("the accessibility bus launcher", lambda: has_owner(session, "org.a11y.Bus"))
        a11y_address = session.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
            GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, int(WAIT * 1000),
            None).unpack()[0]
        a11y = Gio.DBusConnection.new_for_address_sync(a11y_address, flags, None, None)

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
            stop(proc)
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
    from gi.repository import Gio, GLib
    return connection.call_sync(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE,
        int(WAIT * 1000), None).unpack()[0]


def xdotool(session, *args):
    """Runs xdotool on the session's display; returns what it prints."""
    return subprocess.run(["xdotool", *args], env=session.env, check=True, timeout=WAIT,
                          stdout=subprocess.PIPE, text=True).stdout


# The program as AT-SPI shows it.

def role_name(role):
    """AT-SPI's name for role, an Atspi.Role, as the at-spi2-core installed
    gives it: a push button's is "push button" in 2.46 (Debian 12), "button"
    in 2.56 (Debian 13)."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi.role_get_name(role)


class AccessibleProgram:
    """One run of the program in a session whose bus start_bus started, seen
    through AT-SPI. Without a screen reader no desktop asks for Qt's AT-SPI
    bridge, so it is switched on by hand."""

    def __init__(self, session, path):
        # pyatspi connects when imported, so only once the buses run.
        import pyatspi
        self.at = pyatspi
        self.session = session
        self.holders = []
        variables = {} if session.screen_reader else {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        self.program = Program(path, env=session.env, log=session.log("program"), QT_QPA_PLATFORM="xcb",
                               **variables)
        self.proc = self.program.process

    def start(self):
        self.frame = wait_for("the program's window on the accessibility bus", self._find_frame,
                              timeout=3 * WAIT)
        window = wait_for("the program's X window", self._window_id)
        # There is no window manager to hand out the focus.
        xdotool(self.session, "windowfocus", "--sync", window)
        self.nodes = list(self._walk(self.frame))

    def _find_frame(self):
        from gi.repository import GLib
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
                               env=self.session.env, timeout=WAIT, stdout=subprocess.PIPE, text=True)
        return found.stdout.split()[0] if found.stdout.split() else None

    def _walk(self, node, depth=0):
        yield depth, node
        for child in node:
            yield from self._walk(child, depth + 1)

    def alive(self):
        return self.program.alive()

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
        wait_for(f"the focus on {expected}", lambda: self.alive() and self.focused() == expected,
                 seen=self.focused)

    def wait_texts(self, expected):
        wait_for(f"fields {expected}", lambda: self.alive() and self.texts(expected) == expected,
                 seen=lambda: self.texts(expected))

    def texts(self, names):
        return {name: self.text(name) for name in names}

    def key(self, *keys):
        self.alive()
        xdotool(self.session, "key", "--delay", "20", *keys)

    def type(self, text):
        self.alive()
        xdotool(self.session, "type", "--delay", "20", text)

    def editable(self, name):
        return self.edit(name).queryEditableText()

    def centre(self, name):
        extents = self.edit(name).queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def hold_selection(self, selection, text):
        """Makes text the X selection ("clipboard" or "primary"), as another
        program would that the user copied it from."""
        holder = subprocess.Popen(["xclip", "-quiet", "-selection", selection, "-i"],
                                  env=self.session.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=die_with_parent)
        self.holders.append(holder)
        holder.stdin.write(text.encode())
        holder.stdin.close()
        wait_for(f"the {selection} selection", lambda: subprocess.run(
            ["xclip", "-o", "-selection", selection], env=self.session.env, timeout=WAIT,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout == text.encode())

    def text_changes(self, action, settle=1.0):
        """Runs action and returns the text-changed events that it caused,
        as (field, kind) pairs in the order they came."""
        from gi.repository import GLib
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
            stop(holder)
        stop(self.proc)
