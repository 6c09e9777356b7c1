#!/usr/bin/python3
"""A disk that hangs: a read-only FUSE pass-through of a folder (Debian's
python3-fusepy) whose reads and lookups pass, take N seconds, or block until
released, as a network share whose server is gone does.

    hungfs.py <source folder> <mount point> <control folder>
    hungfs.py <source folder> <mount point> --hang reads|all [--writable]

With a control folder (the journeys, through tests/e2e/hungmount.py), the
folder holds "mode", read every 50 ms: one line a kind of call,
"reads=<how>" and "lookups=<how>", where <how> is "pass", "block" or a number
of seconds; a kind not named passes. A call that blocks waits until the mode
lets its kind pass; one that is delayed waits its seconds (or less, once the
mode lets it pass). Each call held is written to "held" in the control
folder ("<kind> <call> <path>"), so that a test knows the disk has caught
something.

With --hang (the unit tests, through tests/support/SlowMount.h), the reads
alone ("reads") or the reads and lookups ("all") wait while a gate is shut:
the lines "hang" and "release" on standard input shut and open it, and the
end of standard input opens it for good, so that a test that dies never
leaves a hung disk behind. The gate starts shut; the mount's own root, its
file-system facts and extended attributes always answer there. That mount
takes extended attributes written (a comment written once a look at the
file has answered); every other write is refused there too, unless
--writable.

With --writable (the unit tests that write to a held disk), the mount also
takes writes: new files, their data, renames, removals, a file's mode and
times, each through the gate (the data calls as reads, the others as
lookups); fsync reaches the source's files. Without it the mount takes
only the extended attributes above.

Reads are read(); lookups are every call that finds or looks at a name
(getattr, which the kernel's lookups come to, access, open, opendir,
readdir, readlink, statfs, getxattr, listxattr). The kernel caches nothing:
names, attributes and data go to this server on every call (entry and
attribute timeouts 0, direct I/O). Prints "mounted" once the mount answers.

Runs in the foreground until it is unmounted, or SIGTERM or SIGINT, which
unmount it.
"""

import errno
import os
import sys
import threading
import time

try:
    import fusepy  # Debian's python3-fusepy
except ImportError:
    # A Python of its own (pyenv) does not see the system's packages.
    sys.path.append("/usr/lib/python3/dist-packages")
    import fusepy


class Control:
    """The modes of the control folder, read again every 50 ms."""

    def __init__(self, folder):
        self.folder = folder
        self.modes = {}
        self.lock = threading.Lock()
        self.read()
        threading.Thread(target=self._watch, daemon=True).start()

    def read(self):
        modes = {}
        try:
            with open(os.path.join(self.folder, "mode"), encoding="utf-8") as source:
                for line in source:
                    kind, _, how = line.strip().partition("=")
                    if kind:
                        modes[kind] = how.strip()
        except FileNotFoundError:
            pass
        with self.lock:
            self.modes = modes

    def _watch(self):
        while True:
            time.sleep(0.05)
            self.read()

    def how(self, kind):
        with self.lock:
            return self.modes.get(kind, "pass")

    def gate(self, kind, call, path):
        how = self.how(kind)
        if how == "pass":
            return
        with self.lock:
            with open(os.path.join(self.folder, "held"), "a", encoding="utf-8", errors="replace") as out:
                out.write("%s %s %s\n" % (kind, call, path))
        if how == "block":
            while self.how(kind) == "block":
                time.sleep(0.05)
            return
        try:
            seconds = float(how)
        except ValueError:
            return
        until = time.monotonic() + seconds
        while time.monotonic() < until and self.how(kind) != "pass":
            time.sleep(min(0.05, max(0.0, until - time.monotonic())))


class StdinGate:
    """The kinds asked for wait while the gate that standard input opens and
    shuts is shut; the root's own facts, statfs and extended attributes never
    wait (the test's own look at its mount answers)."""

    ALWAYS = ("statfs", "getxattr", "listxattr", "setxattr", "removexattr")

    def __init__(self, hang_all):
        self.kinds = ("reads", "lookups") if hang_all else ("reads",)
        self.open = threading.Event()
        threading.Thread(target=self._follow, daemon=True).start()

    def _follow(self):
        for line in sys.stdin:
            word = line.strip()
            if word == "release":
                self.open.set()
            elif word == "hang":
                self.open.clear()
                # Said once shut: a call asked after the test's Hang() waits.
                print("hung", flush=True)
        self.open.set()

    def gate(self, kind, call, path):
        if kind in self.kinds and call not in self.ALWAYS and not (path == "/" and call in ("getattr", "access")):
            self.open.wait()


class PassThrough(fusepy.Operations):
    """The source folder, read-only but for extended attributes where the
    mount is not (--hang), every call through the gate."""

    writable = False

    def __init__(self, source, control):
        self.source = source
        self.control = control

    def init(self, path):
        print("mounted", flush=True)

    def real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def lookup(self, call, path):
        self.control.gate("lookups", call, path)
        return self.real(path)

    def getattr(self, path, fh=None):
        real = self.lookup("getattr", path)
        try:
            st = os.lstat(real)
        except OSError as error:
            raise fusepy.FuseOSError(error.errno)
        keys = ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime", "st_ctime")
        return {key: getattr(st, key) for key in keys}

    def access(self, path, mode):
        real = self.lookup("access", path)
        if mode & os.W_OK and not self.writable:
            raise fusepy.FuseOSError(errno.EROFS)
        if not os.access(real, mode):
            raise fusepy.FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        real = self.lookup("readdir", path)
        return [".", ".."] + os.listdir(real)

    def opendir(self, path):
        self.lookup("opendir", path)
        return 0

    def readlink(self, path):
        return os.readlink(self.lookup("readlink", path))

    def statfs(self, path):
        st = os.statvfs(self.lookup("statfs", path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
                "f_frsize", "f_namemax")
        return {key: getattr(st, key) for key in keys}

    def getxattr(self, path, name, position=0):
        real = self.lookup("getxattr", path)
        try:
            return os.getxattr(real, name, follow_symlinks=False)
        except OSError as error:
            raise fusepy.FuseOSError(error.errno)

    def setxattr(self, path, name, value, options, position=0):
        real = self.lookup("setxattr", path)
        try:
            os.setxattr(real, name, value, options, follow_symlinks=False)
        except OSError as error:
            raise fusepy.FuseOSError(error.errno)

    def removexattr(self, path, name):
        real = self.lookup("removexattr", path)
        try:
            os.removexattr(real, name, follow_symlinks=False)
        except OSError as error:
            raise fusepy.FuseOSError(error.errno)

    def listxattr(self, path):
        real = self.lookup("listxattr", path)
        try:
            return os.listxattr(real, follow_symlinks=False)
        except OSError:
            return []

    def open(self, path, flags):
        real = self.lookup("open", path)
        writes = flags & (os.O_WRONLY | os.O_RDWR)
        if writes and not self.writable:
            raise fusepy.FuseOSError(errno.EROFS)
        try:
            return os.open(real, (flags & (os.O_WRONLY | os.O_RDWR | os.O_APPEND | os.O_TRUNC)) if writes else os.O_RDONLY)
        except OSError as error:
            raise fusepy.FuseOSError(error.errno)

    def read(self, path, size, offset, fh):
        self.control.gate("reads", "read", path)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


class WritablePassThrough(PassThrough):
    """PassThrough that also takes writes, every call through the gate."""

    writable = True

    def call(self, kind, call, path, action):
        self.control.gate(kind, call, path)
        try:
            return action(self.real(path))
        except OSError as error:
            raise fusepy.FuseOSError(error.errno)

    def create(self, path, mode, fi=None):
        return self.call("lookups", "create", path, lambda real: os.open(real, os.O_RDWR | os.O_CREAT | os.O_EXCL, mode))

    def write(self, path, data, offset, fh):
        return self.call("reads", "write", path, lambda real: os.pwrite(fh, data, offset))

    def truncate(self, path, length, fh=None):
        self.call("reads", "truncate", path, lambda real: os.truncate(real, length))

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        self.call("reads", "fsync", path, lambda real: os.fsync(fh))
        return 0

    def fsyncdir(self, path, datasync, fh):
        return 0

    def rename(self, old, new):
        self.call("lookups", "rename", old, lambda real: os.rename(real, self.real(new)))

    def unlink(self, path):
        self.call("lookups", "unlink", path, os.unlink)

    def mkdir(self, path, mode):
        self.call("lookups", "mkdir", path, lambda real: os.mkdir(real, mode))

    def rmdir(self, path):
        self.call("lookups", "rmdir", path, os.rmdir)

    def chmod(self, path, mode):
        self.call("lookups", "chmod", path, lambda real: os.chmod(real, mode))

    def utimens(self, path, times=None):
        self.call("lookups", "utimens", path, lambda real: os.utime(real, times))


def main():
    args = sys.argv[1:]
    writable = args[4:] == ["--writable"]
    if writable:
        args = args[:4]
    if len(args) == 4 and args[2] == "--hang" and args[3] in ("reads", "all"):
        # Not mounted read-only: the kernel would refuse extended attributes
        # written; the pass-through refuses every other write itself.
        control, checks = StdinGate(args[3] == "all"), {"ro": False}
    elif len(args) == 3 and not args[2].startswith("-"):
        # The kernel judges permissions by the modes shown, as on a real disk.
        control, checks = Control(args[2]), {"default_permissions": True, "ro": True}
    else:
        sys.exit(__doc__)
    source, mountpoint = args[:2]
    kind = WritablePassThrough if writable else PassThrough
    fusepy.FUSE(kind(os.path.abspath(source), control), mountpoint, foreground=True,
                nothreads=False, allow_other=True, entry_timeout=0, attr_timeout=0,
                negative_timeout=0, direct_io=True, fsname="hungfs", **checks)


if __name__ == "__main__":
    main()
