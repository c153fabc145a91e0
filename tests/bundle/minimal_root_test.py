#!/usr/bin/env python3
"""The shippable folder on a Linux desktop that has none of its packages.

A minimal Debian 12 root with an ordinary desktop's libraries (made once with mmdebstrap and kept)
stands in for the user's machine. The demo folder made by scripts/make-app runs there: every ELF
file finds its libraries, the window shows the site, the guest book stores in MariaDB, SIGTERM
ends everything, and nothing outside the folder is mapped but the host's part. A start from a
read-only mount copies only the servers; a rebranded copy starts as its own product. The folder
made without its libraries fails there, which shows that the root can tell.

    minimal_root_test.py SOURCE_DIR BUILD_DIR     (as root, with DISPLAY set)
"""
import fnmatch
import hashlib
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest
import urllib.parse
import urllib.request

SOURCE, BUILD = (os.path.abspath(p) for p in sys.argv[1:3])
del sys.argv[1:3]
ROOT = os.environ.get("VANTREL_MINIMAL_ROOT", "/var/cache/vantrel/minimal-root")
ROOT_PACKAGES = ["libgl1", "libegl1", "libopengl0", "libglx-mesa0", "libegl-mesa0", "libgl1-mesa-dri",
                 "libgbm1", "libx11-6", "libx11-xcb1", "libxcb1", "libfontconfig1", "fontconfig-config",
                 "fonts-dejavu-core", "xkb-data"]
APP = os.path.join(BUILD, "bundle-app")
UNBUNDLED = os.path.join(BUILD, "test-app")
HOME = "/home/user"
STARTED = []
HOST_PATTERNS = subprocess.run([os.path.join(SOURCE, "servertree/bundle-runtime"), "--host-list"],
                               check=True, capture_output=True, text=True).stdout.split()


def read_text(path):
    with open(path) as f:
        return f.read()


def make_minimal_root():
    stamp = os.path.join(ROOT, ".vantrel-packages")
    wanted = ",".join(ROOT_PACKAGES)
    if os.path.isfile(stamp) and read_text(stamp) == wanted:
        return
    new = ROOT + ".new"
    shutil.rmtree(new, ignore_errors=True)
    os.makedirs(os.path.dirname(ROOT), exist_ok=True)
    # The same apt sources as this machine's.
    subprocess.run(["mmdebstrap", "--variant=minbase", "--include=" + wanted, "bookworm", new],
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(new, ".vantrel-packages"), "w") as f:
        f.write(wanted)
    shutil.rmtree(ROOT, ignore_errors=True)
    os.rename(new, ROOT)


def make_bundled_folder():
    shutil.rmtree(APP, ignore_errors=True)
    subprocess.run([os.path.join(SOURCE, "scripts/make-app"), APP], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, VANTREL_EXE=os.path.join(BUILD, "vantrel")))


def start_in_root(mounts, command):
    """Runs the command chrooted in the root, in a mount namespace of its own that holds the root's
    /proc, /dev, the X socket and the given folders ((host path, path in the root, read-only))."""
    xauthority = os.environ.get("XAUTHORITY", "")
    lines = ["set -e", f'r="{ROOT}"', 'mount -t proc proc "$r/proc"', 'mount --rbind /dev "$r/dev"',
             'mkdir -p "$r/tmp/.X11-unix"', 'mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix"']
    if xauthority:
        lines += ['touch "$r/tmp/.Xauthority"', f'mount --bind "{xauthority}" "$r/tmp/.Xauthority"']
    for host, inside, read_only in mounts:
        lines += [f'mkdir -p "$r{inside}"', f'mount --bind "{host}" "$r{inside}"']
        if read_only:
            lines.append(f'mount -o remount,bind,ro "$r{inside}"')
    environment = ["PATH=/usr/sbin:/usr/bin:/sbin:/bin", f"HOME={HOME}", "DISPLAY=" + os.environ["DISPLAY"],
                   "QTWEBENGINE_DISABLE_SANDBOX=1", "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"]
    if xauthority:
        environment.append("XAUTHORITY=/tmp/.Xauthority")
    lines.append('exec chroot "$r" env -i ' + " ".join(environment) + ' "$@"')
    # The output goes to a file: a pipe nobody reads would stop the program once it is full.
    log = open(os.path.join(BUILD, "minimal-root-" + os.path.basename(command[0]) + ".log"), "w+")
    process = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c", "\n".join(lines), "sh"]
                               + command, stdout=log, stderr=subprocess.STDOUT)
    process.log = log
    STARTED.append(process)
    return process


def output_of(process):
    process.log.seek(0)
    return process.log.read()


def run_in_root(mounts, command):
    process = start_in_root(mounts, command)
    process.wait(timeout=600)
    return process.returncode, output_of(process)


def processes_in_root():
    root = os.stat(ROOT)
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                st = os.stat(f"/proc/{entry}/root")
            except OSError:
                continue
            if (st.st_dev, st.st_ino) == (root.st_dev, root.st_ino):
                found.append(int(entry))
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline") as f:
            return f.read()
    except OSError:
        return ""


def in_namespace_of(pid, command):
    return subprocess.run(["nsenter", "--target", str(pid), "--mount", "--root"] + command,
                          capture_output=True, text=True).stdout


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return False


def window_named(title, pids):
    """Whether one of the processes shows a window with the title (other tests' windows may
    carry the same)."""
    return any(subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", "^" + re.escape(title) + "$"],
                              capture_output=True).returncode == 0 for pid in pids())


def window_titles(pids):
    """Every window the processes show, by title: what the screen shows when the expected one is not."""
    titles = []
    for pid in pids:
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", ""],
                               capture_output=True, text=True).stdout.split()
        for window in found:
            titles.append(subprocess.run(["xdotool", "getwindowname", window],
                                         capture_output=True, text=True).stdout.strip())
    return titles


def work_dir(executable):
    digest = hashlib.md5(("root/" + executable).encode()).hexdigest()
    return os.path.join(ROOT + HOME, ".local/share/vantrel", digest)


def request(work, path, form=None):
    conf = read_text(os.path.join(work, "httpd.conf"))
    port = re.search(r"^Listen 127\.0\.0\.1:(\d+)", conf, re.M).group(1)
    key = re.search(r"== '([0-9a-f]{64})'", conf).group(1)
    data = urllib.parse.urlencode(form).encode() if form else None
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, headers={"X-Vantrel-Key": key})
    with urllib.request.urlopen(req, timeout=30) as answer:
        return answer.read().decode()


def elf_files(top):
    for folder, _, files in os.walk(top):
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.islink(path) and os.path.isfile(path):
                with open(path, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        yield path


def foreign_libraries(pids, folder, run, root=""):
    """The libraries mapped by the processes from outside the folder that are neither the host's
    part nor loaded by it (root: where the processes' root lies; run: runs a command there)."""
    outside = set()
    for pid in pids:
        for line in run(["cat", f"/proc/{pid}/maps"]).splitlines():
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in os.path.basename(path) and not path.startswith(folder):
                outside.add(path)
    host = [p for p in outside if any(fnmatch.fnmatch(os.path.basename(p), pat) for pat in HOST_PATTERNS)
            or "/dri/" in p]

    def real(path):
        return os.path.realpath(root + path)[len(root):]

    # What the host's part loads in turn is the host's too.
    closure = {real(p) for p in host}
    for line in run(["sh", "-c", 'for f in "$@"; do ldd "$f"; done', "sh"] + host).splitlines():
        match = re.search(r"=> (/\S+)", line)
        if match:
            closure.add(real(match.group(1)))
    return sorted(p for p in outside if real(p) not in closure)


class ShippableFolder(unittest.TestCase):
    def assertShowsWindow(self, title, pids, output):
        """Waits for the window; when it does not come, says what the processes show and printed."""
        if not wait_for(lambda: window_named(title, pids), 120):
            self.fail(f"no window {title!r}; the windows shown: {window_titles(pids())}\n{output()}")

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise RuntimeError("the minimal root needs root (mount namespaces, chroot)")
        make_minimal_root()
        make_bundled_folder()

    def setUp(self):
        shutil.rmtree(ROOT + HOME, ignore_errors=True)
        os.makedirs(ROOT + HOME)

    def tearDown(self):
        for pid in processes_in_root():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        while STARTED:
            process = STARTED.pop()
            process.wait(timeout=60)
            process.log.close()

    def test_every_file_finds_its_libraries_and_the_unbundled_folder_does_not(self):
        files = ["/app/" + os.path.relpath(p, APP) for p in elf_files(APP)]
        self.assertGreater(len(files), 100)
        script = 'for f in "$@"; do ldd "$f" | sed "s|^|$f: |"; done'
        _, out = run_in_root([(APP, "/app", True)], ["sh", "-c", script, "sh"] + files)
        self.assertNotIn("not found", out)
        # The program file itself needs no Qt; the module it loads for every start but a patch does.
        _, out = run_in_root([(UNBUNDLED, "/unbundled", True)], ["/unbundled/runme", "no-such-mode"])
        self.assertIn("libQt6Core.so.6: cannot open shared object file", out)

    def test_the_demo_runs_stores_and_ends_with_only_the_hosts_libraries(self):
        program = start_in_root([(APP, "/app", False)], ["/app/runme"])
        self.assertShowsWindow("Welcome - Vantrel", processes_in_root, lambda: output_of(program))
        work = work_dir("/app/runme")
        page = request(work, "/guestbook.php", {"name": "Root", "message": "Stored from the minimal root"})
        self.assertIn("MariaDB", request(work, "/guestbook.php"))
        self.assertIn("Stored from the minimal root", request(work, "/guestbook.php"), page)

        pids = processes_in_root()
        runme = [p for p in pids if command_line(p) == "/app/runme\0"]
        self.assertEqual(len(runme), 1)
        self.assertEqual(foreign_libraries(pids, "/app/", lambda command: in_namespace_of(runme[0], command), ROOT), [])

        os.kill(runme[0], signal.SIGTERM)
        self.assertTrue(wait_for(lambda: not processes_in_root(), 60), processes_in_root())
        self.assertIn("Shutdown complete", read_text(os.path.join(work, "mysql-error.log")))

    def test_with_the_packages_installed_the_folder_uses_its_own_copies(self):
        def folder_processes():
            return [int(p) for p in os.listdir("/proc") if p.isdigit() and command_line(int(p)).startswith(APP + "/")]

        home = os.path.join(BUILD, "bundle-home")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        with open(os.path.join(BUILD, "bundle-host.log"), "w") as log:
            program = subprocess.Popen([os.path.join(APP, "runme")], stdout=log, stderr=subprocess.STDOUT,
                                       env=dict(os.environ, HOME=home, QTWEBENGINE_DISABLE_SANDBOX="1"))
        try:
            self.assertShowsWindow("Welcome - Vantrel", folder_processes,
                                   lambda: read_text(os.path.join(BUILD, "bundle-host.log")))
            pids = folder_processes()
            self.assertGreater(len(pids), 3)
            self.assertEqual(foreign_libraries(pids, APP + "/",
                                               lambda command: subprocess.run(command, capture_output=True, text=True).stdout), [])
        finally:
            # The program started itself again, detached; the one started here has ended.
            program.wait(timeout=60)
            for pid in os.listdir("/proc"):
                if pid.isdigit() and command_line(int(pid)) == APP + "/runme\0":
                    os.kill(int(pid), signal.SIGTERM)
        self.assertTrue(wait_for(lambda: not folder_processes(), 60))

    def test_a_read_only_start_copies_only_the_servers(self):
        program = start_in_root([(APP, "/app", True)], ["/app/runme"])
        self.assertShowsWindow("Welcome - Vantrel", processes_in_root, lambda: output_of(program))
        work = work_dir("/app/runme")
        self.assertTrue(os.path.islink(os.path.join(work, "bin/lib")))
        self.assertFalse(os.path.exists(os.path.join(work, "bin/qt")))
        copied = int(subprocess.run(["du", "-sbx", os.path.join(work, "bin")], capture_output=True,
                                    text=True).stdout.split()[0])
        servers = int(subprocess.run(["du", "-sb", "--exclude=./lib", "--exclude=./qt", "."], cwd=os.path.join(APP, "bin"),
                                     capture_output=True, text=True).stdout.split()[0])
        self.assertLess(copied, servers * 1.05)
        self.assertIn("Stored in", request(work, "/guestbook.php"))
        program.send_signal(signal.SIGTERM)
        for pid in processes_in_root():
            if command_line(pid).startswith("/app/runme"):
                os.kill(pid, signal.SIGTERM)
        self.assertTrue(wait_for(lambda: not processes_in_root(), 60))

    def test_a_rebranded_copy_starts_as_its_own_product(self):
        # Built from the bundled folder as the program's Rebrand command builds it.
        home = os.path.join(BUILD, "bundle-rebrand-home")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        built = subprocess.run([os.path.join(BUILD, "tests/bundle/vantrel-rebrand-folder"), APP, "My Product"],
                               capture_output=True, text=True, env=dict(os.environ, HOME=home))
        self.assertEqual(built.returncode, 0, built.stderr)
        out = built.stdout.strip()
        self.assertTrue(os.path.isfile(os.path.join(out, "bin/lib/libQt6WebEngineCore.so.6")))
        # The author puts the site into its www.
        shutil.rmtree(os.path.join(out, "www"))
        shutil.copytree(os.path.join(APP, "www"), os.path.join(out, "www"))
        # The bundled program patches a copy inside the root as well.
        picture = pathlib.Path(SOURCE, "resources/cdsplash.png").read_bytes() + b"rebranded in the root"
        with open(os.path.join(out, "picture.png"), "wb") as f:
            f.write(picture)
        code, said = run_in_root([(APP, "/app", True), (out, "/out", False)],
                                 ["/app/runme", "/splash", "/out/runme", "/out/picture.png"])
        self.assertEqual(code, 0, said)
        self.assertIn(picture, pathlib.Path(out, "runme").read_bytes())

        program = start_in_root([(out, "/out", False)], ["/out/runme"])
        self.assertShowsWindow("Welcome - My Product", processes_in_root, lambda: output_of(program))
        self.assertIn("Stored in", request(work_dir("/out/runme"), "/guestbook.php"))
        for pid in processes_in_root():
            if command_line(pid).startswith("/out/runme"):
                os.kill(pid, signal.SIGTERM)
        self.assertTrue(wait_for(lambda: not processes_in_root(), 60))


class Floor(unittest.TestCase):
    """The bundle's floor fails the build when a file needs a newer symbol version."""

    def test_a_file_above_the_floor_fails_the_bundle(self):
        from importlib.machinery import SourceFileLoader
        bundler = SourceFileLoader("bundle_runtime", os.path.join(SOURCE, "servertree/bundle-runtime")).load_module()
        folder = os.path.join(BUILD, "floor-check")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        # The program's module: it uses the system's C++ runtime (the program file carries its own).
        shutil.copy2(os.path.join(BUILD, "vantrel_program.so"), folder)
        bundler.check_floor(folder)  # built on the floor itself
        bundler.FLOOR["GLIBCXX"] = (3, 4, 20)
        with self.assertRaises(SystemExit) as failure:
            bundler.check_floor(folder)
        self.assertIn("vantrel_program.so: GLIBCXX_3.4.", str(failure.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
