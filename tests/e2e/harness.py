"""Drives the real kavio program as a user does, inside an X server of its own.

A Session owns one private X display (Xvfb) with a window manager (openbox),
a scratch home with its own XDG folders, and at most one running kavio at a
time. Everything waits for a condition with a bound (a window title, a file,
a pixel colour), never for a fixed time. When a journey fails, its
screenshots and the program's output are kept in the output folder.
"""

import contextlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

# How long a condition may take before the journey fails (seconds). Generous:
# the suite shares two cores with nothing else, but CI machines vary.
WAIT_LIMIT = float(os.environ.get("KAVIO_E2E_WAIT", "30"))
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
# How long a window must stand at one place before a click goes into it
# (seconds): the window manager places a window after it shows, and a
# program may move its own once it is shown.
SETTLE = 0.3
# KAVIO_E2E_STALL=<ms>[@<s>] stops the program (SIGSTOP, then SIGCONT) for
# that many milliseconds, that many seconds (default 0.2) into every span a
# longest-block check guards: the check must then fail.
STALL = os.environ.get("KAVIO_E2E_STALL", "")


class JourneyError(AssertionError):
    pass


def wait_until(predicate, what, limit=None):
    """Polls `predicate` until it returns something true; returns that value.
    Fails the journey with `what` once the bound has passed."""
    deadline = time.monotonic() + (limit or WAIT_LIMIT)
    pause = 0.02
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise JourneyError("timed out waiting for " + what)
        # Polling back-off: short at first, at most a quarter second.
        time.sleep(pause)
        pause = min(pause * 1.5, 0.25)


# ---------------------------------------------------------------- fixtures

def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def write_png(path, width, height, pixel, alpha=False):
    """Writes a PNG of 8 bits a channel; pixel(x, y) gives (r, g, b), or
    (r, g, b, a) with alpha."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6))
            + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def solid(colour):
    return lambda x, y: colour


def gradient(width):
    """Red rising from left to right, blue constant: tells left from right."""
    return lambda x, y: (x * 255 // max(1, width - 1), 40, 200)


def write_jpeg(path, width, height, pixel):
    """A JPEG of the picture (through a PNG and ImageMagick, quality 95)."""
    png = path + ".tmp.png"
    write_png(png, width, height, pixel)
    try:
        subprocess.run(["convert", png, "-quality", "95", "jpeg:" + path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    finally:
        os.unlink(png)


def decode(path):
    """(width, height, rgb bytes) of a picture file, decoded by ImageMagick."""
    data = subprocess.run(["convert", path, "-strip", "-depth", "8", "ppm:-"], check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, data[fields.end():]


def pixel_of(decoded, x, y):
    width, _height, rgb = decoded
    at = (y * width + x) * 3
    return tuple(rgb[at:at + 3])


def near(a, b, tolerance=40):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


COLOURS = [(230, 20, 20), (20, 200, 40), (30, 40, 220), (240, 220, 30), (200, 30, 200), (30, 210, 210)]


# ------------------------------------------------------------------ probe

class Widget:
    """One line of the program's probe: a kind (label, button, item, ...), its
    text and where it lies on the screen."""

    def __init__(self, kind, text, rect, window=None):
        self.kind, self.text, self.rect, self.window = kind, text, rect, window

    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2

    def __repr__(self):
        return "%s=%r" % (self.kind, self.text)


class Window:
    """A top-level window as the program's probe describes it."""

    def __init__(self, title):
        self.title = title
        self.values = {}
        self.widgets = []

    def get(self, key):
        return self.values.get(key, [])

    def first(self, key, default=None):
        values = self.get(key)
        return values[0] if values else default

    def find(self, kind, pattern):
        """The widgets of the kind whose text matches the regular expression."""
        return [w for w in self.widgets if w.kind == kind and re.search(pattern, w.text)]

    def texts(self, kind=None):
        return [w.text for w in self.widgets if kind is None or w.kind == kind]

    def xid(self):
        """The id of the window's X window (0 when the probe gave none)."""
        return int(self.first("xid", "0"))

    def believed(self):
        """(x, y, width, height): where the program believes the window
        stands on the screen."""
        return tuple(int(v) for v in self.first("geometry", "0,0,0,0").split(","))

    def __repr__(self):
        return "<window %r %s %s>" % (self.title, self.values, self.widgets)


def parse_probe(text):
    windows = []
    for line in text.split("\n"):
        if line.startswith("window="):
            windows.append(Window(line[len("window="):]))
        elif line.startswith("  ") and "=" in line and windows:
            key, value = line[2:].split("=", 1)
            place = re.search(r"@(-?\d+),(-?\d+),(\d+),(\d+)$", value)
            if place:
                windows[-1].widgets.append(Widget(key, value[:place.start()], tuple(map(int, place.groups())),
                                                  windows[-1]))
            else:
                windows[-1].values.setdefault(key, []).append(value)
    return windows


# ------------------------------------------------------------- screenshots

class Shot:
    """A screenshot of the whole screen (PPM decoded in memory)."""

    def __init__(self, path):
        self.path = path
        self.width, self.height, self.rgb = decode(path)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def count_near(self, colour, box=None, tolerance=30, step=2):
        """Pixels close to the colour in box (x, y, w, h), sampling every
        `step` pixels in both directions."""
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        x1, y1 = min(self.width, x0 + w), min(self.height, y0 + h)
        n = 0
        for y in range(max(0, y0), y1, step):
            row = y * self.width
            for x in range(max(0, x0), x1, step):
                at = (row + x) * 3
                if (abs(self.rgb[at] - colour[0]) <= tolerance and abs(self.rgb[at + 1] - colour[1]) <= tolerance
                        and abs(self.rgb[at + 2] - colour[2]) <= tolerance):
                    n += 1
        return n


    def where(self, test, box=None, step=2):
        """(count, left, top, right, bottom) of the sampled pixels for which
        test((r, g, b)) holds inside box; count 0 when none."""
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        x1, y1 = min(self.width, x0 + w), min(self.height, y0 + h)
        n, left, top, right, bottom = 0, x1, y1, -1, -1
        for y in range(max(0, y0), y1, step):
            row = y * self.width
            for x in range(max(0, x0), x1, step):
                at = (row + x) * 3
                if test((self.rgb[at], self.rgb[at + 1], self.rgb[at + 2])):
                    n += 1
                    left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
        return n, left, top, right, bottom


    def block(self, test, box=None, step=2, least=25):
        """(count, width, height) of the large block of pixels for which
        test((r, g, b)) holds inside box: only the rows and columns with at
        least `least` samples count, so small things of the same colours
        (an icon, a thumbnail) do not widen it."""
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        x1, y1 = min(self.width, x0 + w), min(self.height, y0 + h)
        rows, columns, n = {}, {}, 0
        for y in range(max(0, y0), y1, step):
            row = y * self.width
            for x in range(max(0, x0), x1, step):
                at = (row + x) * 3
                if test((self.rgb[at], self.rgb[at + 1], self.rgb[at + 2])):
                    rows[y] = rows.get(y, 0) + 1
                    columns[x] = columns.get(x, 0) + 1
                    n += 1
        full_rows = [y for y, k in rows.items() if k >= least]
        full_columns = [x for x, k in columns.items() if k >= least]
        if not full_rows or not full_columns:
            return 0, 0, 0
        return n, max(full_columns) - min(full_columns) + step, max(full_rows) - min(full_rows) + step


def cell_drawn_selected(shot, rect):
    """Whether the screenshot shows the grid's cell at rect (x, y, w, h, as
    the probe's "cell=" gives it) selected: a selected cell has its name on a
    dark label, some 300 dark pixels along the cell's bottom for a name as
    short as "a.jpg", where a plain name has a few dozen."""
    x, y, w, h = rect
    return shot.count_near((20, 20, 20), (x, y + h - 30, w, 30), tolerance=45, step=1) > 150


def inside(rect, box):
    """Whether the rectangle (x, y, w, h) lies whole inside the box."""
    x, y, w, h = rect
    bx, by, bw, bh = box
    return bx <= x and by <= y and x + w <= bx + bw and y + h <= by + bh


# ----------------------------------------------------------------- session

class Session:
    """One X display, one window manager, one scratch home; kavio started
    and stopped in it as often as a journey needs."""

    def __init__(self, program, name, output, alt_clicks=False):
        self.program = program
        self.name = name
        self.output = output
        self.root = tempfile.mkdtemp(prefix="kavio-e2e-")
        self.home = os.path.join(self.root, "home")
        for sub in ("config", "data", "cache", "run", "Desktop"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        os.chmod(os.path.join(self.home, "run"), 0o700)
        self.shots = os.path.join(self.root, "shots")
        os.makedirs(self.shots)
        self.log_path = os.path.join(self.root, "kavio.log")
        # The probe's files in a folder of their own, which the program's
        # file-system guard lets the main thread use.
        os.makedirs(os.path.join(self.root, "probe"))
        self.probe_path = os.path.join(self.root, "probe", "probe.txt")
        # Where the program's file-system guard writes the calls the main
        # thread made on a user's file (fsguard.py reads them).
        self.guard_path = os.path.join(self.root, "fsguard.txt")
        # What starts the program (a namespace to enter: hungmount.py).
        self.launcher = []
        self.log = open(self.log_path, "ab")
        # (uid, gid) the program runs as (run_as); None: the journey's own user.
        self.user = None
        self.xvfb = self.wm = self.kavio = None
        self.shot_count = 0
        self.starts = 0
        self.pointer = None  # where drag() last moved the pointer
        # The longest block the probe's answers gave since a span began (ms).
        self.longest_seen = 0
        # A stop to inject into each guarded span (as KAVIO_E2E_STALL).
        self.stall = STALL
        # One probe at a time; an injected stop never lands in an answer.
        self.probe_lock = threading.Lock()
        # X window id: (its place on the screen, since when it stands there).
        self.placed = {}
        self._start_display(alt_clicks)

    # -- environment

    def env(self):
        env = dict(os.environ)
        for key in ("DBUS_SESSION_BUS_ADDRESS", "KAVIO_TEST_GRAB", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                    "SESSION_MANAGER"):
            env.pop(key, None)
        env.update({
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "KAVIO_TEST_PROBE": self.probe_path,
            "KAVIO_FS_GUARD": self.guard_path,
            "KAVIO_FS_GUARD_ALLOW": os.path.dirname(self.probe_path),
            # No session bus: without an address libdbus would start one for
            # the display (autolaunch), which outlives the journey.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.root, "no-session-bus"),
            "LC_ALL": "C.UTF-8",
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            # No desktop look-alike theme or scaling from the host.
            "QT_QPA_PLATFORMTHEME": "",
            "QT_SCALE_FACTOR": "1",
            "QT_AUTO_SCREEN_SCALE_FACTOR": "0",
            # Window positions and stacking decisions in the log, should one fail.
            "QT_LOGGING_RULES": "",
        })
        return env

    def _start_display(self, alt_clicks):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (SCREEN_WIDTH, SCREEN_HEIGHT),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=self.log, stderr=self.log)
        os.close(write)
        number = b""
        deadline = time.monotonic() + WAIT_LIMIT
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise JourneyError("Xvfb did not start")
            part = os.read(read, 16)
            if not part:
                break
            number += part
        os.close(read)
        self.display = ":" + number.decode().strip()
        command = ["openbox", "--sm-disable"]
        if alt_clicks:
            # The window manager's own settings without its Alt-with-mouse
            # bindings (move, resize), so that a click with Alt held reaches
            # the program.
            config = os.path.join(self.root, "openbox-rc.xml")
            with open("/etc/xdg/openbox/rc.xml", encoding="utf-8") as source:
                rc = source.read()
            rc = re.sub(r'<mousebind button="A-[^"]*"[^>]*>.*?</mousebind>', "", rc, flags=re.S)
            with open(config, "w", encoding="utf-8") as out:
                out.write(rc)
            command += ["--config-file", config]
        self.wm = subprocess.Popen(command, env=self.env(), stdout=self.log, stderr=self.log)
        # The window manager is there once it names itself on the root window.
        wait_until(lambda: b"window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                   "the window manager")

    def close(self):
        self.stop(check=False)
        for process in (self.wm, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def x(self, command, check=True):
        """Runs an X client in the session's display; its output (bytes)."""
        done = subprocess.run(command, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=WAIT_LIMIT)
        if check and done.returncode != 0:
            raise JourneyError("%s failed: %s" % (" ".join(command), done.stderr.decode(errors="replace")))
        return done.stdout

    # -- the program

    def run_as(self, uid, gid):
        """Starts the program from now on as the user `uid` (group `gid`, no
        other groups), as an unprivileged user meets it: the home and what
        it holds so far become that user's, while the folder above the home
        stays the journey's own (as /home is root's), open to be passed
        through only. The probe answers into a folder of the user's own."""
        self.user = (uid, gid)
        os.chmod(self.root, 0o711)
        for top, folders, files in os.walk(self.home):
            os.chown(top, uid, gid)
            for name in folders + files:
                os.lchown(os.path.join(top, name), uid, gid)
        answers = os.path.join(self.root, "probe")
        os.makedirs(answers, exist_ok=True)
        os.chown(answers, uid, gid)
        self.probe_path = os.path.join(answers, "probe.txt")
        # The guard's records too (the file is made at its first record).
        self.guard_path = os.path.join(answers, "fsguard.txt")

    def start(self, *arguments, locale=None):
        """Starts kavio on the arguments; `locale` (e.g. "ja_JP.UTF-8") is
        the program's locale, which chooses its interface language (the X
        clients that drive it keep theirs)."""
        assert self.kavio is None or self.kavio.poll() is not None, "kavio is running already"
        self.starts += 1
        self.log.write(b"\n==== start %d: %s\n" % (self.starts, " ".join(map(str, arguments)).encode()))
        self.log.flush()
        env = self.env()
        if locale:
            env.update({"LC_ALL": locale, "LANG": locale})
        as_user = {}
        if self.user:
            as_user = {"user": self.user[0], "group": self.user[1], "extra_groups": []}
        self.kavio = subprocess.Popen([*self.launcher, self.program, *map(os.fsencode, arguments)], env=env,
                                      stdout=self.log, stderr=self.log, cwd=self.home, **as_user)
        return self.kavio

    def running(self):
        return self.kavio is not None and self.kavio.poll() is None

    def wait_exit(self, what="kavio to quit"):
        wait_until(lambda: not self.running(), what)
        code = self.kavio.returncode
        self.kavio = None
        return code

    def stop(self, check=True):
        """Ends a program still running (SIGTERM quits the normal way)."""
        if not self.running():
            self.kavio = None
            return
        self.kavio.send_signal(signal.SIGTERM)
        try:
            self.kavio.wait(WAIT_LIMIT)
        except subprocess.TimeoutExpired:
            self.kavio.kill()
            self.kavio.wait()
            if check:
                raise JourneyError("kavio did not end on SIGTERM")
        self.kavio = None

    # -- windows

    def windows(self, title_regex):
        """Ids of the visible windows whose title matches."""
        out = self.x(["xdotool", "search", "--onlyvisible", "--name", title_regex], check=False)
        return [int(line) for line in out.split()]

    def title(self, window):
        return self.x(["xdotool", "getwindowname", str(window)], check=False).decode(errors="replace").strip()

    def wait_window(self, title_regex, what=None):
        """The first visible window whose title matches; waits for it."""
        found = wait_until(lambda: self.windows(title_regex), what or "a window titled /%s/" % title_regex)
        return found[0]

    def wait_no_window(self, title_regex, what=None):
        wait_until(lambda: not self.windows(title_regex), what or "no window titled /%s/" % title_regex)

    def active(self):
        out = self.x(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out else None

    def activate(self, window):
        """Brings the window to the front and waits until it has the focus.
        The request is made again while it has not: a window the program
        maps a moment later (another window it restores at start-up) takes
        the focus from a window activated just before."""
        last = [0.0]

        def attempt():
            if self.active() == window:
                return True
            if time.monotonic() - last[0] > 0.5:
                last[0] = time.monotonic()
                self.x(["xdotool", "windowactivate", str(window)], check=False)
            return False
        wait_until(attempt, "window %d to be active" % window)

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        out = self.x(["xdotool", "getwindowgeometry", "--shell", str(window)]).decode()
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    # -- the window manager's view

    def root_windows(self, prop):
        """The window ids a property of the root window lists."""
        out = self.x(["xprop", "-root", prop], check=False).decode()
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out.split("#", 1)[1])] if "#" in out else []

    def stacking(self):
        """The managed windows from the bottom to the top, as the window
        manager stacks them (_NET_CLIENT_LIST_STACKING)."""
        return self.root_windows("_NET_CLIENT_LIST_STACKING")

    def above(self, upper, lower):
        """Whether the window manager stacks `upper` above `lower` (both
        managed)."""
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def frame(self, window):
        """(x, y, width, height) of the window with the window manager's
        frame around it (title bar, borders), on the screen."""
        info = self.x(["xwininfo", "-id", str(window)]).decode()

        def value(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))
        x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
        width, height = value("Width"), value("Height")
        extents = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)",
                            self.x(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False).decode())
        left, right, top, bottom = map(int, extents.groups()) if extents else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    def on_screen(self, window, whole=False):
        """Whether the window's frame starts on the screen (its title bar
        there, to be dragged by), or with `whole` lies wholly on it."""
        x, y, width, height = self.frame(window)
        if whole:
            return x >= 0 and y >= 0 and x + width <= SCREEN_WIDTH and y + height <= SCREEN_HEIGHT
        return 0 <= x < SCREEN_WIDTH and 0 <= y < SCREEN_HEIGHT

    # -- the program's own account of its windows

    def probe(self):
        """The visible windows as the program describes them (a list of
        Window); waits for its answer. Each answer gives the longest block
        of the program's event loop since the answer before: the largest of
        them is kept in longest_seen."""
        ask = self.probe_path + ".ask"
        with self.probe_lock:
            open(ask, "w").close()
            wait_until(lambda: not os.path.exists(ask) or not self.running(), "the program to answer its probe")
            if not self.running():
                raise JourneyError("kavio ended while probed")
            with open(self.probe_path, encoding="utf-8", errors="replace") as answer:
                text = answer.read()
        first = text.split("\n", 1)[0]
        if first.startswith("longest_block="):
            self.longest_seen = max(self.longest_seen, int(first.split("=", 1)[1]))
        return parse_probe(text)

    @contextlib.contextmanager
    def longest_block_within(self, limit_ms, what):
        """Guards a span of a journey (a with block): the longest the program
        kept its event loop waiting anywhere in the span must stay within
        limit_ms, or the journey fails. Every probe answer inside the span
        counts (each gives the longest block since the answer before), and a
        last answer closes the span. With a stop to inject (self.stall), the
        program is stopped once inside the span."""
        self.probe()  # what came before belongs to no span
        self.longest_seen = 0
        stop = self._stop_once(self.stall)
        try:
            yield
        finally:
            if stop:
                stop.join()
        self.probe()
        longest = self.longest_seen
        sys.stderr.write("\n%s: the longest block %s: %d ms%s\n"
                         % (self.name, what, longest, " (a stop of %s injected)" % self.stall if stop else ""))
        if longest > limit_ms:
            raise JourneyError("the program stopped answering for %d ms %s" % (longest, what))

    def _stop_once(self, stall):
        """Stops the program (SIGSTOP, SIGCONT after) on a thread of its own
        when `stall` ("<ms>[@<s>]") asks: that many ms, that many seconds from
        now (default 0.2). Answers the thread, or None."""
        if not stall:
            return None
        ms, _, delay = stall.partition("@")
        ms, delay = int(ms), float(delay or "0.2")
        program = self.kavio

        def stop():
            time.sleep(delay)
            # Between probes: a stop while the program writes an answer
            # would fall between its readings.
            with self.probe_lock:
                if program is None or program.poll() is not None:
                    return
                program.send_signal(signal.SIGSTOP)
                try:
                    time.sleep(ms / 1000.0)
                finally:
                    program.send_signal(signal.SIGCONT)
        thread = threading.Thread(target=stop, daemon=True)
        thread.start()
        return thread

    def probe_window(self, title_regex):
        """The first window whose title matches in a new probe, or None."""
        for window in self.probe():
            if re.search(title_regex, window.title):
                return window
        return None

    def wait_probe(self, title_regex, predicate, what):
        """Probes until a window whose title matches satisfies predicate;
        returns that window."""
        def attempt():
            for window in self.probe():
                if re.search(title_regex, window.title) and predicate(window):
                    return window
            return None
        try:
            return wait_until(attempt, what)
        except JourneyError:
            raise JourneyError("timed out waiting for %s; the windows: %s" % (what, self.probe()))

    def close_welcome(self):
        """Closes the welcome window of a first start when it shows."""
        # The about window, by its class: its title is in the interface's
        # language.
        def welcome_now():
            return next((w for w in self.probe() if w.first("class") == "kavio::WinAboutKavio"), None)
        welcome = welcome_now()
        if not (welcome and welcome.find("button", "^OK$")):
            return
        self.click_widget(welcome.find("button", "^OK$")[0])
        self.wait_no_window("^%s$" % re.escape(welcome.title), "the welcome window to close")

    # -- where the server shows things

    def window_place(self, xid):
        """(x, y, width, height) of an X window as the server shows it (its
        inside, without the window manager's frame), or None while it does
        not show."""
        info = self.x(["xwininfo", "-id", str(xid)], check=False).decode()
        if "IsViewable" not in info:
            return None

        def value(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

    def settled_place(self, xid, what):
        """The place of an X window (as window_place gives it) once it has
        stood there SETTLE seconds: the window manager places a window after
        it shows, and a program may move its own once shown."""
        def attempt():
            place = self.window_place(xid)
            now = time.monotonic()
            if place is None:
                self.placed.pop(xid, None)
                return None
            seen = self.placed.get(xid)
            if seen is None or seen[0] != place:
                self.placed[xid] = (place, now)
                return None
            return place if now - seen[1] >= SETTLE else None
        return wait_until(attempt, "%s to show and stand still" % what)

    def where_shown(self, widget):
        """The point of the screen where the X server shows the middle of a
        widget the probe described, once its window stands still. The
        probe's places follow the program's idea of where its window is,
        which lags behind the window manager's placing (and a window without
        a frame may never learn it): the widget keeps its place inside the
        window, the window stands where the server shows it."""
        window = widget.window
        xid = self.xid_of(window) if window is not None else 0
        if not xid:
            return widget.centre()
        widget = self.settled_widget(widget, xid)
        xid = self.xid_of(widget.window)
        x, y = widget.centre()
        bx, by, _w, _h = widget.window.believed()
        sx, sy, _w, _h = self.settled_place(xid, "the window /%s/" % window.title)
        return x - bx + sx, y - by + sy

    def settled_widget(self, widget, xid):
        """The widget (kind and text as given) as new probes show it, once
        it has kept its place in its window SETTLE seconds: a grid's cell is
        where the last paint put it, which a change of the folder (an item
        gone) moves at the next paint."""
        def inside(w):
            bx, by, _w, _h = w.window.believed()
            x, y, width, height = w.rect
            return x - bx, y - by, width, height
        since, last = time.monotonic(), [inside(widget)]

        def attempt():
            nonlocal since
            windows = self.probe()
            again = next((w for w in windows if self.xid_of(w) == xid), None)
            if again is None:
                # Gone, and a window like it there (the next of a row of
                # message boxes): that one.
                again = next((w for w in windows if w.title == widget.window.title
                              and w.first("class") == widget.window.first("class")), None)
            found = [w for w in again.widgets if w.kind == widget.kind and w.text == widget.text] if again else []
            if not found:
                # Its text changed (a field being typed in): the one of its
                # kind at the same place.
                found = [w for w in again.widgets if w.kind == widget.kind and inside(w) == last[0]] if again else []
            if not found:
                return None
            nearest = min(found, key=lambda w: sum(abs(a - b) for a, b in zip(inside(w), last[0])))
            if inside(nearest) != last[0]:
                since, last[0] = time.monotonic(), inside(nearest)
                return None
            return nearest if time.monotonic() - since >= SETTLE else None
        try:
            return wait_until(attempt, "%r to stand still in the window /%s/" % (widget, widget.window.title))
        except JourneyError:
            self.screenshot("unsettled")
            raise

    def xid_of(self, window):
        """The X window of a window the probe described: as the probe gives
        it, else (a program whose probe names none) the visible window of
        that title and size; 0 when there is none."""
        if window.xid():
            return window.xid()
        _x, _y, width, height = window.believed()
        for xid in self.windows("^%s$" % re.escape(window.title)):
            place = self.window_place(xid)
            if place and place[2:] == (width, height):
                return xid
        return 0

    def parent_of(self, xid):
        """The X window the window lies in (the window manager's frame, for a
        window it manages), or 0."""
        info = self.x(["xwininfo", "-children", "-id", str(xid)], check=False).decode()
        found = re.search(r"Parent window id: (0x[0-9a-fA-F]+)", info)
        return int(found.group(1), 16) if found else 0

    def pointer_location(self):
        """(x, y, X window id) of the pointer: the window is the top-level
        window under it, as xdotool finds it."""
        out = self.x(["xdotool", "getmouselocation", "--shell"]).decode()
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values.get("WINDOW", "0"))

    def move_pointer(self, x, y):
        """Moves the pointer to a point of the screen (kept on it). xdotool's
        --sync waits for a motion, which never comes for a move onto the
        point where the pointer stands (it gives up after some 15 s)."""
        x, y = min(max(0, x), SCREEN_WIDTH - 1), min(max(0, y), SCREEN_HEIGHT - 1)
        if self.pointer_location()[:2] != (x, y):
            self.x(["xdotool", "mousemove", "--sync", str(x), str(y)])
        self.pointer = (x, y)

    def menu(self, title_regex, *path):
        """Chooses a menu item by clicks: the menu bar's title in the window
        whose title matches, then each item of the path in turn (regular
        expressions matched against the whole caption). Fails when an item is
        disabled or missing."""
        window = self.wait_probe(title_regex, lambda w: w.find("menu", "^%s$" % path[0]),
                                 "the menu %s in /%s/" % (path[0], title_regex))
        self.click_widget(window.find("menu", "^%s$" % path[0])[0])
        for caption in path[1:]:
            pattern = "^%s$" % caption

            def opened():
                for candidate in self.probe():
                    if candidate.find("action", pattern) or candidate.find("disabled", pattern):
                        return candidate
                return None
            popup = wait_until(opened, "the menu item %s" % caption)
            if not popup.find("action", pattern):
                raise JourneyError("the menu item %s is disabled" % caption)
            self.click_widget(popup.find("action", pattern)[0])

    def fill(self, title_regex, choose, text, what):
        """Types text into a field as a user does, and checks it arrived:
        clicks the field (choose(window) picks it from a probe of the window
        whose title matches), selects what it holds and types. A field that
        got the keys late (its window was still taking the focus) is filled
        again, at most three times."""
        for _attempt in range(3):
            window = self.wait_probe(title_regex, lambda w: choose(w), what)
            self.click_widget(choose(window))
            self.key("ctrl+a")
            self.type(text)
            try:
                return wait_until(lambda: self.probe_window_with(title_regex, lambda w: getattr(choose(w), "text", None) == text),
                                  what + " holding the typed text", limit=5)
            except JourneyError:
                continue
        raise JourneyError("could not type into " + what)

    def probe_window_with(self, title_regex, predicate):
        for window in self.probe():
            if re.search(title_regex, window.title) and predicate(window):
                return window
        return None

    # -- the grid as it is drawn

    def shown_cells(self, title_regex, label):
        """(cells, shot): the grid's cells that lie whole inside the window
        whose title matches and on the screen (the probe's "cell=" widgets,
        where the last paint put them), and a screenshot taken after that
        probe. None while no such window shows."""
        window = self.probe_window(title_regex)
        if window is None or not window.first("geometry"):
            return None
        frame = tuple(int(v) for v in window.first("geometry").split(","))
        shot = self.shot(label)
        screen = (0, 0, shot.width, shot.height)
        return [cell for cell in window.find("cell", "") if inside(cell.rect, frame) and inside(cell.rect, screen)], shot

    def drawn_selection(self, title_regex, label):
        """The names of the cells the screen shows selected (sorted), or None
        while the window does not show."""
        shown = self.shown_cells(title_regex, label)
        if shown is None:
            return None
        cells, shot = shown
        return sorted(cell.text for cell in cells if cell_drawn_selected(shot, cell.rect))

    def wait_drawn_selection(self, title_regex, test, what):
        """Waits until the names of the cells drawn selected satisfy test
        (a list of names, or a function of the sorted names); returns them."""
        check = test if callable(test) else (lambda names: names == sorted(test))
        seen = [None]

        def attempt():
            seen[0] = self.drawn_selection(title_regex, "selection")
            return seen[0] is not None and check(seen[0])
        try:
            wait_until(attempt, what)
        except JourneyError:
            raise JourneyError("timed out waiting for %s; the cells drawn selected: %s" % (what, seen[0]))
        return seen[0]

    # -- input

    def click_widget(self, widget, double=False):
        """Clicks the middle of a widget the probe described, where the X
        server shows it once its window stands still (where_shown); fails
        when another window stands there over it. Answers when the button
        was pressed (time.monotonic())."""
        x, y = self.where_shown(widget)
        self.move_pointer(x, y)
        self.check_under_pointer(widget)
        pressed = time.monotonic()
        self.press(1, double)
        return pressed

    def check_under_pointer(self, widget):
        """Fails when the window under the pointer is not the widget's own
        (another window covers the widget there), unless that window leaves
        within a few seconds (one on its way out): the program put a window
        where the user was to click."""
        xid = self.xid_of(widget.window) if widget.window is not None else 0
        if not xid:
            return
        frame = self.parent_of(xid)
        seen = [None]

        def clear():
            # xdotool names the client window under the pointer, or the
            # window manager's frame around it when it finds none in it.
            seen[0] = self.pointer_location()
            return seen[0][2] in (xid, frame)
        try:
            wait_until(clear, "the widget uncovered", limit=5)
            return
        except JourneyError:
            pass
        x, y, under = seen[0]
        # The window under the pointer: a top-level window of the program's,
        # else whatever the server names there.
        name = next((repr(w.title) for w in self.probe() if under in (self.xid_of(w), self.parent_of(self.xid_of(w)))),
                    None) or repr(self.title(under))
        self.screenshot("covered")
        raise JourneyError("the click on %r in the window %r at %d,%d would land on the window %s"
                           % (widget, widget.window.title, x, y, name))

    def click_at(self, x, y, double=False):
        """Clicks at a point of the screen found by a screenshot."""
        self.move_pointer(x, y)
        self.press(1, double)

    def press(self, button=1, double=False):
        """Clicks (or double-clicks) a mouse button where the pointer stands."""
        self.x(["xdotool", "click", *(["--repeat", "2", "--delay", "80"] if double else []), str(button)])

    def wait_active(self, window, what=None):
        """Waits until the server has the window (as a probe described it)
        active: it takes the keys."""
        xid = self.xid_of(window)
        what = what or "the window %r to be active" % window.title
        try:
            wait_until(lambda: self.active() == xid, what)
        except JourneyError:
            active = self.active()
            name = next((repr(w.title) for w in self.probe() if w.xid() == active), None) or repr(
                self.title(active) if active else None)
            raise JourneyError("timed out waiting for %s; the active window: %s" % (what, name)) from None

    def key(self, *keys, window=None, into=None):
        """Presses keys (xdotool names: ctrl+q, Right, Return) in the active
        window; first activates `window` (an X window id), or with `into` (a
        window as a probe described it) waits until the server has that
        window active, without making it so: for keys that go where the
        program put the focus."""
        if window is not None:
            self.activate(window)
        if into is not None:
            self.wait_active(into)
        self.x(["xdotool", "key", "--clearmodifiers", "--delay", "30", *keys])

    def type(self, text, window=None):
        if window is not None:
            self.activate(window)
        self.x(["xdotool", "type", "--clearmodifiers", "--delay", "20", text])

    def drag(self, start, end, arrived, what, ctrl=False, started=None):
        """Drags with the left button from start to end (points of the
        screen) as a user does: presses, pulls until started(windows of a
        probe) says the program's drag is under way (by default: a window
        reports "dragging"), holds Ctrl when asked (a copy), moves to the end
        and releases once arrived(windows of a probe) says the target has the
        pointer (a drop target sees the drag only through the moves that
        reach it; self.pointer is where the pointer stands). The button and
        Ctrl are let go whatever happens. Answers where the pointer was let
        go."""
        (sx, sy), (ex, ey) = start, end
        started = started or (lambda windows: any(window.get("dragging") for window in windows))
        # A drop is handled inside its drag, which lasts until the dropped
        # items are taken (a copy, its questions): a new drag waits for it.
        wait_until(lambda: not any(window.get("dragging") for window in self.probe()), "the last drag to end")

        def move(x, y):
            # The pointer stays where the last move left it: no need to ask
            # the server where it is.
            if self.pointer != (x, y):
                self.move_pointer(x, y)
        self.pointer = None
        move(sx, sy)
        self.x(["xdotool", "mousedown", "1"])
        held = ["ctrl"] if ctrl else []
        # The windows before the drop: a new one is its question.
        before = {window.title for window in self.probe()} if held else set()
        try:
            pulled = [0]

            def pull():
                # A little farther each time (the program starts its drag on
                # a move past its drag distance, 4 pixels), then to and fro.
                pulled[0] = pulled[0] + 6 if pulled[0] < 30 else 61 - pulled[0]
                move(sx + pulled[0], sy + pulled[0])
                return started(self.probe())
            wait_until(pull, "the drag of %s to start" % what)
            for key in held:
                self.x(["xdotool", "keydown", key])
            x0, y0 = self.pointer
            steps = 8
            for k in range(1, steps + 1):
                move(x0 + (ex - x0) * k // steps, y0 + (ey - y0) * k // steps)
            wobble = [0]

            def there():
                if arrived(self.probe()):
                    return True
                # One more move near the point, in case the last one came
                # before the target was ready for the drag.
                wobble[0] = 1 - wobble[0]
                move(ex + wobble[0], ey)
                return False
            try:
                wait_until(there, "the drag of %s over its target" % what)
            except JourneyError:
                self.screenshot("drag-stuck")
                raise JourneyError("timed out waiting for the drag of %s over its target; the pointer at %s; the "
                                   "windows: %s" % (what, self.pointer, self.probe())) from None
            return self.pointer
        finally:
            self.x(["xdotool", "mouseup", "1"], check=False)
            if held:
                # The drop asks for the keys held when it lands, as a user
                # holds Ctrl until the copy is under way: they are let go
                # once the drag has ended or a window (its question) has
                # come, not while the program has yet to see the drop.
                def taken():
                    windows = self.probe()
                    return not any(w.get("dragging") for w in windows) or any(w.title not in before for w in windows)
                try:
                    wait_until(taken, "the drop of %s to be taken" % what, limit=10)
                except JourneyError:
                    pass
            for key in held:
                self.x(["xdotool", "keyup", key], check=False)

    def click(self, window, x, y, button=1, double=False):
        """Clicks at (x, y) inside the window (window coordinates)."""
        wx, wy, _w, _h = self.geometry(window)
        self.move_pointer(wx + x, wy + y)
        self.press(button, double)

    # -- looking

    def screenshot(self, label):
        self.shot_count += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.shot_count, re.sub(r"[^\w.-]+", "_", label)))
        self.x(["import", "-window", "root", path])
        return path

    def shot(self, label):
        return Shot(self.screenshot(label))

    def wait_shot(self, label, predicate, what):
        """Takes screenshots until predicate(shot) holds; returns that shot."""
        def attempt():
            shot = self.shot(label)
            return shot if predicate(shot) else None
        return wait_until(attempt, what)

    def keep_evidence(self):
        """Copies the screenshots and the program's log to the output folder."""
        target = os.path.join(self.output, self.name)
        os.makedirs(target, exist_ok=True)
        try:
            if self.running() or self.xvfb.poll() is None:
                self.screenshot("last")
        except Exception:  # the evidence must not hide the failure itself
            pass
        self.log.flush()
        shutil.copy(self.log_path, target)
        if os.path.exists(self.guard_path):
            shutil.copy(self.guard_path, target)
        for name in sorted(os.listdir(self.shots)):
            shutil.copy(os.path.join(self.shots, name), target)
        return target

    # -- files

    def trash_list(self):
        """The original paths of the items in the home trash, as `gio trash
        --list` shows them, read from the trash's info files (gio needs gvfs
        for that, which a bare test machine lacks)."""
        import urllib.parse
        info = os.path.join(self.home, "data", "Trash", "info")
        paths = []
        # The program may be taking an item out of the trash while this
        # reads: its file leaves first, then its info file. An info file
        # gone between the listing and the read is skipped; one whose file
        # has left is listed as "(no file) <path>", which matches nothing a
        # journey expects, so a wait goes on until the entry has gone too.
        for name in sorted(os.listdir(info)) if os.path.isdir(info) else []:
            if not name.endswith(".trashinfo"):
                continue
            try:
                with open(os.path.join(info, name), "rb") as entry:
                    lines = entry.read().split(b"\n")
            except FileNotFoundError:
                continue
            trashed = os.path.join(self.home, "data", "Trash", "files", name[:-len(".trashinfo")])
            prefix = "" if os.path.lexists(trashed) else "(no file) "
            for line in lines:
                if line.startswith(b"Path="):
                    paths.append(prefix + os.fsdecode(urllib.parse.unquote_to_bytes(line[5:].decode("ascii", "replace"))))
        return paths

    def path(self, *parts):
        return os.path.join(self.home, *parts)
