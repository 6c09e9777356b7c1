"""Journeys of opening big pictures: the program keeps answering while a
24-megapixel picture is read, whether a double-click in a folder window opens
it or it is given at start-up beside restored folder windows."""

import os
import re
import subprocess
import sys

from harness import gradient, wait_until, write_png  # noqa: F401  (gradient: the fallback picture's rows)
from journeys import Journey

# A real photo (Debian's desktop backgrounds, package lomiri-wallpapers-16.04)
# scaled to 24 megapixels; without it the harness writes a generated one.
PHOTO = "/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg"
WIDTH, HEIGHT = 6000, 4000


def write_big_png(path):
    if os.path.exists(PHOTO):
        subprocess.run(["convert", PHOTO, "-resize", "%dx%d!" % (WIDTH, HEIGHT), "-depth", "8", "PNG24:" + path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    else:
        write_png(path, WIDTH, HEIGHT, lambda x, y: ((x * 255) // WIDTH, (y * 255) // HEIGHT, 128))


class OpenJourney(Journey):

    def longest_block(self):
        """The longest the program kept its event loop waiting since its
        previous probe answer (ms), as the answer's first line gives it."""
        s = self.session
        s.probe()
        with open(s.probe_path, encoding="utf-8") as answer:
            first = answer.readline()
        self.assertTrue(first.startswith("longest_block="), first)
        return int(first.split("=", 1)[1])

    def wait_picture(self, title, what):
        """Waits until the picture window titled `title` shows the picture
        itself (not a reduced stand-in) and returns it as probed."""
        return self.session.wait_probe("^%s$" % re.escape(title),
                                       lambda w: w.first("picture") == "%dx%d" % (WIDTH, HEIGHT), what)

    def test_open_24mp_png_by_double_click(self):
        s = self.session
        folder = s.path("big")
        os.makedirs(folder)
        write_big_png(os.path.join(folder, "big.png"))
        s.start(folder)
        window = self.folder_window("big")
        shown = s.wait_probe("^big$", lambda w: w.find("cell", r"^big\.png$"), "the cell of big.png")
        self.longest_block()  # from here on
        s.click_widget(shown.find("cell", r"^big\.png$")[0], double=True)
        s.wait_window("^Kavio big.png$", "the picture window opened by a double-click")
        self.wait_picture("Kavio big.png", "the picture itself in its window")
        longest = self.longest_block()
        sys.stderr.write("\n%s: the longest block while opening: %d ms\n" % (self.id(), longest))
        s.screenshot("opened")
        self.assertLessEqual(longest, 100, "the program stopped answering for %d ms while opening" % longest)
        self.quit_program(window)
