"""The installer as a Windows user meets it, under Wine's msiexec, in a Wine
prefix of the test's own: install silently an older version that the test
builds from the same folder, start the installed program, upgrade to this
version, try the older one again (refused, saying why), and uninstall. At
each step the installed folder must hold exactly the zip's files, the Start
menu must hold one shortcut to the program, and the installed programs one
entry with the program's name, version, publisher and icon; after the
uninstall, nothing of it may be left.

Usage: installer_test.py MSI ZIP STAGE ICON MSI_CMAKE WINE_RUN
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import zipfile

from Xlib import display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Failure, main_window, request_close, wait_for  # noqa: E402

WAIT = 120.0  # seconds, for any one thing to happen; msiexec is slow to start
NAME = "Orvelin Rating Calc"
PUBLISHER = "Orvelin Rating Calc team"
OLD = "0.9.0.0"
UNINSTALL = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
REFUSAL = "A newer version of Orvelin Rating Calc is already installed."


class Prefix:
    def __init__(self, path):
        self.path = path
        self.env = dict(os.environ, WINEPREFIX=path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("DISPLAY", None)  # msiexec /qn shows nothing
        self.run(["wineboot", "--init"])
        self.settle()

    def run(self, argv, check=True):
        result = subprocess.run(argv, env=self.env, timeout=WAIT,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(argv)} ended with status {result.returncode}")
        return result.returncode

    def settle(self):
        """Waits for Wine's server to end, which writes the registry out."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=WAIT, check=True)

    def msiexec(self, *args):
        log = os.path.join(self.path, "msiexec.log")
        status = self.run(["wine", "msiexec", *args, "/qn", "/l*", "Z:" + log.replace("/", "\\")], check=False)
        self.settle()
        return status, log_text(log)

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def machine_keys(self):
        """HKEY_LOCAL_MACHINE's keys, each with its values, as Wine keeps
        them in system.reg."""
        keys, key = {}, None
        with open(os.path.join(self.path, "system.reg"), encoding="utf-8", errors="replace") as f:
            for line in f:
                section = re.match(r"^\[(.*)\] \d+", line)
                if section:
                    key = section.group(1)
                    keys[key] = {}
                elif key is not None:
                    value = re.match(r'^"([^"]*)"="(.*)"$', line.rstrip("\n"))
                    if value:
                        keys[key][value.group(1)] = value.group(2).replace("\\\\", "\\")
        return keys


def log_text(path):
    """msiexec's log, in UTF-16 as Windows writes it, or in one byte a
    character as Wine does."""
    with open(path, "rb") as f:
        data = f.read()
    return data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode("latin-1")


def entries(prefix):
    return {key: values for key, values in prefix.machine_keys().items()
            if key.startswith(UNINSTALL) and values.get("DisplayName") == NAME}


def check_installed(prefix, expected_files, version):
    folder = prefix.drive_c("Program Files", NAME)
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    if found.keys() != expected_files.keys():
        raise Failure(f"installed {sorted(found)}, the zip holds {sorted(expected_files)}")
    changed = [name for name in found if found[name] != expected_files[name]]
    if changed:
        raise Failure(f"installed files differ from the zip's: {changed}")

    shortcut = prefix.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", NAME + ".lnk")
    if not os.path.exists(shortcut):
        raise Failure(f"no shortcut {shortcut}")
    with open(shortcut, "rb") as f:
        link = f.read()
    if "orvelin-rating-calc.exe".encode("utf-16-le") not in link and b"orvelin-rating-calc.exe" not in link:
        raise Failure("the shortcut does not lead to orvelin-rating-calc.exe")

    listed = entries(prefix)
    if len(listed) != 1:
        raise Failure(f"{len(listed)} entries among the installed programs: {list(listed)}")
    (values,) = listed.values()
    for name, wanted in (("DisplayVersion", version), ("Publisher", PUBLISHER)):
        if values.get(name) != wanted:
            raise Failure(f"the entry's {name} is {values.get(name)!r}, not {wanted!r}")
    if not values.get("DisplayIcon", "").lower().endswith(".ico"):
        raise Failure(f"the entry's icon is {values.get('DisplayIcon')!r}")
    print(f"ok: {version} installed: {len(found)} files as in the zip, the shortcut, "
          f"one entry ({values['DisplayName']} {values['DisplayVersion']}, {values['Publisher']}, "
          f"icon {values['DisplayIcon']})", flush=True)


def start_installed(prefix, wine_run):
    """Starts the installed program as the shortcut does, and closes it."""
    program = prefix.drive_c("Program Files", NAME, "orvelin-rating-calc.exe")
    env = dict(prefix.env, DISPLAY=os.environ["DISPLAY"])
    d = display.Display()
    process = subprocess.Popen([wine_run, program], env=env, cwd=prefix.drive_c("Program Files", NAME),
                               start_new_session=True)
    try:
        window = wait_for("the installed program's window", lambda: main_window(d), timeout=WAIT)
        request_close(d, window)
        code = process.wait(timeout=WAIT)
        if code != 0:
            raise Failure(f"the installed program ended with exit code {code}")
        print("ok: the installed program starts, and ends with exit code 0 when closed", flush=True)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout=WAIT)
        d.close()


def main(msi, zip_path, stage, icon, msi_cmake, wine_run):
    work = tempfile.mkdtemp()
    prefix = None
    try:
        with zipfile.ZipFile(zip_path) as archive:
            top = archive.namelist()[0].split("/")[0] + "/"
            files = {name[len(top):]: archive.read(name) for name in archive.namelist() if not name.endswith("/")}
        old = os.path.join(work, f"old-{OLD}.msi")
        subprocess.run(["cmake", f"-DVERSION={OLD}", f"-DSTAGE={stage}", f"-DICON={icon}", f"-DOUTPUT={old}",
                        "-P", msi_cmake], check=True, timeout=WAIT, stdout=subprocess.DEVNULL)
        prefix = Prefix(os.path.join(work, "wine"))
        version = re.search(r"-(\d+\.\d+\.\d+\.\d+)-win64\.msi$", msi).group(1)

        status, _ = prefix.msiexec("/i", old)
        if status != 0:
            raise Failure(f"installing {OLD} ended with status {status}")
        check_installed(prefix, files, OLD)
        start_installed(prefix, wine_run)

        status, _ = prefix.msiexec("/i", msi)
        if status != 0:
            raise Failure(f"upgrading to {version} ended with status {status}")
        check_installed(prefix, files, version)

        status, said = prefix.msiexec("/i", old)
        if status == 0:
            raise Failure(f"{OLD} was installed over {version}")
        if REFUSAL not in said:
            raise Failure(f"the refusal of {OLD} does not say {REFUSAL!r}")
        check_installed(prefix, files, version)
        print(f"ok: {OLD} over {version} refused with status {status}: {REFUSAL!r}", flush=True)

        status, _ = prefix.msiexec("/x", msi)
        if status != 0:
            raise Failure(f"uninstalling ended with status {status}")
        left = [path for path in (prefix.drive_c("Program Files", NAME),
                                  prefix.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                                                 NAME + ".lnk"))
                if os.path.exists(path)]
        left += [key for key in prefix.machine_keys() if "orvelin" in key.lower()]
        left += list(entries(prefix))
        if left:
            raise Failure(f"left after uninstalling: {left}")
        print("ok: uninstalling leaves no file, shortcut, entry or registry key", flush=True)
    except Failure as failure:
        sys.exit(f"FAIL: {failure}")
    finally:
        if prefix is not None:
            subprocess.run(["wineserver", "-k"], env=prefix.env, timeout=WAIT, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=prefix.env, timeout=WAIT, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(*sys.argv[1:])
