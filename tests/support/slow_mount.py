#!/usr/bin/env python3
"""A read-only pass-through file system whose calls are slow or hung.

    slow_mount.py SOURCE MOUNTPOINT [--hang reads|all] [--delay SECONDS]

Shows SOURCE at MOUNTPOINT (FUSE, through python3-fusepy). With --delay each
read (or, with --hang all, every call) sleeps that long first. With --hang
the calls wait until released: the lines "release" and "hang" on standard
input open and close the gate, and the end of standard input opens it for
good, so a test that dies never leaves a hung disk behind. "reads" hangs the
reads of file contents only; "all" hangs lookups, listings and opens too
(the kernel keeps no attributes or names: every call reaches this server).

Prints "mounted" on standard output once the mount answers. Runs until it is
unmounted (umount MOUNTPOINT, lazily while a call hangs).
"""

import argparse
import errno
import os
import sys
import threading
import time

try:
    import fusepy as fuse  # Debian's python3-fusepy
except ImportError:
    # A Python of its own (pyenv) does not see the system's packages.
    sys.path.append("/usr/lib/python3/dist-packages")
    import fusepy as fuse


class Gate:
    def __init__(self, hung):
        self._open = threading.Event()
        if not hung:
            self._open.set()

    def wait(self):
        self._open.wait()

    def follow(self, stream):
        for line in stream:
            word = line.strip()
            if word == "release":
                self._open.set()
            elif word == "hang":
                self._open.clear()
        self._open.set()


class SlowPassThrough(fuse.Operations):
    def __init__(self, source, gate, hang_all, delay, delay_all):
        self.source = os.path.realpath(source)
        self.gate = gate
        self.hang_all = hang_all
        self.delay = delay
        self.delay_all = delay_all

    def _real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def _slow(self, everything):
        if everything and not self.hang_all and not self.delay_all:
            return
        if self.delay:
            time.sleep(self.delay)
        self.gate.wait()

    def init(self, path):
        print("mounted", flush=True)

    def getattr(self, path, fh=None):
        if path != "/":
            self._slow(True)
        try:
            st = os.lstat(self._real(path))
        except OSError as e:
            raise fuse.FuseOSError(e.errno)
        keys = ("st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size",
                "st_atime", "st_mtime", "st_ctime")
        out = {k: getattr(st, k) for k in keys}
        for k in ("st_atime", "st_mtime", "st_ctime"):
            out[k] = getattr(st, k + "_ns") / 1e9 if hasattr(st, k + "_ns") else out[k]
        return out

    def access(self, path, mode):
        if path != "/":
            self._slow(True)
        if not os.access(self._real(path), mode):
            raise fuse.FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        self._slow(True)
        return [".", ".."] + os.listdir(self._real(path))

    def readlink(self, path):
        self._slow(True)
        return os.readlink(self._real(path))

    def getxattr(self, path, name, position=0):
        raise fuse.FuseOSError(errno.ENODATA)

    def listxattr(self, path):
        return []

    def statfs(self, path):
        st = os.statvfs(self._real(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                "f_files", "f_flag", "f_frsize", "f_namemax")
        return {k: getattr(st, k) for k in keys}

    def open(self, path, flags):
        self._slow(True)
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise fuse.FuseOSError(errno.EROFS)
        return os.open(self._real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        self._slow(False)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("mountpoint")
    parser.add_argument("--hang", choices=("reads", "all"))
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--delay-all", action="store_true", help="the delay on every call, not reads alone")
    args = parser.parse_args()
    gate = Gate(args.hang is not None)
    threading.Thread(target=gate.follow, args=(sys.stdin,), daemon=True).start()
    ops = SlowPassThrough(args.source, gate, args.hang == "all", args.delay, args.delay_all)
    # No attribute or name kept by the kernel, no page cache: every call
    # reaches the server, so a hung disk stays hung for every reader.
    fuse.FUSE(ops, args.mountpoint, foreground=True, nothreads=False, ro=True, allow_other=True,
              entry_timeout=0, attr_timeout=0, negative_timeout=0, direct_io=True, fsname="slowmount")


if __name__ == "__main__":
    main()
