"""Starts the real program where it cannot open a display, and checks that it
says so in one line on stderr and exits with status 1, without aborting or
leaving a core file. A platform Qt cannot load while a display is there (run
under xvfb-run) must still be Qt's own fatal error.

Usage: no_display_test.py PROGRAM
"""

import contextlib
import os
import resource
import signal
import socket
import subprocess
import sys
import tempfile

WAIT = 30.0

# Environment changes, and whether they leave any display to open; NOWHERE
# stands for an X display that no server holds.
NOWHERE = object()
CASES = [
    ("neither variable set", {"DISPLAY": None, "WAYLAND_DISPLAY": None}, False),
    ("DISPLAY naming no server", {"DISPLAY": NOWHERE, "WAYLAND_DISPLAY": None}, False),
    ("both naming no server", {"DISPLAY": NOWHERE, "WAYLAND_DISPLAY": "wayland-93"}, False),
    ("WAYLAND_DISPLAY set, no runtime dir", {"DISPLAY": None, "WAYLAND_DISPLAY": "wayland-93",
                                             "XDG_RUNTIME_DIR": None}, False),
    ("unknown platform with a display", {"QT_QPA_PLATFORM": "no-such-platform"}, True),
]


def served(number):
    """Whether an X server listens on display number's local socket, in the
    file system or in the abstract namespace."""
    for path in (f"/tmp/.X11-unix/X{number}", f"\0/tmp/.X11-unix/X{number}"):
        with socket.socket(socket.AF_UNIX) as probe:
            try:
                probe.connect(path)
                return True
            except OSError:
                pass
    return False


@contextlib.contextmanager
def unserved_display():
    """A display name that no X server holds while the block runs: its number
    is claimed by a lock file, as X servers claim theirs, so that none that
    starts meanwhile takes it."""
    for number in range(500, 1000):
        lock = f"/tmp/.X{number}-lock"
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        try:
            # An X server reads the holder's pid there, and leaves the
            # number alone while that process lives.
            os.write(fd, f"{os.getpid():10d}\n".encode())
            os.close(fd)
            if not served(number):
                yield f":{number}"
                return
        finally:
            os.unlink(lock)
    sys.exit("FAIL: every display number from 500 to 999 is taken")


def allow_cores():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def run(program, changes, scratch, nowhere):
    env = dict(os.environ)
    # Qt picks its platform by itself, as it does for people.
    env.pop("QT_QPA_PLATFORM", None)
    env["XDG_RUNTIME_DIR"] = scratch
    for name, value in changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = nowhere if value is NOWHERE else value
    return subprocess.run([program], env=env, cwd=scratch, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=WAIT, preexec_fn=allow_cores)


def check(program, name, changes, display_left, nowhere):
    with tempfile.TemporaryDirectory(prefix="calc-no-display-") as scratch:
        result = run(program, changes, scratch, nowhere)
        cores = [f for f in os.listdir(scratch) if f.startswith("core")]
    errors = []
    lines = result.stderr.splitlines()
    if display_left:
        if result.returncode != -signal.SIGABRT:
            errors.append(f"exit status {result.returncode}, expected Qt's abort")
        if "cannot open a display" in result.stderr or "no-such-platform" not in result.stderr:
            errors.append("Qt's own message is replaced")
    else:
        if result.returncode != 1:
            errors.append(f"exit status {result.returncode}, expected 1")
        if len(lines) != 1:
            errors.append(f"{len(lines)} lines on stderr, expected 1")
        text = result.stderr
        for part in ("cannot open a display", "DISPLAY", "WAYLAND_DISPLAY"):
            if part not in text:
                errors.append(f"stderr does not say {part!r}")
        if "einstall" in text:
            errors.append("stderr advises reinstalling")
        if cores:
            errors.append(f"core files written: {cores}")
    if result.stdout:
        errors.append(f"stdout is not empty: {result.stdout!r}")
    status = "FAIL" if errors else "ok  "
    print(f"{status} {name}: status {result.returncode}, stderr {result.stderr!r}")
    for error in errors:
        print(f"       {error}")
    return not errors


def main(program):
    with open("/proc/sys/kernel/core_pattern") as f:
        print(f"core_pattern: {f.read().strip()}")
    with unserved_display() as nowhere:
        print(f"no server holds {nowhere}")
        results = [check(program, *case, nowhere) for case in CASES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(os.path.abspath(sys.argv[1])))
