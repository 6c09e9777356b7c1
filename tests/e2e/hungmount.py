"""A disk that hangs, for the journeys: a folder mounted through tests/support/hungfs.py (a
read-only FUSE pass-through, python3-fusepy) whose reads and lookups can be
made to take seconds or to block until released.

The mount lives in a mount namespace of its own (unshare), so that no other
program on the machine (another journey, another developer's program that
looks at every mount) meets the hung disk; a Session whose launcher it sets
starts kavio in that namespace (nsenter), where the mount point shows the
source folder. Outside it the mount point stays an empty folder. Needs root
(CI runs as root) and /dev/fuse: without them it fails the journey and says
why, never passing silently.

    with HungMount(session, source, session.path("hung")) as disk:
        session.start(disk.mountpoint)
        ...
        disk.block()                  # reads and lookups wait from now on
        disk.wait_held("a read held")  # the program has met the hung disk
        disk.release()                # every call held goes on

Leaving the block releases every call, ends the server (which unmounts) and
the namespace with it.
"""

import os
import signal
import subprocess
import tempfile
import time

from harness import JourneyError, wait_until

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support", "hungfs.py")
# The server's Python: Debian's, which has python3-fusepy.
PYTHON = "/usr/bin/python3"


def missing():
    """Why no hung disk can be made here, or None."""
    if not os.path.exists("/dev/fuse"):
        return "this machine has no /dev/fuse: the hung-disk journey cannot run"
    if os.geteuid() != 0:
        return "the hung-disk journey mounts in a namespace of its own and needs root"
    for tool in ("unshare", "nsenter"):
        if not any(os.access(os.path.join(d, tool), os.X_OK) for d in os.environ.get("PATH", "").split(":")):
            return "%s is missing (util-linux)" % tool
    probe = subprocess.run([PYTHON, "-c", "import fusepy"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if probe.returncode != 0:
        return "python3-fusepy is missing (scripts/install-deps.sh installs it)"
    return None


class HungMount:
    def __init__(self, session, source, mountpoint):
        self.session = session
        self.source = source
        self.mountpoint = mountpoint
        self.control = tempfile.mkdtemp(prefix="hungfs-", dir=session.root)
        self.server = None
        self.log = open(os.path.join(self.control, "server.log"), "ab")

    # -- modes

    def _mode(self, reads, lookups):
        path = os.path.join(self.control, "mode")
        with open(path + ".new", "w", encoding="utf-8") as out:
            out.write("reads=%s\nlookups=%s\n" % (reads, lookups))
        os.replace(path + ".new", path)
        # The server reads the mode every 50 ms.
        time.sleep(0.15)

    def block(self, reads=True, lookups=True):
        """Calls of the kinds asked wait from now on until released."""
        self._mode("block" if reads else "pass", "block" if lookups else "pass")

    def delay(self, seconds, reads=True, lookups=True):
        """Calls of the kinds asked take that many seconds from now on."""
        self._mode(str(seconds) if reads else "pass", str(seconds) if lookups else "pass")

    def release(self):
        """Every call passes again, the ones held too."""
        self._mode("pass", "pass")

    def held(self):
        """The calls the disk has held so far ("<kind> <call> <path>")."""
        try:
            with open(os.path.join(self.control, "held"), encoding="utf-8", errors="replace") as source:
                return source.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_held(self, what, test=lambda line: True):
        return wait_until(lambda: [line for line in self.held() if test(line)], what)

    # -- the mount

    def _mounted(self):
        try:
            with open("/proc/%d/mountinfo" % self.server.pid, encoding="utf-8", errors="replace") as info:
                return any(line.split()[4] == self.mountpoint and "fuse" in line for line in info)
        except (FileNotFoundError, ProcessLookupError, IndexError):
            return False

    def __enter__(self):
        why = missing()
        if why:
            raise JourneyError(why)
        os.makedirs(self.mountpoint, exist_ok=True)
        self.release()
        # A private mount namespace whose only mount of note is the disk;
        # the server is the process that holds it.
        self.server = subprocess.Popen(
            ["unshare", "--mount", "--propagation", "private", PYTHON, SERVER, self.source, self.mountpoint,
             self.control], stdout=self.log, stderr=self.log, start_new_session=True)
        try:
            wait_until(lambda: self._mounted() or self.server.poll() is not None, "the hung disk to mount")
        except JourneyError:
            self.__exit__(None, None, None)
            raise
        if not self._mounted():
            self.__exit__(None, None, None)
            raise JourneyError("the hung disk did not mount: %s" % self._server_log())
        self.session.launcher = ["nsenter", "--target", str(self.server.pid), "--mount", "--"]
        return self

    def __exit__(self, kind, value, trace):
        self.session.launcher = []
        if self.server is not None and self.server.poll() is None:
            self.release()
            self.server.send_signal(signal.SIGTERM)
            try:
                self.server.wait(10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        self.log.close()
        return False

    def _server_log(self):
        try:
            with open(os.path.join(self.control, "server.log"), encoding="utf-8", errors="replace") as source:
                return source.read()[-2000:]
        except FileNotFoundError:
            return ""
