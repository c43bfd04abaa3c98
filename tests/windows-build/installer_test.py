"""The installer as a Windows user meets it, under Wine's msiexec, in a Wine
prefix of the test's own: install silently an older version that the test
builds from the same folder, start the installed program, upgrade to this
version, try the older one again (refused, saying why), and uninstall. At
each step the installed folder must hold exactly the zip's files, the Start
menu must hold one shortcut to the program, and the installed programs one
entry with the program's name, version, publisher and icon; after the
uninstall, nothing of it may be left.

Windows puts the shortcut of a per-machine install into the Start menu of
all users; Wine 8's installer takes the installing user's Start menu for it
all the same (its ProgramMenuFolder ignores ALLUSERS), so either counts.

Usage: installer_test.py MSI ZIP STAGE ICON MSI_CMAKE WINE_RUN
"""

import os
import pwd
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
PRODUCTS = r"Software\\Classes\\Installer\\Products\\"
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
        """Runs msiexec silently; returns its status (1603 for a failed
        install shows as 67, as the low byte of the status) and Wine's trace
        of its installer."""
        result = subprocess.run(["wine", "msiexec", *args, "/qn"], env=dict(self.env, WINEDEBUG="+msi"),
                                timeout=WAIT, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.settle()
        return result.returncode, result.stderr.decode("utf-8", errors="replace")

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def shortcuts(self):
        """The program's shortcuts in the Start menu of all users and of the
        user."""
        programs = [("ProgramData",), ("users", pwd.getpwuid(os.getuid()).pw_name, "AppData", "Roaming")]
        found = [self.drive_c(*where, "Microsoft", "Windows", "Start Menu", "Programs", NAME + ".lnk")
                 for where in programs]
        return [path for path in found if os.path.exists(path)]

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


def refusal(msi):
    """The launch condition that refuses an older version, and what it says."""
    table = subprocess.run(["msiinfo", "export", msi, "LaunchCondition"], check=True, capture_output=True,
                           text=True, timeout=WAIT).stdout.splitlines()[3:]
    for row in table:
        condition, message = row.split("\t")
        if message.startswith(REFUSAL):
            return condition, message
    raise Failure(f"no launch condition says {REFUSAL!r}: {table}")


def entries(prefix):
    return {key: values for key, values in prefix.machine_keys().items()
            if key.startswith(UNINSTALL) and values.get("DisplayName") == NAME}


def check_installed(prefix, expected_files, icon, version):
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

    shortcuts = prefix.shortcuts()
    if len(shortcuts) != 1:
        raise Failure(f"{len(shortcuts)} shortcuts in the Start menu: {shortcuts}")
    with open(shortcuts[0], "rb") as f:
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
    # The list of installed programs shows a Windows Installer product with
    # the icon the installer keeps for it.
    products = [values for key, values in prefix.machine_keys().items()
                if key.startswith(PRODUCTS) and values.get("ProductName") == NAME]
    if len(products) != 1 or not products[0].get("ProductIcon", "").lower().startswith("c:\\"):
        raise Failure(f"the installed product's icon: {products}")
    product_icon = products[0]["ProductIcon"]
    with open(prefix.drive_c(*product_icon[3:].split("\\")), "rb") as f:
        if f.read() != icon:
            raise Failure(f"{product_icon} is not the program's icon")
    print(f"ok: {version} installed: {len(found)} files as in the zip, the shortcut, "
          f"one entry ({values['DisplayName']} {values['DisplayVersion']}, {values['Publisher']}, "
          f"icon {product_icon})", flush=True)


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
        with open(icon, "rb") as f:
            program_icon = f.read()
        old = os.path.join(work, f"old-{OLD}.msi")
        subprocess.run(["cmake", f"-DVERSION={OLD}", f"-DSTAGE={stage}", f"-DICON={icon}", f"-DOUTPUT={old}",
                        "-P", msi_cmake], check=True, timeout=WAIT, stdout=subprocess.DEVNULL)
        prefix = Prefix(os.path.join(work, "wine"))
        version = re.search(r"-(\d+\.\d+\.\d+\.\d+)-win64\.msi$", msi).group(1)

        status, _ = prefix.msiexec("/i", old)
        if status != 0:
            raise Failure(f"installing {OLD} ended with status {status}")
        check_installed(prefix, files, program_icon, OLD)
        start_installed(prefix, wine_run)

        status, _ = prefix.msiexec("/i", msi)
        if status != 0:
            raise Failure(f"upgrading to {version} ended with status {status}")
        check_installed(prefix, files, program_icon, version)

        # Under /qn the refusal's message goes to no window; Wine's trace
        # shows which launch condition failed, and the installer holds what
        # that condition says, which Windows shows.
        status, trace = prefix.msiexec("/i", old)
        condition, message = refusal(old)
        if status == 0:
            raise Failure(f"{OLD} was installed over {version}")
        if f'0 <- L"{condition}"' not in trace or "LaunchConditions\" returned 1603" not in trace:
            raise Failure(f"{OLD} over {version} was not refused by the condition {condition!r}")
        check_installed(prefix, files, program_icon, version)
        print(f"ok: {OLD} over {version} refused by {condition!r}, saying {message!r}", flush=True)

        status, _ = prefix.msiexec("/x", msi)
        if status != 0:
            raise Failure(f"uninstalling ended with status {status}")
        left = [path for path in [prefix.drive_c("Program Files", NAME)] if os.path.exists(path)]
        left += prefix.shortcuts()
        left += [key for key in prefix.machine_keys() if "orvelin" in key.lower()]
        left += list(entries(prefix))
        left += [key for key, values in prefix.machine_keys().items()
                 if key.startswith(PRODUCTS) and values.get("ProductName") == NAME]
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
